/*
 * Draws a foldable group: CategoryHeader is a checkable button painted as a gradient band with a
 * state triangle, a bold elided caption and chevrons that take a hot colour under the mouse.
 * CategoryPanel owns the header, keeps its checked state equal to expanded_, hides or shows its
 * other direct children on a fold, and fixes its own height to the header plus, while expanded,
 * the content height.
 */
#include "CategoryPanel.h"

#include "Colours.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ordinor {

namespace {

// The header's colours, from the palette: a band in the colour of buttons, a shade lighter at the top.
struct HeaderColours {
    QColor Top;
    QColor Bottom;
    QColor Line;
    QColor Text;
    QColor Chevron;
    QColor Chevron_Hot;
};

// Derived afresh at each paint, so a palette change is followed without caching; text and chevrons
// are moved by Readable_On until they contrast with the band's darker bottom.
HeaderColours Colours_Of(const QPalette& palette) {
    HeaderColours colours;
    const QColor button = palette.color(QPalette::Button);
    colours.Top = button.lighter(104);
    colours.Bottom = button.darker(110);
    colours.Line = palette.color(QPalette::Mid);
    colours.Text = Readable_On(palette.color(QPalette::ButtonText), colours.Bottom);
    colours.Chevron = Readable_On(palette.color(QPalette::Mid), colours.Bottom, Picture_Contrast);
    colours.Chevron_Hot = Readable_On(QColor(0xD0, 0x10, 0x10), colours.Bottom, Picture_Contrast);
    return colours;
}

// A filled triangle pointing down while expanded, right while collapsed.
void Paint_State_Image(QPainter& painter, QPointF centre, bool expanded, const QColor& colour) {
    QPainterPath arrow;
    if (expanded) {
        // Pixel offsets around the centre: expanded gives a triangle 8 wide and 5 high with its
        // tip at y+3; collapsed, one 5 wide and 8 high with its tip at x+3.
        arrow.moveTo(centre + QPointF(-4, -2));
        arrow.lineTo(centre + QPointF(4, -2));
        arrow.lineTo(centre + QPointF(0, 3));
    } else {
        arrow.moveTo(centre + QPointF(-2, -4));
        arrow.lineTo(centre + QPointF(3, 0));
        arrow.lineTo(centre + QPointF(-2, 4));
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, colour);
}

// Two stacked chevrons: pointing up (fold) while expanded, down (unfold) while collapsed.
void Paint_Chevron(QPainter& painter, QPointF centre, bool expanded, const QColor& colour) {
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Expanded, tip is -2.5: the middles sit at y-5 and y, the arm ends 2.5 below them, so both
    // chevrons point up; collapsed, the middles sit at y and y+5 and point down.
    const qreal tip = expanded ? -2.5 : 2.5;
    for (qreal offset : {-2.5, 2.5}) {
        const QPointF middle = centre + QPointF(0, offset + tip);
        painter.drawPolyline(QPolygonF{middle + QPointF(-4, -tip), middle, middle + QPointF(4, -tip)});
    }
}

} // namespace

CategoryHeader::CategoryHeader(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize CategoryHeader::sizeHint() const {
    return {100, CategoryPanel::Header_Height};
}

bool CategoryHeader::event(QEvent* event) {
    // Hover changes repaint, so the chevron switches between its normal and hot colour.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void CategoryHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const HeaderColours colours = Colours_Of(palette());
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, colours.Top);
    fill.setColorAt(1, colours.Bottom);
    painter.fillRect(area, fill);
    painter.setPen(colours.Line);
    // Half a pixel up, so the one-pixel line falls on the bottom row instead of straddling the
    // edge under antialiasing.
    painter.drawLine(area.bottomLeft() - QPointF(0, 0.5), area.bottomRight() - QPointF(0, 0.5));

    const bool expanded = isChecked();
    const qreal middle = area.height() / 2;
    Paint_State_Image(painter, QPointF(12, middle), expanded, colours.Text);
    Paint_Chevron(painter, QPointF(area.width() - 14, middle), expanded,
                  underMouse() ? colours.Chevron_Hot : colours.Chevron);

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(colours.Text);
    // 24 pixels clear the triangle centred at x 12, 30 the chevrons centred 14 from the right; the
    // caption is cut with an ellipsis to what remains.
    const QRectF text_area = area.adjusted(24, 0, -30, 0);
    painter.drawText(text_area, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(text_area.width())));
}

CategoryPanel::CategoryPanel(QWidget* parent) : QWidget(parent), header_(new CategoryHeader(this)) {
    header_->setCheckable(true);
    header_->setChecked(true);
    // clicked comes only from the user; setChecked inside Set_Expanded does not emit it, so the
    // lambda cannot recurse.
    connect(header_, &QAbstractButton::clicked, this, [this](bool checked) { Set_Expanded(checked); });
}

void CategoryPanel::Set_Caption(const QString& caption) {
    header_->setText(caption);
    header_->update();
}

QString CategoryPanel::Caption() const {
    return header_->text();
}

void CategoryPanel::Set_Expanded(bool expanded) {
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    header_->setChecked(expanded);
    if (!expanded) {
        // Hidden controls also leave the focus chain, so Tab and the octet keys skip a folded panel.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Only children visible now are recorded, so a control the caller had hidden stays
            // hidden after unfolding.
            if (child != header_ && !child->isHidden()) {
                folded_.emplace_back(child);
                child->hide();
            }
        }
    } else {
        for (const QPointer<QWidget>& child : folded_) {
            // QPointer turns null for a child deleted while folded; that one is skipped.
            if (child)
                child->show();
        }
        folded_.clear();
    }
    Apply_Height();
}

void CategoryPanel::Set_Content_Height(int height) {
    content_height_ = height;
    Apply_Height();
}

void CategoryPanel::Apply_Height() {
    // A content height of 120 gives 144 expanded and 24 folded.
    setFixedHeight(Header_Height + (expanded_ ? content_height_ : 0));
}

void CategoryPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), Header_Height);
}

} // namespace ordinor

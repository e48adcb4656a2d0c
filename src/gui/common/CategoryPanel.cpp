#include "CategoryPanel.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ordinor {

namespace {

const QColor Header_Top(0xF4, 0xF4, 0xF4);
const QColor Header_Bottom(0xDC, 0xDC, 0xDC);
const QColor Header_Line(0xB4, 0xB4, 0xB4);
const QColor Header_Text(0x30, 0x30, 0x30);
const QColor Chevron_Colour(0x60, 0x60, 0x60);
const QColor Chevron_Hot(0xD0, 0x10, 0x10);

// A filled triangle pointing down while expanded, right while collapsed.
void Paint_State_Image(QPainter& painter, QPointF centre, bool expanded) {
    QPainterPath arrow;
    if (expanded) {
        arrow.moveTo(centre + QPointF(-4, -2));
        arrow.lineTo(centre + QPointF(4, -2));
        arrow.lineTo(centre + QPointF(0, 3));
    } else {
        arrow.moveTo(centre + QPointF(-2, -4));
        arrow.lineTo(centre + QPointF(3, 0));
        arrow.lineTo(centre + QPointF(-2, 4));
    }
    arrow.closeSubpath();
    painter.fillPath(arrow, Header_Text);
}

// Two stacked chevrons: pointing up (fold) while expanded, down (unfold) while collapsed.
void Paint_Chevron(QPainter& painter, QPointF centre, bool expanded, const QColor& colour) {
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return QAbstractButton::event(event);
}

void CategoryHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, Header_Top);
    fill.setColorAt(1, Header_Bottom);
    painter.fillRect(area, fill);
    painter.setPen(Header_Line);
    painter.drawLine(area.bottomLeft() - QPointF(0, 0.5), area.bottomRight() - QPointF(0, 0.5));

    const bool expanded = isChecked();
    const qreal middle = area.height() / 2;
    Paint_State_Image(painter, QPointF(12, middle), expanded);
    Paint_Chevron(painter, QPointF(area.width() - 14, middle), expanded,
                  underMouse() ? Chevron_Hot : Chevron_Colour);

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Header_Text);
    const QRectF text_area = area.adjusted(24, 0, -30, 0);
    painter.drawText(text_area, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(text_area.width())));
}

CategoryPanel::CategoryPanel(QWidget* parent) : QWidget(parent), header_(new CategoryHeader(this)) {
    header_->setCheckable(true);
    header_->setChecked(true);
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
            if (child != header_ && !child->isHidden()) {
                folded_.emplace_back(child);
                child->hide();
            }
        }
    } else {
        for (const QPointer<QWidget>& child : folded_) {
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
    setFixedHeight(Header_Height + (expanded_ ? content_height_ : 0));
}

void CategoryPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    header_->setGeometry(0, 0, width(), Header_Height);
}

} // namespace ordinor

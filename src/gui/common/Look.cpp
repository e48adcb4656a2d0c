#include "Look.h"

#include "Colours.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QDir>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#ifdef ORDINOR_PNG_PICTURES
#include <QPixmap>

#include <algorithm>
#else
#include <QSvgRenderer>
#endif

// The pictures live in the static gui library, whose resources must be registered by hand.
static void Register_Pictures() {
    Q_INIT_RESOURCE(ordinor);
}

namespace ordinor {

namespace {

#ifdef ORDINOR_PNG_PICTURES
// Without Qt SVG the build renders each picture into :/pictures/<name>/<pixels>.png at the sizes the
// windows show it, scaling included; the smallest one not narrower than the place is drawn, so a
// picture is only ever scaled down.
void Draw_Picture(QPainter* painter, const QRect& rect, const QString& resource) {
    QString folder = resource;
    folder.chop(QStringLiteral(".svg").size());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int wanted = qRound(rect.width() * ratio);
    QList<int> sizes;
    for (const QString& file : QDir(folder).entryList({"*.png"}, QDir::Files))
        sizes.append(QStringView(file).chopped(4).toInt());
    if (sizes.isEmpty())
        return;
    std::sort(sizes.begin(), sizes.end());
    const auto fitting = std::lower_bound(sizes.begin(), sizes.end(), wanted);
    const int best = fitting != sizes.end() ? *fitting : sizes.back();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(rect, QPixmap(folder + '/' + QString::number(best) + ".png"));
}
#else
// The SVG itself, rendered at whatever size and pixel ratio Qt asks for.
void Draw_Picture(QPainter* painter, const QRect& rect, const QString& resource) {
    QSvgRenderer renderer(resource);
    renderer.render(painter, rect);
}
#endif

// Every pixmap Qt asks for is painted afresh at its size, never scaled from another one.
class PaintedIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }
};

// Draws the picture at whatever size and pixel ratio Qt asks for, so no bitmap is ever scaled up.
class PictureIconEngine final : public PaintedIconEngine {
public:
    explicit PictureIconEngine(const QString& resource) : resource_(resource) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        Draw_Picture(painter, rect, resource_);
    }
    QIconEngine* clone() const override { return new PictureIconEngine(resource_); }

private:
    QString resource_;
};

// Draws the icon as it is where the buttons are light; where they are dark (a dark desktop), on a
// light rounded tile, so that its dark-grey lines keep their contrast. Decided at each painting, from
// the palette of that moment.
class ReadableIconEngine final : public PaintedIconEngine {
public:
    explicit ReadableIconEngine(const QIcon& icon) : icon_(icon) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPalette palette = QGuiApplication::palette();
        const QColor button = palette.color(QPalette::Button);
        if (Contrast_Ratio(button, Qt::black) >= Contrast_Ratio(button, Qt::white)) {
            icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
            return;
        }
        const QColor tile = Readable_On(palette.color(QPalette::ButtonText), button, 12.0);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tile);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        const qreal radius = rect.width() * 0.2;
        painter->drawRoundedRect(QRectF(rect), radius, radius);
        painter->restore();
        const int inset = std::max(1, rect.width() / 10);
        icon_.paint(painter, rect.adjusted(inset, inset, -inset, -inset), Qt::AlignCenter, mode, state);
    }
    QIconEngine* clone() const override { return new ReadableIconEngine(icon_); }

private:
    QIcon icon_;
};

// The palette a widget inherits, before any colour of its own.
QPalette Surroundings(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && !widget->isWindow() ? parent->palette() : QApplication::palette(widget);
}

void Set_Colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    if (palette.color(role) == colour && palette.isBrushSet(QPalette::Active, role))
        return;
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QColor Link_Colour(const QPalette& palette) {
    return Readable_On_Window(palette.color(QPalette::Link), palette, Text_Contrast + 0.2);
}

constexpr char Link_Html_Property[] = "ordinor_link_html";
constexpr char Link_Shown_Property[] = "ordinor_link_shown";

// Qt gives a link in rich text the application's link colour when it reads the text, whatever the
// label's palette: the colour goes into the text itself.
QString Coloured_Links(const QString& html, const QColor& colour) {
    QString coloured = html;
    static const QRegularExpression anchor("(<a\\b[^>]*)>");
    return coloured.replace(anchor, QString("\\1 style=\"color:%1\">").arg(colour.name()));
}

} // namespace

QFont Window_Font() {
    // DejaVu Sans grew from the same design brief as Verdana and has nearly its metrics. Naming the
    // families instead of listing the installed ones spares the start-up a scan of every font.
    QFont font;
    font.setFamilies({"Verdana", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void Apply_Window_Font(QApplication& application) {
    application.setFont(Window_Font());
}

void Make_Grey(QLabel* label) {
    Follow_Palette(label, "grey", [](QWidget* widget) {
        Set_Colour(widget, QPalette::WindowText, Grey_Text(Surroundings(widget)));
    });
}

void Make_Link(QLabel* label, bool whole_label) {
    Follow_Palette(label, "link", [whole_label](QWidget* widget) {
        const QColor link = Link_Colour(Surroundings(widget));
        Set_Colour(widget, QPalette::Link, link);
        if (whole_label)
            Set_Colour(widget, QPalette::WindowText, link);
        // Only while the label still shows what Set_Link_Text gave it.
        auto* label = static_cast<QLabel*>(widget);
        const QString html = label->property(Link_Html_Property).toString();
        if (!html.isEmpty() && label->text() == label->property(Link_Shown_Property).toString())
            Set_Link_Text(label, html);
    });
}

void Set_Link_Text(QLabel* label, const QString& html) {
    const QString shown = Coloured_Links(html, label->palette().color(QPalette::Link));
    label->setProperty(Link_Html_Property, html);
    label->setProperty(Link_Shown_Property, shown);
    label->setText(shown);
}

void Make_Light_Band(QWidget* band) {
    band->setAutoFillBackground(true);
    Follow_Palette(band, "ground", [](QWidget* widget) {
        Set_Colour(widget, QPalette::Window, Surroundings(widget).color(QPalette::Base));
    });
}

void Make_Bold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

void Make_Title_Text(QLabel* label) {
    Make_Grey(label);
    QFont large = label->font();
    large.setPixelSize(32);
    label->setFont(large);
}

void Centre_On_Screen(QWidget* window) {
    Fit_To_Screen(window);
    Place_Within_Screen(window);
}

QIcon Readable_Icon(const QIcon& icon) {
    return QIcon(new ReadableIconEngine(icon));
}

QIcon Svg_Icon(const QString& resource) {
    static const bool registered = (Register_Pictures(), true);
    (void)registered;
    return QIcon(new PictureIconEngine(resource));
}

QColor Invalid_Mark_Colour() {
    return QColor(0xD0, 0x10, 0x10);
}

QString Invalid_Frame_Style() {
    return QStringLiteral("QLineEdit { border: 1px solid %1; padding: 0px 1px; }")
        .arg(Invalid_Mark_Colour().name());
}

} // namespace ordinor

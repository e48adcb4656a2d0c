#include "Look.h"

#include <QApplication>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

// The pictures live in the static gui library, whose resources must be registered by hand.
static void Register_Pictures() {
    Q_INIT_RESOURCE(ordinor);
}

namespace ordinor {

namespace {

// Renders the SVG at whatever size and pixel ratio Qt asks for, so no bitmap is ever scaled up.
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(const QString& resource) : resource_(resource) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(resource_);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        renderer.render(painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }
    QIconEngine* clone() const override { return new SvgIconEngine(resource_); }

private:
    QString resource_;
};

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
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    label->setPalette(palette);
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
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->frameGeometry().center() + window->pos());
}

QIcon Svg_Icon(const QString& resource) {
    static const bool registered = (Register_Pictures(), true);
    (void)registered;
    return QIcon(new SvgIconEngine(resource));
}

QColor Invalid_Mark_Colour() {
    return QColor(0xD0, 0x10, 0x10);
}

QString Invalid_Frame_Style() {
    return QStringLiteral("QLineEdit { border: 1px solid %1; padding: 0px 1px; }")
        .arg(Invalid_Mark_Colour().name());
}

} // namespace ordinor

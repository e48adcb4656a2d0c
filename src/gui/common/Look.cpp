#include "Look.h"

#include <QApplication>
#include <QDir>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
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

// Draws the picture at whatever size and pixel ratio Qt asks for, so no bitmap is ever scaled up.
class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(const QString& resource) : resource_(resource) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        Draw_Picture(painter, rect, resource_);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return image;
    }
    QIconEngine* clone() const override { return new PictureIconEngine(resource_); }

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
    return QIcon(new PictureIconEngine(resource));
}

} // namespace ordinor

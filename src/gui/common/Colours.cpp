#include "Colours.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace ordinor {

namespace {

double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// How far a label's grey lies from its text colour towards the ground.
constexpr double Grey_Share = 0.4;

class PaletteFollower final : public QObject {
public:
    PaletteFollower(QWidget* widget, const char* kind, std::function<void(QWidget*)> apply)
        : QObject(widget), apply_(std::move(apply)) {
        setObjectName(kind);
        widget->installEventFilter(this);
    }
    void Apply(QWidget* widget) {
        // Setting the colours is itself a palette change; that one is ours and is let pass.
        if (applying_)
            return;
        applying_ = true;
        apply_(widget);
        applying_ = false;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            Apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> apply_;
    bool applying_ = false;
};

} // namespace

double Contrast_Ratio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Readable_On(const QColor& wanted, const QColor& ground, double ratio) {
    if (Contrast_Ratio(wanted, ground) >= ratio)
        return wanted;
    const QColor target = Contrast_Ratio(Qt::black, ground) >= Contrast_Ratio(Qt::white, ground)
                              ? QColor(Qt::black)
                              : QColor(Qt::white);
    for (int step = 1; step < 20; ++step) {
        const QColor moved = Mix(wanted, target, step / 20.0);
        if (Contrast_Ratio(moved, ground) >= ratio)
            return moved;
    }
    return target;
}

QColor Readable_On_Window(const QColor& wanted, const QPalette& palette, double ratio) {
    const QColor window = palette.color(QPalette::Window);
    // Styles paint tab pages and frames a shade off the window's colour, lighter on a dark desktop.
    const QColor pane = window.lightness() < 128 ? window.lighter(130) : window.darker(106);
    return Readable_On(Readable_On(wanted, window, ratio), pane, ratio);
}

QColor Grey_Text(const QPalette& palette) {
    // A little above the bare minimum, so rounding in the painting cannot take it below.
    return Readable_On_Window(
        Mix(palette.color(QPalette::WindowText), palette.color(QPalette::Window), Grey_Share), palette,
        Text_Contrast + 0.2);
}

void Follow_Palette(QWidget* widget, const char* kind, std::function<void(QWidget*)> apply) {
    auto* follower = widget->findChild<PaletteFollower*>(kind, Qt::FindDirectChildrenOnly);
    if (follower) {
        widget->removeEventFilter(follower);
        delete follower;
    }
    follower = new PaletteFollower(widget, kind, std::move(apply));
    follower->Apply(widget);
}

} // namespace ordinor

/*
 * Turns a plain widget into a click target: On_Click installs a filter parented to the widget, so
 * it goes with it, which runs the action on each left-button release and consumes that release;
 * other events pass on.
 */
#include "ClickFilter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace ordinor {

namespace {

class ClickFilter final : public QObject {
public:
    ClickFilter(QWidget* widget, std::function<void()> action)
        : QObject(widget), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void On_Click(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new ClickFilter(widget, std::move(action)));
}

} // namespace ordinor

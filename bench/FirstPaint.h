#pragma once
// Ends the program at the first paint of a window: the moment a user first sees it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace ordinor::bench {

class QuitOnFirstPaint final : public QObject {
public:
    explicit QuitOnFirstPaint(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // End once this paint has been delivered and flushed, before anything queued after it and
            // without the tear-down, so that the figures are those of the start-up alone.
            QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace ordinor::bench

/*
 * Holds the program in a wait: each BusyState counts itself in a file-wide counter, sets the wait
 * cursor, filters every event of the application and disables its control until destroyed. The
 * filter swallows user input aimed at widgets, so nothing is queued for after the wait, while
 * Keep_Alive lets paint and timers run meanwhile.
 */
#include "BusyState.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace ordinor {

namespace {
// How many BusyStates live now; nested waits each add one, so Is_Active stays true until the last
// is destroyed.
int active_states = 0;

bool Is_User_Input(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close: // a window closed in the middle of the wait would pull its state away
        return true;
    default:
        return false;
    }
}
} // namespace

BusyState::BusyState(QWidget* control) : control_(control) {
    ++active_states;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    if (control_)
        control_->setEnabled(false);
}

BusyState::~BusyState() {
    if (control_)
        control_->setEnabled(true);
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    --active_states;
}

void BusyState::Keep_Alive() {
    QCoreApplication::processEvents();
}

bool BusyState::Is_Active() {
    return active_states > 0;
}

bool BusyState::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && Is_User_Input(event->type())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ordinor

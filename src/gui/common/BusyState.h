#pragma once
#include <QObject>
#include <QPointer>

class QWidget;

namespace ordinor {

// While it lives the program waits on something outside it (a device, the update utility): the windows
// go on painting through Keep_Alive, a busy cursor shows, every user input to the program is dropped
// (not queued, so nothing fires once the wait ends) and `control` cannot be pressed again.
class BusyState final : public QObject {
    Q_OBJECT
public:
    explicit BusyState(QWidget* control);
    ~BusyState() override;
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

    // Handles what is pending: paint, timers, and input, which the filter drops.
    static void Keep_Alive();
    static bool Is_Active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> control_;
};

} // namespace ordinor

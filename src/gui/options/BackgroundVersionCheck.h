#pragma once
#include <QObject>
#include <atomic>
#include <memory>

class QThread;

namespace ordinor {

class HttpClient;

// The version check nobody asked for: it runs on a thread of its own, so the window thread never waits
// for the service and never takes the keyboard or the mouse from the user. Finished(newer) arrives on
// the thread that started the check, in its event loop.
class BackgroundVersionCheck final : public QObject {
    Q_OBJECT
public:
    explicit BackgroundVersionCheck(QObject* parent = nullptr);
    // Cancels a check still running and waits the moment it takes to end: the program must not hold its
    // instance lock for the request's whole time-out at exit.
    ~BackgroundVersionCheck() override;
    BackgroundVersionCheck(const BackgroundVersionCheck&) = delete;
    BackgroundVersionCheck& operator=(const BackgroundVersionCheck&) = delete;

    // Starts a check with `http`, which must outlive it; false, and nothing started, while one runs.
    bool Start(HttpClient& http);
    bool Is_Running() const { return thread_ != nullptr; }
    // Ends a running check at its next keep-alive (within 10 ms); it then reports no newer version.
    void Cancel();

signals:
    void Finished(bool newer);

private:
    QThread* thread_ = nullptr;
    // Shared with the check's thread, which may look at it after this object is gone.
    std::shared_ptr<std::atomic<bool>> cancel_;
};

} // namespace ordinor

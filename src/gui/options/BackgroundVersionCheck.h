#pragma once
#include <QObject>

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
    // Waits for a check still running; the request's own time-out bounds the wait.
    ~BackgroundVersionCheck() override;
    BackgroundVersionCheck(const BackgroundVersionCheck&) = delete;
    BackgroundVersionCheck& operator=(const BackgroundVersionCheck&) = delete;

    // Starts a check with `http`, which must outlive it; false, and nothing started, while one runs.
    bool Start(HttpClient& http);
    bool Is_Running() const { return thread_ != nullptr; }

signals:
    void Finished(bool newer);

private:
    QThread* thread_ = nullptr;
};

} // namespace ordinor

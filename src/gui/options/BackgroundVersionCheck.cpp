#include "BackgroundVersionCheck.h"

#include "core/options/VersionCheck.h"

#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace ordinor {

BackgroundVersionCheck::BackgroundVersionCheck(QObject* parent) : QObject(parent) {}

namespace {

// Thrown by the keep-alive: the HTTP client turns it into a failed reply and drops the connection.
class CheckCancelled : public std::runtime_error {
public:
    CheckCancelled() : std::runtime_error("The version check was cancelled") {}
};

} // namespace

BackgroundVersionCheck::~BackgroundVersionCheck() {
    if (thread_) {
        Cancel();
        thread_->wait();
        delete thread_;
    }
}

void BackgroundVersionCheck::Cancel() {
    if (cancel_)
        *cancel_ = true;
}

bool BackgroundVersionCheck::Start(HttpClient& http) {
    if (thread_)
        return false;
    auto newer = std::make_shared<std::atomic<bool>>(false);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    // Nothing on that thread may touch a widget or run the event loop: its keep-alive only looks whether
    // the check is to end.
    thread_ = QThread::create([&http, newer, cancel = cancel_] {
        *newer = Check_Version(http, [&cancel] {
            if (*cancel)
                throw CheckCancelled();
        });
    });
    // `this` lives on the window thread, so the end is queued there.
    connect(thread_, &QThread::finished, this, [this, newer] {
        thread_->wait(); // finished is sent just before the thread's very end
        delete thread_;
        thread_ = nullptr;
        emit Finished(*newer);
    });
    thread_->start();
    return true;
}

} // namespace ordinor

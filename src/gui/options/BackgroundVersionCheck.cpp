#include "BackgroundVersionCheck.h"

#include "core/options/VersionCheck.h"

#include <QThread>
#include <atomic>
#include <memory>

namespace ordinor {

BackgroundVersionCheck::BackgroundVersionCheck(QObject* parent) : QObject(parent) {}

BackgroundVersionCheck::~BackgroundVersionCheck() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

bool BackgroundVersionCheck::Start(HttpClient& http) {
    if (thread_)
        return false;
    auto newer = std::make_shared<std::atomic<bool>>(false);
    // Nothing on that thread may touch a widget or run the event loop: its keep-alive does nothing.
    thread_ = QThread::create([&http, newer] { *newer = Check_Version(http, [] {}); });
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

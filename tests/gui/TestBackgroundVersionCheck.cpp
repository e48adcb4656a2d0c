// The version check nobody asked for, as the program ends while it runs: the check is cancelled, so the
// program does not hold its instance lock for the request's whole time-out.
#include "core/options/HttpClient.h"
#include "gui/GuiTestMain.h"
#include "gui/options/BackgroundVersionCheck.h"

#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace ordinor;

namespace {

// A service that never answers: it waits out its time-out, calling the keep-alive as a real client does,
// and records how the wait ended.
class EndlessHttp final : public HttpClient {
public:
    HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) override {
        Started = true;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(request.Timeout_Ms);
        while (std::chrono::steady_clock::now() < give_up) {
            try {
                if (keep_alive)
                    keep_alive();
            } catch (const std::exception& error) {
                Cancelled = true;
                return Failed_Reply(error.what());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Timed_Out = true;
        return Failed_Reply("timed out");
    }

    std::atomic<bool> Started{false};
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Timed_Out{false};
};

} // namespace

class TestBackgroundVersionCheck : public QObject {
    Q_OBJECT

private slots:
    // Before, the end waited for the service's time-out (10 s): the request ended by itself, not cancelled.
    void aCheckRunningAtTheEndIsCancelled() {
        EndlessHttp http;
        auto check = std::make_unique<BackgroundVersionCheck>();
        QVERIFY(check->Start(http));
        QTRY_VERIFY(http.Started.load());

        check.reset();

        QVERIFY(http.Cancelled.load());
        QVERIFY(!http.Timed_Out.load());
    }

    // Cancel on its own ends the check too, which then reports no newer version, and a new one can start.
    void aCancelledCheckReportsNoNewerVersion() {
        EndlessHttp http;
        EndlessHttp again; // outlives the check, which still runs on it at the end
        BackgroundVersionCheck check;
        QSignalSpy finished(&check, &BackgroundVersionCheck::Finished);
        QVERIFY(check.Start(http));
        QTRY_VERIFY(http.Started.load());

        check.Cancel();

        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(http.Cancelled.load());
        QVERIFY(!check.Is_Running());
        QVERIFY(check.Start(again));
        QTRY_VERIFY(again.Started.load());
        QVERIFY(!again.Cancelled.load());
    }
};

ORDINOR_GUI_TEST_MAIN(TestBackgroundVersionCheck)
#include "TestBackgroundVersionCheck.moc"

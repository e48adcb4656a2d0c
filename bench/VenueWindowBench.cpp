// The Venue window opened on a venue of 1000 projects, from the click until its sheet has painted every
// project's row count and problems, set against pugixml alone parsing the same 2000 project files.
#include "VenueFixture.h"
#include "core/app/AppFolders.h"
#include "core/lang/StringTable.h"
#include "gui/venue/UVenue.h"
#include "gui/venue/VenueModel.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <exception>
#include <optional>

namespace ordinor {
namespace {

// The figure the team aims at.
constexpr double Open_Target_Seconds = 1.0;
// A sheet that has not painted by then never will; the benchmark fails rather than hang.
constexpr double Paint_Deadline_Seconds = 30.0;

VenueFixture* fixture = nullptr;
std::optional<double> parse_seconds;
std::optional<double> open_seconds;

// Set by the sheet's first paint with rows in it.
class FilledPaint final : public QObject {
public:
    FilledPaint(QWidget* viewport, const VenueModel& model) : model_(model) { viewport->installEventFilter(this); }
    bool Seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && model_.rowCount() > 0)
            Seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    const VenueModel& model_;
};

void Floor_Parse(benchmark::State& state) {
    const auto start = Steady::now();
    bool parsed = true;
    for (auto _ : state)
        parsed = Parse_All(*fixture) && parsed;
    if (!parsed)
        return state.SkipWithError("a project file did not parse");
    parse_seconds = Seconds_Since(start) / static_cast<double>(state.iterations());
}

void Open_Window(benchmark::State& state) {
    const AppFolders folders = AppFolders::From_Folder(fixture->Folder.Path());
    StringTable strings;
    strings.Fill_Default_Strings();
    double total = 0;
    for (auto _ : state) {
        const auto start = Steady::now();
        TFVenue venue(folders, strings);
        FilledPaint paint(venue.findChild<QTableView*>("ACG_Venue")->viewport(), *venue.Model());
        venue.show();
        while (!paint.Seen && Seconds_Since(start) < Paint_Deadline_Seconds)
            QApplication::processEvents();
        total += Seconds_Since(start);
        if (!paint.Seen || venue.Model()->rowCount() != Project_Count)
            return state.SkipWithError("the sheet did not show the venue");
        state.PauseTiming();
        venue.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    open_seconds = total / static_cast<double>(state.iterations());
    if (parse_seconds)
        state.counters["ratio_to_floor"] = *open_seconds / *parse_seconds;
}

BENCHMARK(Floor_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_Window)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace ordinor

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Offscreen unless the caller chose a platform (an Xvfb display, say).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        ordinor::VenueFixture fixture;
        ordinor::fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        ordinor::fixture = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "venue_window_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    using namespace ordinor;
    if (parse_seconds && open_seconds)
        std::printf("\n%d projects: floor (parse) %.1f ms, window open %.1f ms, ratio %.2f; under %.1f s: %s\n",
                    Project_Count, *parse_seconds * 1e3, *open_seconds * 1e3, *open_seconds / *parse_seconds,
                    Open_Target_Seconds, *open_seconds < Open_Target_Seconds ? "yes" : "no");
}

// The DMX default values editor: opening it until its grid has painted, and saving its table, each set
// against pugixml alone parsing the same file from memory, which no loader of that file can beat.
#include "core/app/ActiveProject.h"
#include "core/app/AppFolders.h"
#include "core/common/FileError.h"
#include "core/common/LinkOpener.h"
#include "core/editors/DmxDefaults.h"
#include "core/project/ProjectStore.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/editors/UDMXDefVal.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Channel_Counts[] = {512, 65535};
constexpr int Save_Channel_Count = 512;
// Only used when the floor benchmark was filtered out of the run.
constexpr int Fallback_Floor_Parses = 50;
// A grid that has not painted by then never will; the benchmark fails rather than hang.
constexpr auto Paint_Deadline = std::chrono::seconds(10);

double Seconds_Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class NoLinks final : public LinkOpener {
public:
    void Open_Link(const std::string&) override {}
};

// Set by the first paint of the watched widget after each Reset.
class PaintFlag final : public QObject {
public:
    explicit PaintFlag(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintFlag() override { widget_->removeEventFilter(this); }
    PaintFlag(const PaintFlag&) = delete;
    PaintFlag& operator=(const PaintFlag&) = delete;

    bool Painted() const { return painted_; }
    void Reset() { painted_ = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted_ = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* widget_;
    bool painted_ = false;
};

std::string Project_Name_For(int count) {
    return "Bench" + std::to_string(count);
}

// Values that cycle through 0..255 and short mnemonics, as a filled-in table looks.
std::vector<DmxRow> Bench_Rows(int count) {
    std::vector<DmxRow> rows(static_cast<std::size_t>(count));
    for (int channel = 1; channel <= count; ++channel) {
        DmxRow& row = rows[static_cast<std::size_t>(channel - 1)];
        row.Default_Value = std::to_string(channel % 256);
        row.Mnemonic = "Ch" + std::to_string(channel);
    }
    return rows;
}

// A program folder as the program keeps it, with the main window that owns the dialog and one project
// per channel count.
struct Fixture {
    test::TempFolder Folder;
    NoLinks Links;
    std::unique_ptr<TFOrdinoreFirmWare> Window;
    std::map<int, std::string> Table_Bytes;
    std::map<int, std::vector<DmxRow>> Rows;

    Fixture() {
        // The real texts, so the headers and hints are those a user sees.
        fs::copy(ORDINOR_LANGUAGE_DIR, Folder.Path() / "LANGUAGE", fs::copy_options::recursive);
        Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
        const AppFolders& folders = Window->State().Folders;
        for (int count : Channel_Counts) {
            const std::string name = Project_Name_For(count);
            if (Create_Project(folders, name) != NewProjectResult::Created)
                throw std::runtime_error("could not create project " + name);
            ActiveProject project;
            project.Activate(folders, name);
            Rows[count] = Bench_Rows(count);
            Table_Bytes[count] = Dmx_Defaults_Xml_Text(Rows[count]);
            Folder.Write(project.ParGen_File.lexically_relative(Folder.Path()),
                         "<Par_Gen><DMX_Num_Channels>" + std::to_string(count) +
                             "</DMX_Num_Channels></Par_Gen>");
            Folder.Write(project.DMX_Default_File.lexically_relative(Folder.Path()), Table_Bytes[count]);
            // A file the editor could not read would stop the run at a modal error box; check first.
            if (Read_Channel_Count(project.ParGen_File) != count ||
                Read_Dmx_Defaults(project.DMX_Default_File, count) != Rows[count])
                throw std::runtime_error("the files of project " + name + " do not read back");
        }
    }

    fs::path Table_File(int count) const {
        ActiveProject project;
        project.Activate(Window->State().Folders, Project_Name_For(count));
        return project.DMX_Default_File;
    }
};

Fixture* fixture = nullptr;

// Mean seconds per iteration of the last finished run of each benchmark, by channel count. They are
// timed with the same clock around the same work as the library's own figures, so the ratios and the
// summary agree with the reported times.
std::map<int, double> floor_seconds;
std::map<int, double> load_show_seconds;
std::map<int, double> save_seconds;

bool Parse_Once(const std::string& bytes) {
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(document.first_child());
    return static_cast<bool>(result);
}

double Floor_Seconds(int count) {
    auto found = floor_seconds.find(count);
    if (found != floor_seconds.end())
        return found->second;
    const std::string& bytes = fixture->Table_Bytes.at(count);
    const auto start = Clock::now();
    for (int i = 0; i < Fallback_Floor_Parses; ++i)
        Parse_Once(bytes);
    return floor_seconds[count] = Seconds_Since(start) / Fallback_Floor_Parses;
}

void Floor_Pugixml_Parse(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string& bytes = fixture->Table_Bytes.at(count);
    bool parsed = true;
    const auto start = Clock::now();
    for (auto _ : state)
        parsed = Parse_Once(bytes) && parsed;
    const double mean = Seconds_Since(start) / static_cast<double>(state.iterations());
    if (!parsed) {
        state.SkipWithError("pugixml could not parse the table");
        return;
    }
    floor_seconds[count] = mean;
    state.counters["ratio_to_floor"] = 1.0;
}

void Load_And_Show(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TFOrdinoreFirmWare& window = *fixture->Window;
    window.State().Project.Activate(window.State().Folders, Project_Name_For(count));
    TFDMXDefVal* dialog = window.DMX_Def_Val();
    auto* grid = dialog->findChild<QTableView*>("ACG_DMX_Def_Val");
    if (grid == nullptr) {
        state.SkipWithError("the dialog has no grid");
        return;
    }
    PaintFlag flag(grid->viewport());
    double timed = 0;
    for (auto _ : state) {
        flag.Reset();
        const auto start = Clock::now();
        dialog->show();
        while (!flag.Painted() && Clock::now() - start < Paint_Deadline)
            QApplication::processEvents();
        timed += Seconds_Since(start);

        // Closing is not part of opening; the next show must find the dialog fully hidden.
        state.PauseTiming();
        const bool painted = flag.Painted();
        const int rows = grid->model()->rowCount();
        dialog->hide();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!painted || rows != count) {
            state.SkipWithError(painted ? "the grid does not hold every channel" : "the grid never painted");
            break;
        }
    }
    const double mean = timed / static_cast<double>(state.iterations());
    load_show_seconds[count] = mean;
    state.counters["ratio_to_floor"] = mean / Floor_Seconds(count);
}

void Save(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<DmxRow>& rows = fixture->Rows.at(count);
    const fs::path file = fixture->Table_File(count);
    const auto start = Clock::now();
    try {
        for (auto _ : state)
            Save_Dmx_Defaults(file, rows, false);
    } catch (const FileError& error) {
        state.SkipWithError(error.what());
        return;
    }
    const double mean = Seconds_Since(start) / static_cast<double>(state.iterations());
    save_seconds[count] = mean;
    state.counters["ratio_to_floor"] = mean / Floor_Seconds(count);
}

// The floor runs first so the others divide by the figure it reports in the same run.
BENCHMARK(Floor_Pugixml_Parse)->Arg(512)->Arg(65535)->Unit(benchmark::kMicrosecond);
BENCHMARK(Load_And_Show)->Arg(512)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(Save_Channel_Count)->Unit(benchmark::kMicrosecond);

void Print_Summary() {
    std::printf("\n%8s %12s %16s %10s\n", "N", "floor ms", "load+show ms", "ratio");
    for (int count : Channel_Counts) {
        auto floor = floor_seconds.find(count);
        auto shown = load_show_seconds.find(count);
        if (floor == floor_seconds.end() || shown == load_show_seconds.end())
            continue;
        std::printf("%8d %12.3f %16.3f %10.1f\n", count, floor->second * 1e3, shown->second * 1e3,
                    shown->second / floor->second);
    }
    auto saved = save_seconds.find(Save_Channel_Count);
    auto floor = floor_seconds.find(Save_Channel_Count);
    if (saved != save_seconds.end() && floor != floor_seconds.end())
        std::printf("\n%8s %12s %16s %10s\n%8d %12.3f %16.3f %10.1f\n", "N", "floor ms", "save ms", "ratio",
                    Save_Channel_Count, floor->second * 1e3, saved->second * 1e3,
                    saved->second / floor->second);
}

} // namespace
} // namespace ordinor

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Offscreen unless the caller chose a platform (an Xvfb display, say).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        ordinor::Fixture fixture;
        ordinor::fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        ordinor::fixture = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dmx_table_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    ordinor::Print_Summary();
}

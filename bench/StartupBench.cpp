// Cold start to the first painted main window, and peak memory, of the configurator next to two floors:
// an empty Qt Widgets window and one that shows a single label in the window font (fonts loaded, as any
// real window must). Each iteration starts the three programs afresh, one after the other, so a change in
// the machine's load falls on all three alike; the ratios compare medians of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct RunFigures {
    double Seconds = 0;
    double Peak_Kib = 0;
};

bool Run_Once(const char* program, RunFigures& figures) {
    char* argv[] = {const_cast<char*>(program), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    figures = {std::chrono::duration<double>(end - start).count(), static_cast<double>(usage.ru_maxrss)};
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Program {
    const char* Name;
    const char* File;
    std::vector<double> Seconds;
    std::vector<double> Peak_Kib;
};

void BM_Start_Up(benchmark::State& state) {
    std::array programs{Program{"empty", ORDINOR_FLOOR_PROBE, {}, {}},
                        Program{"label", ORDINOR_LABEL_FLOOR_PROBE, {}, {}},
                        Program{"configurator", ORDINOR_CONFIGURATOR_PROBE, {}, {}}};
    for (auto _ : state) {
        for (Program& program : programs) {
            RunFigures run;
            if (!Run_Once(program.File, run)) {
                state.SkipWithError((std::string("could not run ") + program.File).c_str());
                return;
            }
            program.Seconds.push_back(run.Seconds);
            program.Peak_Kib.push_back(run.Peak_Kib);
        }
        // The iteration's time is the configurator's; the floors are counters below.
        state.SetIterationTime(programs[2].Seconds.back());
    }
    std::array<double, 3> time_ms{};
    std::array<double, 3> peak_kib{};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        time_ms[i] = Median(programs[i].Seconds) * 1000;
        peak_kib[i] = Median(programs[i].Peak_Kib);
        state.counters[std::string(programs[i].Name) + "_ms"] = time_ms[i];
        state.counters[std::string(programs[i].Name) + "_peak_KiB"] = peak_kib[i];
    }
    // The label floor is the one we steer by: no window with text can start with less.
    state.counters["time_vs_label"] = time_ms[2] / time_ms[1];
    state.counters["memory_vs_label"] = peak_kib[2] / peak_kib[1];
    state.counters["time_vs_empty"] = time_ms[2] / time_ms[0];
    state.counters["memory_vs_empty"] = peak_kib[2] / peak_kib[0];
}

BENCHMARK(BM_Start_Up)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform (an Xvfb display, say).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

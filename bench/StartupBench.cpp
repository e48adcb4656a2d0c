// Cold start to the first painted main window, and peak memory, of the configurator next to a minimal
// Qt Widgets program; each iteration starts a fresh process. The ratio counters compare the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct RunFigures {
    double Seconds = 0;
    double Peak_Kib = 0;
};

RunFigures Run_Once(const std::string& program) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return {};
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double>(end - start).count(), static_cast<double>(usage.ru_maxrss)};
}

std::map<std::string, RunFigures> averages;

void Measure(benchmark::State& state, const std::string& program) {
    RunFigures total;
    int runs = 0;
    for (auto _ : state) {
        RunFigures run = Run_Once(program);
        if (run.Seconds == 0) {
            state.SkipWithError(("could not run " + program).c_str());
            return;
        }
        state.SetIterationTime(run.Seconds);
        total.Seconds += run.Seconds;
        total.Peak_Kib = std::max(total.Peak_Kib, run.Peak_Kib);
        ++runs;
    }
    RunFigures mean{total.Seconds / runs, total.Peak_Kib};
    averages[program] = mean;
    state.counters["peak_rss_KiB"] = mean.Peak_Kib;
    auto floor = averages.find(ORDINOR_FLOOR_PROBE);
    if (program != ORDINOR_FLOOR_PROBE && floor != averages.end()) {
        state.counters["time_vs_floor"] = mean.Seconds / floor->second.Seconds;
        state.counters["memory_vs_floor"] = mean.Peak_Kib / floor->second.Peak_Kib;
    }
}

void BM_Floor_Empty_Qt_Window(benchmark::State& state) {
    Measure(state, ORDINOR_FLOOR_PROBE);
}
void BM_Configurator_Main_Window(benchmark::State& state) {
    Measure(state, ORDINOR_CONFIGURATOR_PROBE);
}

// The floor runs first so the configurator's ratios can be computed in the same run.
BENCHMARK(BM_Floor_Empty_Qt_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Configurator_Main_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform (an Xvfb display, say).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// A venue of 1000 projects: (a) read and checked whole by core, (b) checked through `ordinor-cli venue
// check --json` in process, its output thrown away, (c) compiled whole into 1000 images. Set against
// pugixml alone parsing the same 2000 project files, which no reader of those files can beat, and, for
// the compile, the same parsing plus the same atomic write of 1000 images' worth of bytes.
#include "cli/CliCommands.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/venue/VenueCompile.h"
#include "core/venue/VenueRules.h"
#include "core/venue/VenueSheet.h"
#include "VenueFixture.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <ostream>
#include <pugixml.hpp>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace ordinor {
namespace {

// Accepts everything and keeps nothing, so (b) pays for formatting and writing, never for a terminal.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

using Fixture = VenueFixture;

// The figures the team aims at.
constexpr double Read_And_Check_Target_Seconds = 0.5;
constexpr double Compile_Target_Seconds = 10.0;

Fixture* fixture = nullptr;

bool Parse_Fixture() {
    return Parse_All(*fixture);
}


// Mean seconds per iteration of the last finished run of each benchmark, timed around the same loop
// as the library's own figures, so the summary agrees with the report.
std::optional<double> parse_seconds;
std::optional<double> parse_and_write_seconds;
std::optional<double> read_and_check_seconds;
std::optional<double> cli_check_seconds;
std::optional<double> compile_seconds;

// As many bytes written as compiling writes, with the same atomic replacement.
bool Parse_And_Write_All() {
    bool parsed = true;
    for (std::size_t i = 0; i < fixture->ParGen_Files.size(); ++i) {
        parsed = Parse_Project(*fixture, i) && parsed;
        Replace_File_Atomically(fixture->Floor_Files[i], fixture->Floor_Bytes);
    }
    return parsed;
}

// Runs `step` once per iteration and returns the mean, or nothing after reporting the failure.
template <class Step> std::optional<double> Time_Loop(benchmark::State& state, Step step) {
    bool ok = true;
    const auto start = Steady::now();
    try {
        for (auto _ : state)
            ok = step() && ok;
    } catch (const FileError& error) {
        state.SkipWithError(error.what());
        return std::nullopt;
    }
    const double mean = Seconds_Since(start) / static_cast<double>(state.iterations());
    if (!ok) {
        state.SkipWithError("a step did not do its whole work");
        return std::nullopt;
    }
    state.counters["projects_per_s"] = Project_Count / mean;
    return mean;
}

// Only used when a floor benchmark was filtered out of the run.
double Floor_Of(std::optional<double>& floor, bool (*step)()) {
    if (!floor) {
        const auto start = Steady::now();
        step();
        floor = Seconds_Since(start);
    }
    return *floor;
}

void Floor_Parse(benchmark::State& state) {
    if (auto mean = Time_Loop(state, Parse_Fixture)) {
        parse_seconds = mean;
        state.counters["ratio_to_floor"] = 1.0;
    }
}

void Read_And_Check(benchmark::State& state) {
    auto step = [] {
        const std::vector<VenueRow> rows = Read_Venue(fixture->Projects);
        const std::vector<VenueProblem> problems = Check_Venue(rows);
        benchmark::DoNotOptimize(problems.data());
        return rows.size() == Project_Count;
    };
    if (auto mean = Time_Loop(state, step)) {
        read_and_check_seconds = mean;
        state.counters["ratio_to_floor"] = *mean / Floor_Of(parse_seconds, Parse_Fixture);
    }
}

void Cli_Check_Json(benchmark::State& state) {
    NullBuffer discard;
    std::ostream null_stream(&discard);
    const std::vector<std::string> args = {"venue", "check", Path_To_Utf8(fixture->Projects), "--json"};
    // Warnings only: exit code 0.
    auto step = [&] { return Run_Cli(args, null_stream, null_stream) == Cli_Success; };
    if (auto mean = Time_Loop(state, step)) {
        cli_check_seconds = mean;
        state.counters["ratio_to_floor"] = *mean / Floor_Of(parse_seconds, Parse_Fixture);
    }
}

void Floor_Parse_And_Write(benchmark::State& state) {
    if (auto mean = Time_Loop(state, Parse_And_Write_All)) {
        parse_and_write_seconds = mean;
        state.counters["ratio_to_floor"] = 1.0;
    }
}

void Compile_All(benchmark::State& state) {
    auto step = [] {
        const std::vector<CompileOutcome> outcomes = Compile_Projects(fixture->Projects, {});
        bool all = outcomes.size() == Project_Count;
        for (const CompileOutcome& outcome : outcomes)
            all = all && outcome.Error.empty();
        return all;
    };
    if (auto mean = Time_Loop(state, step)) {
        compile_seconds = mean;
        state.counters["ratio_to_floor"] = *mean / Floor_Of(parse_and_write_seconds, Parse_And_Write_All);
    }
}

// Each floor runs before what is set against it; the compile runs last, as it makes every image current.
BENCHMARK(Floor_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(Read_And_Check)->Unit(benchmark::kMillisecond);
BENCHMARK(Cli_Check_Json)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor_Parse_And_Write)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Compile_All)->Unit(benchmark::kMillisecond)->Iterations(2);

void Print_Row(const char* name, const std::optional<double>& floor, const std::optional<double>& ours) {
    if (!floor || !ours)
        return;
    std::printf("%-30s %10.1f %10.1f %8.2f\n", name, *floor * 1e3, *ours * 1e3, *ours / *floor);
}

void Print_Target(const char* name, const std::optional<double>& ours, double target) {
    if (ours)
        std::printf("%s under %.1f s: %s (%.3f s)\n", name, target, *ours < target ? "yes" : "no", *ours);
}

void Print_Summary() {
    std::printf("\n%d projects%-18s %10s %10s %8s\n", Project_Count, "", "floor ms", "ours ms", "ratio");
    Print_Row("read+check vs parse", parse_seconds, read_and_check_seconds);
    Print_Row("venue check --json vs parse", parse_seconds, cli_check_seconds);
    Print_Row("compile all vs parse+write", parse_and_write_seconds, compile_seconds);
    Print_Target("read+check", read_and_check_seconds, Read_And_Check_Target_Seconds);
    Print_Target("compile all", compile_seconds, Compile_Target_Seconds);
}

} // namespace
} // namespace ordinor

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        const auto start = ordinor::Steady::now();
        ordinor::Fixture fixture;
        std::printf("venue of %d projects made in %.1f s\n", ordinor::Project_Count,
                    ordinor::Seconds_Since(start));
        ordinor::fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        ordinor::fixture = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "venue_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    ordinor::Print_Summary();
}

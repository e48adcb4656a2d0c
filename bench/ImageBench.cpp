// The configuration image compiler: reading a project's two XML files and saving bin/bank.bin, set
// against pugixml alone parsing the same files and the same atomic write of as many bytes, which no
// compiler of those files can beat. The CPU-only pair tells the parsing apart from the disk.
#include "core/common/FileError.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Only used when a floor benchmark was filtered out of the run; the writing one waits on the disk.
constexpr int Fallback_Parses = 200;
constexpr int Fallback_Writes = 20;
// The figure the team aims at for compiling and saving against its floor.
constexpr double Aim_Ratio = 1.5;

double Seconds_Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every value from 0 to 255 in a scattered order and short mnemonics, as a filled-in table looks.
int Bench_Value(int channel) {
    return (channel * 37 + 11) % 256;
}

std::vector<DmxRow> Bench_Rows() {
    std::vector<DmxRow> rows(Image_Dmx_Channels);
    for (int channel = 1; channel <= static_cast<int>(Image_Dmx_Channels); ++channel) {
        DmxRow& row = rows[static_cast<std::size_t>(channel - 1)];
        row.Default_Value = std::to_string(Bench_Value(channel));
        row.Mnemonic = "Ch" + std::to_string(channel);
    }
    return rows;
}

// A project folder with its bin folder, every setting written and every channel filled.
struct Fixture {
    test::TempFolder Folder;
    fs::path ParGen_File;
    fs::path Dmx_File;
    fs::path Bank;
    fs::path Floor_File;
    // As many bytes as an image, so the floor writes what a save writes.
    std::string Floor_Bytes = std::string(Image_Size, '\x5a');

    Fixture() {
        ParGenSettings settings = Default_ParGen_Settings();
        settings.EN_GAT = true;
        settings.DMX_Map = true;
        ParGen_File = Folder.Write("ParGen.xml", ParGen_Xml_Text(settings));
        Dmx_File = Folder.Write("DMX_Default_Values.xml", Dmx_Defaults_Xml_Text(Bench_Rows()));
        fs::create_directories(Folder.Path() / "bin");
        Bank = Bank_File(Folder.Path());
        Floor_File = Folder.Path() / "bin" / "floor.bin";
        Check_Compiles();
    }

    // A compile that silently fell back to defaults would time far less work; make sure it reads all.
    void Check_Compiles() const {
        const BankImage image = Compile_Bank(ParGen_File, Dmx_File);
        const DecodedBank decoded = Decode_Bank(image);
        const ConfigRecord& record = decoded.Bank.Record;
        bool dmx_ok = true;
        for (std::size_t i = 0; i < Image_Dmx_Channels; ++i)
            dmx_ok = dmx_ok && decoded.Bank.Dmx_Default_Bytes[i] == Bench_Value(static_cast<int>(i) + 1);
        const bool record_ok = (record.Map_Flags & 1) != 0 &&
                               record.Slave_GAT == std::array<std::uint8_t, 4>{192, 168, 0, 1} &&
                               record.Slave_IP == std::array<std::uint8_t, 4>{192, 168, 0, 5} &&
                               record.DMX_Out_Channels == 512 && record.Slave_Port == 502;
        if (!dmx_ok || !record_ok || decoded.Stored_Checksum != decoded.Computed_Checksum)
            throw std::runtime_error("the bench project does not compile to the image it describes");
    }
};

Fixture* fixture = nullptr;

// Mean seconds per iteration of the last finished run of each benchmark, timed with the same clock
// around the same loop as the library's own figures, so ratios and summary agree with the report.
std::optional<double> parse_and_write_seconds;
std::optional<double> parse_only_seconds;
std::optional<double> compile_and_save_seconds;
std::optional<double> compile_only_seconds;

// Default options, as a plain reader of these files would parse them.
bool Parse_Both() {
    pugi::xml_document pargen;
    pugi::xml_document dmx;
    const bool parsed =
        pargen.load_file(fixture->ParGen_File.c_str()) && dmx.load_file(fixture->Dmx_File.c_str());
    benchmark::DoNotOptimize(pargen.first_child());
    benchmark::DoNotOptimize(dmx.first_child());
    return parsed;
}

bool Parse_And_Write() {
    const bool parsed = Parse_Both();
    Replace_File_Atomically(fixture->Floor_File, fixture->Floor_Bytes);
    return parsed;
}

template <class Step> double Fallback_Mean(Step step, int runs) {
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        step();
    return Seconds_Since(start) / runs;
}

double Parse_And_Write_Floor() {
    if (!parse_and_write_seconds)
        parse_and_write_seconds = Fallback_Mean(Parse_And_Write, Fallback_Writes);
    return *parse_and_write_seconds;
}

double Parse_Only_Floor() {
    if (!parse_only_seconds)
        parse_only_seconds = Fallback_Mean(Parse_Both, Fallback_Parses);
    return *parse_only_seconds;
}

// Runs `step` once per iteration and returns the mean, or nothing after reporting the failure.
template <class Step> std::optional<double> Time_Loop(benchmark::State& state, Step step) {
    bool ok = true;
    const auto start = Clock::now();
    try {
        for (auto _ : state)
            ok = step() && ok;
    } catch (const FileError& error) {
        state.SkipWithError(error.what());
        return std::nullopt;
    }
    const double mean = Seconds_Since(start) / static_cast<double>(state.iterations());
    if (!ok) {
        state.SkipWithError("pugixml could not parse the project files");
        return std::nullopt;
    }
    return mean;
}

void Floor_Parse_And_Write(benchmark::State& state) {
    if (auto mean = Time_Loop(state, Parse_And_Write)) {
        parse_and_write_seconds = mean;
        state.counters["ratio_to_floor"] = 1.0;
    }
}

void Compile_And_Save(benchmark::State& state) {
    auto step = [] {
        const BankImage image = Compile_Bank(fixture->ParGen_File, fixture->Dmx_File);
        Save_Bank(fixture->Bank, image);
        return true;
    };
    if (auto mean = Time_Loop(state, step)) {
        compile_and_save_seconds = mean;
        state.counters["ratio_to_floor"] = *mean / Parse_And_Write_Floor();
    }
}

void Floor_Parse_Only(benchmark::State& state) {
    if (auto mean = Time_Loop(state, Parse_Both)) {
        parse_only_seconds = mean;
        state.counters["ratio_to_floor"] = 1.0;
    }
}

void Compile_Only(benchmark::State& state) {
    auto step = [] {
        BankImage image = Compile_Bank(fixture->ParGen_File, fixture->Dmx_File);
        benchmark::DoNotOptimize(image);
        return true;
    };
    if (auto mean = Time_Loop(state, step)) {
        compile_only_seconds = mean;
        state.counters["ratio_to_floor"] = *mean / Parse_Only_Floor();
    }
}

// Each floor runs before the benchmark it is set against, so the ratio uses the figure reported.
BENCHMARK(Floor_Parse_And_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(Compile_And_Save)->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor_Parse_Only)->Unit(benchmark::kMicrosecond);
BENCHMARK(Compile_Only)->Unit(benchmark::kMicrosecond);

void Print_Row(const char* name, const std::optional<double>& floor, const std::optional<double>& ours) {
    if (!floor || !ours)
        return;
    std::printf("%-26s %12.1f %12.1f %8.2f\n", name, *floor * 1e6, *ours * 1e6, *ours / *floor);
}

void Print_Summary() {
    std::printf("\n%-26s %12s %12s %8s\n", "", "floor us", "ours us", "ratio");
    Print_Row("compile+save vs floor", parse_and_write_seconds, compile_and_save_seconds);
    Print_Row("compile only vs parse", parse_only_seconds, compile_only_seconds);
    if (parse_and_write_seconds && compile_and_save_seconds) {
        const double ratio = *compile_and_save_seconds / *parse_and_write_seconds;
        std::printf("compile+save within %.1fx of its floor: %s\n", Aim_Ratio,
                    ratio <= Aim_Ratio ? "yes" : "no");
    }
}

} // namespace
} // namespace ordinor

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        ordinor::Fixture fixture;
        ordinor::fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        ordinor::fixture = nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "image_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    ordinor::Print_Summary();
}

// The language reader on the largest language file it accepts: the time to apply it, and the most memory
// it holds at once, as a multiple of the file's size. Each measured read runs in a child process of its
// own, so the peak resident size it reports belongs to that one read.
#include "core/common/FileLimits.h"
#include "core/lang/LanguageFile.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;

long Peak_Resident_Kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One line of `size` bytes: an entry whose text is `filler` repeated, the worst shape for the reader.
// Written in pieces, so that this process's own peak stays below what a read will measure.
fs::path Write_One_Line_File(const test::TempFolder& folder, std::size_t size, char filler) {
    const fs::path file = folder.Path() / "Big.lng";
    std::ofstream out(file, std::ios::binary);
    const std::string head = "STR9 = ";
    out << head;
    const std::string piece(65536, filler);
    for (std::size_t left = size - head.size(); left > 0;) {
        const std::size_t count = std::min(left, piece.size());
        out.write(piece.data(), static_cast<std::streamsize>(count));
        left -= count;
    }
    return file;
}

// The peak resident growth of one read in a child, in KiB; -1 when the child failed.
long Child_Peak_Growth_Kib(const fs::path& file) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        StringTable table;
        table.Fill_Default_Strings();
        const long before = Peak_Resident_Kib();
        Read_Language_File(table, file);
        const long growth = Peak_Resident_Kib() - before;
        const bool applied = table[9].size() > 1000;
        const long report = applied ? growth : -1;
        (void)!::write(pipe_ends[1], &report, sizeof report);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    long growth = -1;
    if (::read(pipe_ends[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    return growth;
}

void Language_File_At_Its_Limit(benchmark::State& state, char filler) {
    test::TempFolder folder;
    const std::size_t size = Language_File_Limit.Max_Bytes;
    const fs::path file = Write_One_Line_File(folder, size, filler);
    long worst_growth = 0;
    for (auto _ : state) {
        const long growth = Child_Peak_Growth_Kib(file);
        if (growth < 0) {
            state.SkipWithError("the file was not applied");
            return;
        }
        worst_growth = std::max(worst_growth, growth);
    }
    state.counters["file_MiB"] = static_cast<double>(size) / Mebibyte;
    state.counters["peak_growth_MiB"] = static_cast<double>(worst_growth) / 1024;
    state.counters["peak_per_file_byte"] =
        static_cast<double>(worst_growth) * 1024 / static_cast<double>(size);
}

// ASCII text: one byte per character once decoded.
void BM_LanguageFile_16MiB_Ascii(benchmark::State& state) {
    Language_File_At_Its_Limit(state, 'a');
}
// Windows-1252 bytes 0x80..0x9F become three UTF-8 bytes each: the largest decoded text there is.
void BM_LanguageFile_16MiB_Windows1252_Euro(benchmark::State& state) {
    Language_File_At_Its_Limit(state, '\x80');
}
BENCHMARK(BM_LanguageFile_16MiB_Ascii)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LanguageFile_16MiB_Windows1252_Euro)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace ordinor

BENCHMARK_MAIN();

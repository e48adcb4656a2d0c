/*
 * Drives CreateProcessRunner by starting the fake update utility, which writes a key=value marker
 * file giving its process id, its arguments and the parameter file beside it. Read_Marker parses
 * that file, and Wait_For_Marker polls for it when the runner has stopped waiting before the child
 * wrote it. The fixture's Run sets the child's marker and sleep variables only for the call and
 * counts keep-alive callbacks. The tests cover the outcomes Ended, Still_Running and Not_Started,
 * argument quoting as CommandLineToArgvW reads it back, polling on an injected FakeClock, and the
 * system's reasons for refusals. ProcessKiller ends children a test leaves running.
 */
#include "platform/windows/CreateProcessRunner.h"

#include "core/common/PathText.h"
#include "core/common/windows/WinText.h"
#include "core/update/UpdateParameters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include <shellapi.h>
#include <windows.h>

namespace ordinor {
namespace {

using test::TempFolder;

// Converted from UTF-8 so that a build folder with non-ASCII letters still yields a usable wide
// path.
const std::filesystem::path Fake_Utility = Path_From_Utf8(ORDINOR_FAKE_UPDATE_UTILITY);

// Ten minutes, far longer than any wait in these tests, so the child is certainly still running
// when the runner gives up.
constexpr int Endless_Ms = 600000;
// Bound for waiting on the system (a process starting or ending): only reached when something is broken.
constexpr auto System_Limit = std::chrono::seconds(30);

// Unlike the POSIX version, the destructor does not restore an earlier value: setting an empty
// value with _wputenv_s removes the variable.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
        ::_wputenv_s(name, value.c_str());
    }
    ~ScopedEnvironment() { ::_wputenv_s(name_, L""); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const wchar_t* name_;
};

// Parsed marker file: every "argument" line is kept in order in Arguments, and each other key goes
// into Values, where a later duplicate overwrites an earlier one.
struct Marker {
    std::map<std::string, std::string> Values;
    std::vector<std::string> Arguments;

    // A missing key gives an empty string, so an absent field fails comparisons such as the one
    // with "0" instead of throwing.
    std::string Value(const std::string& key) const {
        const auto found = Values.find(key);
        return found == Values.end() ? std::string() : found->second;
    }
};

// Returns nullopt only when the file cannot be opened; otherwise it returns whatever lines were
// parsed, even none.
std::optional<Marker> Read_Marker(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Marker marker;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        if (equals == std::string::npos)
            break;
        const std::string key = text.substr(at, equals - at);
        // parameters is written last and its value is raw XML with newlines of its own, so the
        // rest of the text is taken whole and parsing stops.
        if (key == "parameters") {
            marker.Values[key] = text.substr(equals + 1);
            break;
        }
        // A last line without a newline ends at the end of the text. For example,
        // "pid=12\narguments=1\nargument=a b" gives pid "12", arguments "1" and Arguments {"a b"}.
        std::size_t end = text.find('\n', equals);
        if (end == std::string::npos)
            end = text.size();
        const std::string value = text.substr(equals + 1, end - equals - 1);
        if (key == "argument")
            marker.Arguments.push_back(value);
        else
            marker.Values[key] = value;
        at = end + 1;
    }
    return marker;
}

// Polls every 10 ms for up to System_Limit. It is needed after Still_Running, when the child may
// not have written yet. Because the fake renames its finished file into place, the first
// successful open yields the whole file.
std::optional<Marker> Wait_For_Marker(const std::filesystem::path& file) {
    const auto limit = std::chrono::steady_clock::now() + System_Limit;
    while (std::chrono::steady_clock::now() < limit) {
        if (auto marker = Read_Marker(file))
            return marker;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// Ends a program the test left running, whatever the test's outcome.
class ProcessKiller {
public:
    // Terminates the process with exit code 1 and waits up to 30 s, so the child has ended by the
    // time the test's locals are gone; with no handle it does nothing.
    ~ProcessKiller() {
        if (process_ != nullptr) {
            ::TerminateProcess(process_, 1);
            ::WaitForSingleObject(process_, 30000);
            ::CloseHandle(process_);
        }
    }
    // Opens by pid with exactly the rights the destructor and Running use; if the open fails,
    // process_ stays null, so Running answers false and the destructor does nothing.
    void Watch(DWORD pid) {
        process_ =
            ::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    }
    bool Running() const {
        DWORD code = 0;
        // STILL_ACTIVE is 259, so a process that exited with that code would also read as running.
        return process_ != nullptr && ::GetExitCodeProcess(process_, &code) && code == STILL_ACTIVE;
    }

private:
    HANDLE process_ = nullptr;
};

// Time moves only when the runner sleeps, and each sleep is recorded, so a 200 ms wait ends after
// virtual sleeps taking no real time while the child keeps running.
class FakeClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now_; }
    void Sleep_Ms(int milliseconds) override {
        Sleeps.push_back(milliseconds);
        now_ += milliseconds;
    }
    std::vector<int> Sleeps;

private:
    std::int64_t now_ = 1000000;
};

class CreateProcessRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(Fake_Utility)) << Path_To_Utf8(Fake_Utility);
        // The marker name carries accented letters, so the child must open it through a wide path.
        marker_file_ = folder_.Path() / L"marker-\u00e9t\u00e9.txt";
    }

    // The environment is set only for this call and is inherited by the child when it is created;
    // the fourth argument to Start_Program is the wait limit in milliseconds.
    ProgramEnd Run(CreateProcessRunner& runner, const std::filesystem::path& program,
                   const std::string& parameters, int sleep_ms, int wait_ms) {
        const ScopedEnvironment marker(L"FAKE_UTILITY_MARKER", marker_file_.wstring());
        const ScopedEnvironment sleep(L"FAKE_UTILITY_SLEEP_MS", std::to_wstring(sleep_ms));
        return runner.Start_Program(
            program, parameters, 0, [this] { ++keep_alive_calls_; }, reason_, wait_ms);
    }

    TempFolder folder_;
    std::filesystem::path marker_file_;
    // Preset to a non-empty text, so a test expecting "" proves that the runner clears the reason
    // itself.
    std::string reason_ = "left from before";
    int keep_alive_calls_ = 0;
};

// The program's folder named with letters outside every ANSI code page at once: only UTF-16 reaches it.
TEST_F(CreateProcessRunnerTest, RunsTheUtilityInAFolderWithAnyLettersWhichReadsTheParameterFileBesideIt) {
    const std::filesystem::path app_folder =
        folder_.Path() / Path_From_Utf8("B\xC3\xBChne \xCE\xA9 \xE6\x97\xA5");
    std::filesystem::create_directories(app_folder);
    const std::filesystem::path utility = Update_Utility_File(app_folder);
    EXPECT_EQ(utility.filename(), L"Ethernet_Update.exe");
    std::filesystem::copy_file(Fake_Utility, utility);
    const std::string xml = "<?xml version=\"1.0\"?>\n<Ethernet_Update>\n</Ethernet_Update>\n";
    std::ofstream(Parameter_File(app_folder), std::ios::binary) << xml;

    CreateProcessRunner runner;
    // Empty parameters must give zero arguments, and a parameters value equal to the XML proves
    // that the child found the file in its own folder.
    EXPECT_EQ(Run(runner, utility, "", 0, Program_Wait_Ms), ProgramEnd::Ended);
    EXPECT_EQ(reason_, "");
    const auto marker = Read_Marker(marker_file_);
    ASSERT_TRUE(marker) << "the utility did not run";
    EXPECT_EQ(marker->Value("arguments"), "0");
    EXPECT_EQ(marker->Value("parameters"), xml);
}

// Each text must reach the fake as exactly one argument, byte for byte, including blanks, quotes,
// % and *, trailing backslashes, non-ASCII letters and a lone tab; empty parameters must give no
// argument.
TEST_F(CreateProcessRunnerTest, PassesTheParametersAsOneArgumentOrNone) {
    const std::vector<std::string> cases = {
        "x",
        "a b  c",
        "\"quoted\" 'single' %PATH% *",
        "C:\\folder with blanks\\",
        "ends with backslashes\\\\",
        "\\\"backslash then quote",
        "Fran\xC3\xA7"
        "ais \xE6\x97\xA5\xE6\x9C\xAC",
        "\t",
    };
    {
        // The marker is removed before each run, so a file left by an earlier run cannot make the
        // check pass.
        std::filesystem::remove(marker_file_);
        CreateProcessRunner runner;
        ASSERT_EQ(Run(runner, Fake_Utility, "", 0, Program_Wait_Ms), ProgramEnd::Ended);
        const auto marker = Read_Marker(marker_file_);
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->Value("arguments"), "0");
    }
    for (const std::string& parameters : cases) {
        std::filesystem::remove(marker_file_);
        CreateProcessRunner runner;
        EXPECT_EQ(Run(runner, Fake_Utility, parameters, 0, Program_Wait_Ms), ProgramEnd::Ended) << parameters;
        const auto marker = Read_Marker(marker_file_);
        ASSERT_TRUE(marker) << parameters;
        EXPECT_EQ(marker->Value("arguments"), "1") << parameters;
        EXPECT_EQ(marker->Arguments, std::vector<std::string>{parameters}) << parameters;
    }
}

// The quoting by itself, read back by the system's own splitter: a wrong rule shows here even where a
// program reads its arguments differently.
TEST(QuotedArgumentTest, ReadsBackAsExactlyTheOneArgument) {
    // Includes the empty string and lone quotes, which need quoting to survive at all, and
    // trailing backslashes, which the splitter treats specially only before a quote.
    const std::vector<std::wstring> arguments = {
        L"plain",      L"two words",        L"",     L"\"",        L"a\\\\b", L"a\\\"b",
        L"trailing\\", L"trailing two\\\\", L"\"\"", L"tab\there",
    };
    for (const std::wstring& argument : arguments) {
        const std::wstring line = L"program.exe " + Quoted_Argument(argument);
        int count = 0;
        wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(parsed, nullptr);
        // A count of 2 means the program name plus exactly one argument.
        EXPECT_EQ(count, 2) << Utf8_Text(line);
        // parsed[1] is read only when it exists, so a wrong count does not index past the array.
        if (count == 2) {
            EXPECT_EQ(std::wstring(parsed[1]), argument) << Utf8_Text(line);
        }
        ::LocalFree(parsed);
    }
}

TEST_F(CreateProcessRunnerTest, KeepsTheWindowsAliveWhileWaitingForTheEnd) {
    CreateProcessRunner runner;
    // The 300 ms sleep makes the wait last long enough for at least one poll round to call
    // keep-alive.
    EXPECT_EQ(Run(runner, Fake_Utility, "", 300, Program_Wait_Ms), ProgramEnd::Ended);
    EXPECT_GE(keep_alive_calls_, 1);
    EXPECT_TRUE(Read_Marker(marker_file_));
}

TEST_F(CreateProcessRunnerTest, StopsWaitingAndLeavesTheProgramRunning) {
    ProcessKiller killer;
    CreateProcessRunner runner;
    ASSERT_EQ(Run(runner, Fake_Utility, "", Endless_Ms, 200), ProgramEnd::Still_Running);
    EXPECT_EQ(reason_, "");
    EXPECT_GE(keep_alive_calls_, 1);
    const auto marker = Wait_For_Marker(marker_file_);
    ASSERT_TRUE(marker) << "the utility never started";
    // The pid comes from the marker, because Start_Program gives none back.
    killer.Watch(static_cast<DWORD>(std::atoll(marker->Value("pid").c_str())));
    EXPECT_TRUE(killer.Running()) << "the program has ended";
}

// With the FakeClock, every pause must be Program_Poll_Ms and their sum must reach 200 without
// exceeding it by a full poll; with 10 ms, that is twenty sleeps totalling 200. Keep-alive runs
// once per sleep.
TEST_F(CreateProcessRunnerTest, PollsEveryTenMillisecondsOnItsClockUntilTheWaitIsOver) {
    ProcessKiller killer;
    FakeClock clock;
    CreateProcessRunner runner(clock);
    ASSERT_EQ(Run(runner, Fake_Utility, "", Endless_Ms, 200), ProgramEnd::Still_Running);
    // Not asserted: if no marker arrives, the clock checks below still run and there is simply
    // nothing to kill.
    if (const auto marker = Wait_For_Marker(marker_file_))
        killer.Watch(static_cast<DWORD>(std::atoll(marker->Value("pid").c_str())));
    int waited = 0;
    for (const int pause : clock.Sleeps) {
        EXPECT_EQ(pause, Program_Poll_Ms);
        waited += pause;
    }
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 200 + Program_Poll_Ms);
    EXPECT_EQ(keep_alive_calls_, static_cast<int>(clock.Sleeps.size()));
}

// Each case must give Not_Started, a non-empty reason and no keep-alive calls; where the system's
// error code is certain, the reason must be exactly that code's message.
TEST_F(CreateProcessRunnerTest, RefusesWhatCannotBeStartedWithTheSystemsReason) {
    folder_.Write("not a program.exe", "neither a program nor a script\r\n");
    std::filesystem::create_directories(folder_.Path() / "folder");
    struct Case {
        const char* Name;
        std::filesystem::path Program;
        std::optional<DWORD> Error; // the reason's code where the system's choice is certain
    };
    const Case cases[] = {
        {"missing file", folder_.Path() / "Ethernet_Update.exe", ERROR_FILE_NOT_FOUND},
        {"missing folder", folder_.Path() / "nowhere" / "Ethernet_Update.exe", ERROR_PATH_NOT_FOUND},
        {"empty path", "", ERROR_FILE_NOT_FOUND},
        {"a folder", folder_.Path() / "folder", ERROR_ACCESS_DENIED},
        {"no program format", folder_.Path() / "not a program.exe", std::nullopt},
    };
    for (const Case& c : cases) {
        CreateProcessRunner runner;
        reason_.clear();
        keep_alive_calls_ = 0;
        EXPECT_EQ(Run(runner, c.Program, "x", 0, Program_Wait_Ms), ProgramEnd::Not_Started) << c.Name;
        EXPECT_FALSE(reason_.empty()) << c.Name;
        if (c.Error) {
            EXPECT_EQ(reason_, System_Message(*c.Error)) << c.Name;
        }
        EXPECT_EQ(keep_alive_calls_, 0) << c.Name;
    }
    // No case may have started the fake, so no marker file may exist.
    EXPECT_FALSE(std::filesystem::exists(marker_file_));
}

} // namespace
} // namespace ordinor

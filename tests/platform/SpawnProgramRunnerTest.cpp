/*
 * Checks that SpawnProgramRunner starts a program and passes it its parameters. It also checks
 * that the runner waits in a polling loop that calls a keep-alive callback, gives up waiting while
 * leaving the program running, refuses what cannot start with the system's error text, and reaps
 * children it stopped waiting for. The fixture's Run sets two environment variables around each
 * Start_Program call, telling the fake utility where to write its marker file and how long to
 * sleep. The tests read that file back to see the utility's arguments, pid and signal state.
 * Process state comes from /proc/<pid>/stat, and ProcessKiller kills any program a test leaves
 * running.
 */
#include "platform/posix/SpawnProgramRunner.h"
#include "core/update/UpdateParameters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ordinor {
namespace {

using test::TempFolder;

// Path of the fake utility, given at build time through ORDINOR_FAKE_UPDATE_UTILITY; SetUp fails
// every test when it does not exist.
const std::filesystem::path Fake_Utility = ORDINOR_FAKE_UPDATE_UTILITY;

// Long enough never to end by itself during a test; the test kills it.
constexpr int Endless_Ms = 600000;
// Bound for waiting on the system (a process starting, a killed process ending): generous, as a
// loaded machine may be slow, and only ever reached when something is broken.
constexpr auto System_Limit = std::chrono::seconds(30);

// Sets one environment variable for its lifetime and removes it afterwards. Only the name's
// pointer is kept, so the name must outlive the object, which string literals do.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { ::unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
};

// What the fake utility wrote down; "parameters" is everything after its key, line ends included.
struct Marker {
    std::map<std::string, std::string> Values;
    std::vector<std::string> Arguments;

    std::string Value(const std::string& key) const {
        const auto found = Values.find(key);
        return found == Values.end() ? std::string() : found->second;
    }
};

// Parses key=value lines. An "argument" line is appended in order, "parameters" takes all
// remaining text and ends the parse, and other keys keep their last value.
// "arguments=1\nargument=x\nparameters=<a/>\n" gives arguments "1", parameters "<a/>\n" and
// Arguments {"x"}. A missing file gives std::nullopt, and text without '=' ends the parse.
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
        if (key == "parameters") {
            marker.Values[key] = text.substr(equals + 1);
            break;
        }
        // A last line without '\n' runs to the end of the text.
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

// The marker of a program that is still running appears a moment after the start.
std::optional<Marker> Wait_For_Marker(const std::filesystem::path& file) {
    const auto limit = std::chrono::steady_clock::now() + System_Limit;
    while (std::chrono::steady_clock::now() < limit) {
        if (auto marker = Read_Marker(file))
            return marker;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// The state letter of /proc/<pid>/stat ('Z' for a zombie), or 0 when there is no such process.
char Process_State(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The name sits in parentheses and may itself hold spaces or ')', so the last ')' is searched
    // for. The state letter is two characters on, after one space: "42 (fake util) S 1 ..." gives
    // 'S'.
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : 0;
}

// Polls every 10 ms until the process shows the state or System_Limit passes.
bool Wait_For_State(pid_t pid, char state) {
    const auto limit = std::chrono::steady_clock::now() + System_Limit;
    while (std::chrono::steady_clock::now() < limit) {
        if (Process_State(pid) == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Kills a program the test left running, whatever the test's outcome.
class ProcessKiller {
public:
    ~ProcessKiller() {
        if (pid_ > 0)
            ::kill(pid_, SIGKILL);
    }
    // Watch(0) disarms it, for when the test has reaped the process itself.
    void Watch(pid_t pid) { pid_ = pid; }

private:
    pid_t pid_ = 0;
};

pid_t Pid_Of(const Marker& marker) {
    // atoi gives 0 for a missing or non-numeric pid, which the tests reject with ASSERT_GT.
    return static_cast<pid_t>(std::atoi(marker.Value("pid").c_str()));
}

// A clock whose time moves only by the pauses the runner asks for; it never really sleeps.
class FakeClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now_; }
    void Sleep_Ms(int milliseconds) override {
        Sleeps.push_back(milliseconds);
        now_ += milliseconds;
    }
    // Every pause asked for, in order, so the polling test can check each length and their sum.
    std::vector<int> Sleeps;

private:
    std::int64_t now_ = 1000000;
};

class SpawnProgramRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(Fake_Utility)) << Fake_Utility;
        marker_file_ = folder_.Path() / "marker.txt";
    }

    // The two variables are set only while Start_Program runs, so the program it starts inherits
    // them; the keep-alive callback just counts its calls.
    ProgramEnd Run(SpawnProgramRunner& runner, const std::filesystem::path& program,
                   const std::string& parameters, int sleep_ms, int wait_ms) {
        const ScopedEnvironment marker("FAKE_UTILITY_MARKER", marker_file_.string());
        const ScopedEnvironment sleep("FAKE_UTILITY_SLEEP_MS", std::to_string(sleep_ms));
        return runner.Start_Program(
            program, parameters, 0, [this] { ++keep_alive_calls_; }, reason_, wait_ms);
    }

    TempFolder folder_;
    std::filesystem::path marker_file_;
    // Not empty at first, so a test can see the runner clear the reason on a successful start.
    std::string reason_ = "left from before";
    int keep_alive_calls_ = 0;
};

TEST_F(SpawnProgramRunnerTest, RunsTheUtilityWhichReadsTheParameterFileBesideIt) {
    // The utility is copied under the name Update_Utility_File gives, and the parameter file is
    // written beside it under Parameter_File's name. The marker must show 0 arguments and the
    // file's exact text.
    const std::filesystem::path utility = Update_Utility_File(folder_.Path());
    std::filesystem::copy_file(Fake_Utility, utility);
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<Ethernet_Update>\n  <IP_Address_Dev>127.0.0.1</IP_Address_Dev>\n"
        "</Ethernet_Update>\n";
    folder_.Write(Parameter_File(folder_.Path()).filename(), xml);

    SpawnProgramRunner runner;
    EXPECT_EQ(Run(runner, utility, "", 0, Program_Wait_Ms), ProgramEnd::Ended);
    EXPECT_EQ(reason_, "");
    const auto marker = Read_Marker(marker_file_);
    ASSERT_TRUE(marker) << "the utility did not run";
    EXPECT_EQ(marker->Value("arguments"), "0");
    EXPECT_EQ(marker->Value("parameters"), xml);
}

TEST_F(SpawnProgramRunnerTest, PassesTheParametersAsOneArgumentOrNone) {
    struct Case {
        std::string Parameters;
        std::vector<std::string> Arguments;
    };
    // Whatever the text holds, it reaches the program as one argument, unsplit and with quotes,
    // $HOME and * left as they are; an empty string gives no argument at all.
    const Case cases[] = {
        {"", {}},
        {"x", {"x"}},
        {"a b  c", {"a b  c"}},
        {"\"quoted\" 'single' $HOME *", {"\"quoted\" 'single' $HOME *"}},
    };
    for (const Case& c : cases) {
        // Removed first so each case reads only its own run's marker.
        std::filesystem::remove(marker_file_);
        SpawnProgramRunner runner;
        EXPECT_EQ(Run(runner, Fake_Utility, c.Parameters, 0, Program_Wait_Ms), ProgramEnd::Ended)
            << c.Parameters;
        const auto marker = Read_Marker(marker_file_);
        ASSERT_TRUE(marker) << c.Parameters;
        EXPECT_EQ(marker->Value("arguments"), std::to_string(c.Arguments.size())) << c.Parameters;
        EXPECT_EQ(marker->Arguments, c.Arguments) << c.Parameters;
    }
}

TEST_F(SpawnProgramRunnerTest, KeepsTheWindowsAliveWhileWaitingForTheEnd) {
    SpawnProgramRunner runner;
    // The utility sleeps 300 ms, long enough for the wait loop to poll at least once and so call
    // keep-alive.
    EXPECT_EQ(Run(runner, Fake_Utility, "", 300, Program_Wait_Ms), ProgramEnd::Ended);
    EXPECT_GE(keep_alive_calls_, 1);
    EXPECT_TRUE(Read_Marker(marker_file_));
}

TEST_F(SpawnProgramRunnerTest, StopsWaitingAndLeavesTheProgramRunning) {
    ProcessKiller killer;
    SpawnProgramRunner runner;
    // The program would sleep Endless_Ms, but the runner waits only 200 ms, so it returns
    // Still_Running with the program alive.
    ASSERT_EQ(Run(runner, Fake_Utility, "", Endless_Ms, 200), ProgramEnd::Still_Running);
    EXPECT_EQ(reason_, "");
    EXPECT_GE(keep_alive_calls_, 1);
    // The marker may appear only after Start_Program returns, so it is waited for rather than read
    // once.
    const auto marker = Wait_For_Marker(marker_file_);
    ASSERT_TRUE(marker) << "the utility never started";
    const pid_t pid = Pid_Of(*marker);
    ASSERT_GT(pid, 0);
    killer.Watch(pid);
    const char state = Process_State(pid);
    EXPECT_NE(state, 0) << "the program is gone";
    EXPECT_NE(state, 'Z') << "the program has ended";
}

TEST_F(SpawnProgramRunnerTest, PollsEveryTenMillisecondsOnItsClockUntilTheWaitIsOver) {
    ProcessKiller killer;
    FakeClock clock;
    SpawnProgramRunner runner(clock);
    ASSERT_EQ(Run(runner, Fake_Utility, "", Endless_Ms, 200), ProgramEnd::Still_Running);
    if (const auto marker = Wait_For_Marker(marker_file_))
        killer.Watch(Pid_Of(*marker));
    int waited = 0;
    // Each pause must be Program_Poll_Ms, and the total must be the first multiple of it that
    // reaches 200: with a poll of P, that is ceil(200 / P) pauses, each with one keep-alive call.
    for (const int pause : clock.Sleeps) {
        EXPECT_EQ(pause, Program_Poll_Ms);
        waited += pause;
    }
    // Not before the wait is over, and not a poll later.
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 200 + Program_Poll_Ms);
    EXPECT_EQ(keep_alive_calls_, static_cast<int>(clock.Sleeps.size()));
}

TEST_F(SpawnProgramRunnerTest, RefusesWhatCannotBeStartedWithTheSystemsReason) {
    // The modes are set explicitly so the outcome does not depend on the process's umask: the text
    // file is not executable, and the garbage file is executable but has no format the system can
    // run.
    folder_.Write("plain.txt", "no program\n");
    ::chmod((folder_.Path() / "plain.txt").c_str(), 0644);
    folder_.Write("garbage", "neither a program nor a script\n");
    ::chmod((folder_.Path() / "garbage").c_str(), 0755);
    std::filesystem::create_directories(folder_.Path() / "folder");
    struct Case {
        const char* Name;
        std::filesystem::path Program;
        int Error;
    };
    // Each case gives the errno whose strerror text must become the reason.
    const Case cases[] = {
        {"missing file", folder_.Path() / "Ethernet_Update", ENOENT},
        {"missing folder", folder_.Path() / "nowhere" / "Ethernet_Update", ENOENT},
        {"empty path", "", ENOENT},
        {"not executable", folder_.Path() / "plain.txt", EACCES},
        {"a folder", folder_.Path() / "folder", EACCES},
        {"no program format", folder_.Path() / "garbage", ENOEXEC},
    };
    for (const Case& c : cases) {
        SpawnProgramRunner runner;
        reason_.clear();
        keep_alive_calls_ = 0;
        // keep-alive staying at 0 shows the runner does not enter its wait loop for a program that
        // never started.
        EXPECT_EQ(Run(runner, c.Program, "x", 0, Program_Wait_Ms), ProgramEnd::Not_Started) << c.Name;
        EXPECT_EQ(reason_, std::strerror(c.Error)) << c.Name;
        EXPECT_EQ(keep_alive_calls_, 0) << c.Name;
    }
    EXPECT_FALSE(std::filesystem::exists(marker_file_));
}

TEST_F(SpawnProgramRunnerTest, StartsTheProgramWithDefaultSignalHandling) {
    // A program that ignores SIGPIPE or blocks signals would pass that on through exec.
    struct sigaction ignore {};
    // SIGPIPE is ignored and SIGUSR1 blocked in the test process before the start. Both are put
    // back right after Run, before any assertion can end the test, so no later test inherits them.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t usr1;
    sigset_t previous_mask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &usr1, &previous_mask);

    SpawnProgramRunner runner;
    const ProgramEnd end = Run(runner, Fake_Utility, "", 0, Program_Wait_Ms);
    ::sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);

    EXPECT_EQ(end, ProgramEnd::Ended);
    const auto marker = Read_Marker(marker_file_);
    ASSERT_TRUE(marker);
    // The utility reports 0 for both, so the child started with default handling despite the test
    // process's settings.
    EXPECT_EQ(marker->Value("sigpipe_ignored"), "0");
    EXPECT_EQ(marker->Value("sigusr1_blocked"), "0");
}

// A program it stopped waiting for must not stay a zombie once it ends: it is reaped at the next start
// or when the runner goes.
TEST_F(SpawnProgramRunnerTest, ReapsAProgramItStoppedWaitingForOnceItEnds) {
    // Two passes, one for each way the runner may reap.
    enum class Reaper { Next_Start, Destructor };
    for (const Reaper reaper : {Reaper::Next_Start, Reaper::Destructor}) {
        const char* name = reaper == Reaper::Next_Start ? "next start" : "destructor";
        std::filesystem::remove(marker_file_);
        ProcessKiller killer;
        auto runner = std::make_unique<SpawnProgramRunner>();
        ASSERT_EQ(Run(*runner, Fake_Utility, "", Endless_Ms, 100), ProgramEnd::Still_Running) << name;
        const auto marker = Wait_For_Marker(marker_file_);
        ASSERT_TRUE(marker) << name;
        const pid_t pid = Pid_Of(*marker);
        ASSERT_GT(pid, 0) << name;
        killer.Watch(pid);
        // The test kills the program itself and waits for the zombie state, so the reaping checked
        // below is of an ended child the runner has not yet collected.
        ASSERT_EQ(::kill(pid, SIGKILL), 0) << name;
        ASSERT_TRUE(Wait_For_State(pid, 'Z')) << name << ": the killed program never became a zombie";
        killer.Watch(0); // once reaped, the number may go to another process

        if (reaper == Reaper::Next_Start) {
            std::string reason;
            // A start that fails on a missing file must still reap the earlier child.
            EXPECT_EQ(runner->Start_Program(
                          folder_.Path() / "missing", "", 0, [] {}, reason, 100),
                      ProgramEnd::Not_Started)
                << name;
        } else {
            runner.reset();
        }
        // No /proc entry and ECHILD from waitpid both show the child was collected, not merely
        // ended.
        EXPECT_EQ(Process_State(pid), 0) << name << ": the ended program was not reaped";
        errno = 0;
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << name;
        EXPECT_EQ(errno, ECHILD) << name;
    }
}

TEST_F(SpawnProgramRunnerTest, GoesWithoutWaitingForAProgramStillRunning) {
    ProcessKiller killer;
    pid_t pid = 0;
    {
        SpawnProgramRunner runner;
        ASSERT_EQ(Run(runner, Fake_Utility, "", Endless_Ms, 100), ProgramEnd::Still_Running);
        const auto marker = Wait_For_Marker(marker_file_);
        ASSERT_TRUE(marker);
        pid = Pid_Of(*marker);
        ASSERT_GT(pid, 0);
        killer.Watch(pid);
    }
    // Had the destructor waited, the program would have ended and been reaped by now.
    const char state = Process_State(pid);
    EXPECT_NE(state, 0);
    EXPECT_NE(state, 'Z');
    ::kill(pid, SIGKILL);
    // waitpid returning the pid shows the child was still uncollected after the runner went, so
    // the runner had not reaped it; the killer is then disarmed, as the pid may be reused.
    EXPECT_EQ(::waitpid(pid, nullptr, 0), pid);
    killer.Watch(0);
}

} // namespace
} // namespace ordinor

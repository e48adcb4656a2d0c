#include "SpawnProgramRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ordinor {

namespace {

// Undoes what the program's own signal set-up would otherwise pass on: blocked signals and ignored
// ones such as SIGPIPE stay blocked or ignored across exec.
class SpawnAttributes {
public:
    SpawnAttributes() {
        ready_ = ::posix_spawnattr_init(&attributes_) == 0;
        if (!ready_)
            return;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() {
        if (ready_)
            ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return ready_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    bool ready_ = false;
};

// True when `pid` is gone: it ended now, or it is no longer our child to wait for (already reaped).
bool Reaped(pid_t pid) {
    for (;;) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        if (result == pid)
            return true;
        if (result == 0)
            return false;
        if (errno != EINTR)
            return true;
    }
}

bool Is_Program_File(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::filesystem::path> Find_Program_On_Path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty or relative entry means the working folder, which may be anyone's.
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (Is_Program_File(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> SpawnProgramRunner::Windows_Program_Host() const {
    return Find_Program_On_Path("wine");
}

SpawnProgramRunner::SpawnProgramRunner() : clock_(own_clock_) {}

SpawnProgramRunner::SpawnProgramRunner(Clock& clock) : clock_(clock) {}

SpawnProgramRunner::~SpawnProgramRunner() {
    Reap_Abandoned();
}

void SpawnProgramRunner::Reap_Abandoned() {
    std::erase_if(abandoned_, Reaped);
}

ProgramEnd SpawnProgramRunner::Start_Program(const std::filesystem::path& program,
                                             const std::string& parameters, int tipo,
                                             const std::function<void()>& keep_alive, std::string& reason,
                                             int wait_ms) {
    // Windows hides the utility's window when asked; a Linux program has no window to hide.
    (void)tipo;
    reason.clear();
    Reap_Abandoned();

    // Some C libraries report a failed exec only as a child ending with status 127; checking first
    // gives the user the system's reason everywhere.
    if (::access(program.c_str(), X_OK) != 0) {
        reason = std::strerror(errno);
        return ProgramEnd::Not_Started;
    }

    std::string program_text = program.string();
    std::string argument = parameters;
    std::vector<char*> argv{program_text.data()};
    if (!argument.empty())
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const SpawnAttributes attributes;
    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, program_text.c_str(), nullptr, attributes.Get(), argv.data(), environ);
    if (error != 0) {
        reason = std::strerror(error);
        return ProgramEnd::Not_Started;
    }

    const std::int64_t start = clock_.Tick_Ms();
    for (;;) {
        if (Reaped(pid))
            return ProgramEnd::Ended;
        if (clock_.Tick_Ms() - start >= wait_ms) {
            abandoned_.push_back(pid);
            return ProgramEnd::Still_Running;
        }
        clock_.Sleep_Ms(Program_Poll_Ms);
        if (keep_alive)
            keep_alive();
    }
}

} // namespace ordinor

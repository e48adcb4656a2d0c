#pragma once
// Starting the update utility and waiting for it to end.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ordinor {

inline constexpr int Program_Wait_Ms = 150000;
inline constexpr int Program_Poll_Ms = 10;

enum class ProgramEnd {
    Ended,         // the process ended (its exit code is not looked at)
    Still_Running, // the wait gave up; the process keeps running
    Not_Started,   // missing, not executable, or refused by the system
};

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Starts `program` (with `parameters` as its one argument when not empty), shown when `tipo` is 0,
    // and waits for its end, polling every 10 ms and calling `keep_alive` between polls, for at most
    // `wait_ms`. `reason` receives the system's text when it could not be started.
    virtual ProgramEnd Start_Program(const std::filesystem::path& program, const std::string& parameters,
                                     int tipo, const std::function<void()>& keep_alive, std::string& reason,
                                     int wait_ms = Program_Wait_Ms) = 0;

    // The program that starts a Windows program file here (Wine, on Linux, when it is installed);
    // nothing where Windows programs start by themselves or nothing can start them.
    virtual std::optional<std::filesystem::path> Windows_Program_Host() const { return std::nullopt; }
};

} // namespace ordinor

#pragma once
// Starting a program with CreateProcessW and polling for its end (Windows).
#include "core/common/Clock.h"
#include "core/update/ProgramRunner.h"

namespace ordinor {

class CreateProcessRunner final : public ProgramRunner {
public:
    CreateProcessRunner();
    explicit CreateProcessRunner(Clock& clock);
    CreateProcessRunner(const CreateProcessRunner&) = delete;
    CreateProcessRunner& operator=(const CreateProcessRunner&) = delete;

    // The program is started by its full name (never searched for), with `parameters` quoted as its one
    // argument; `tipo` 0 shows its window normally, any other value hides it. `reason` is emptied unless
    // the program could not be started. A program the wait gave up on keeps running; nothing of it is
    // kept, as Windows leaves no zombie behind.
    ProgramEnd Start_Program(const std::filesystem::path& program, const std::string& parameters, int tipo,
                             const std::function<void()>& keep_alive, std::string& reason,
                             int wait_ms = Program_Wait_Ms) override;

private:
    SteadyClock own_clock_;
    Clock& clock_;
};

// The command line that hands `argument` to a program as exactly one argument, by the rules the C
// runtime and CommandLineToArgvW read it with (quotes, and backslashes before them, doubled).
std::wstring Quoted_Argument(const std::wstring& argument);

} // namespace ordinor

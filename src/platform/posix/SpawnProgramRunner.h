#pragma once
// Starting a program with posix_spawn and polling for its end (Linux). No Qt: plain POSIX calls.
#include "core/common/Clock.h"
#include "core/update/ProgramRunner.h"

#include <sys/types.h>
#include <vector>

namespace ordinor {

class SpawnProgramRunner final : public ProgramRunner {
public:
    SpawnProgramRunner();
    explicit SpawnProgramRunner(Clock& clock);
    // Reaps what has ended of the processes it stopped waiting for; never waits for the others.
    ~SpawnProgramRunner() override;
    SpawnProgramRunner(const SpawnProgramRunner&) = delete;
    SpawnProgramRunner& operator=(const SpawnProgramRunner&) = delete;

    // `reason` is emptied unless the program could not be started.
    ProgramEnd Start_Program(const std::filesystem::path& program, const std::string& parameters, int tipo,
                             const std::function<void()>& keep_alive, std::string& reason,
                             int wait_ms = Program_Wait_Ms) override;

    // Wine, found along PATH (never in the working folder), when it is installed.
    std::optional<std::filesystem::path> Windows_Program_Host() const override;

private:
    void Reap_Abandoned();

    SteadyClock own_clock_;
    Clock& clock_;
    // Processes still running when the wait gave up: reaped later so that they leave no zombies.
    std::vector<pid_t> abandoned_;
};

// The first program file called `name` in a folder of PATH; relative entries are skipped.
std::optional<std::filesystem::path> Find_Program_On_Path(const std::string& name);

} // namespace ordinor

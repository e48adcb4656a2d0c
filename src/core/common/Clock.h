#pragma once
// Time as the program's waiting loops see it: a millisecond tick and a pause. Tests hand in a fake
// whose time moves only when the code under test pauses.
#include <cstdint>

namespace ordinor {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t Tick_Ms() = 0;
    virtual void Sleep_Ms(int milliseconds) = 0;
};

class SteadyClock final : public Clock {
public:
    std::int64_t Tick_Ms() override;
    void Sleep_Ms(int milliseconds) override;
};

} // namespace ordinor

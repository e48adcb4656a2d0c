/*
 * The real clock uses steady_clock milliseconds, which never go back when the wall time is set.
 * Its pause sleeps the current thread.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace ordinor {

std::int64_t SteadyClock::Tick_Ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::Sleep_Ms(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace ordinor

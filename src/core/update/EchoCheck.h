#pragma once
// Whether a device answers at an address: ICMP echo requests, each waited for in short pauses that keep
// the windows alive, over at most five seconds.
#include "core/common/Clock.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ordinor {

// The address cannot be used, or no echo socket can be opened.
class EchoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EchoClient {
public:
    virtual ~EchoClient() = default;
    // Sends one echo request carrying `payload` to the dotted IPv4 `host` and waits up to `timeout_ms`
    // for its reply, calling `keep_alive` at least every 10 ms meanwhile. Returns the number of data
    // bytes the reply carried, 0 when none came in time. Raises EchoError.
    virtual std::size_t Echo(const std::string& host, std::string_view payload, int timeout_ms,
                             const std::function<void()>& keep_alive) = 0;
};

inline constexpr int Echo_Timeout_Ms = 400;
inline constexpr int Echo_Check_Ms = 5000;
inline constexpr int Echo_Pause_Ms = 10;

// ping_res after a check: what the last reply said.
enum PingResult : int { No_Reply_Recorded = 0, Device_Answered = 1, No_Answer = 2 };

// True when the device answered; stops after two answered requests. `ping_res` is set to 0 at the start
// and to the outcome of every reply; an EchoError ends the check with false and leaves it as it was.
bool Send_Ping(EchoClient& client, Clock& clock, const std::string& host, int& ping_res,
               const std::function<void()>& keep_alive);

} // namespace ordinor

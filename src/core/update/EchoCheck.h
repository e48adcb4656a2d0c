#pragma once
// Whether a device answers at an address: ICMP echo requests, each waited for in short pauses that keep
// the windows alive, over at most five seconds.
#include "core/common/Clock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ordinor {

enum class EchoFailure {
    Unusable_Address, // the address text is no IPv4 address, or the request cannot carry the data
    No_Socket,        // the system gives the program no echo socket
    Send_Failed,      // the system refused to send the request (no route, network down, not permitted)
};

// A check that cannot be made. Reason() is the system's own word on it, shown to the user so that a
// permission problem does not look like a wrong address; empty when the address is at fault.
class EchoError : public std::runtime_error {
public:
    explicit EchoError(const std::string& what, EchoFailure kind = EchoFailure::Unusable_Address,
                       std::string reason = {})
        : std::runtime_error(what), kind_(kind), reason_(std::move(reason)) {}
    EchoFailure Kind() const { return kind_; }
    const std::string& Reason() const { return reason_; }

private:
    EchoFailure kind_;
    std::string reason_;
};

// The address to ask, as a 32-bit number in host order: core's reading, not inet_aton, so every number is
// decimal ("010" is 10, never octal 8) and no name is ever looked up. EchoError when it is none.
std::uint32_t Echo_Address(const std::string& host);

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
// and to the outcome of every reply; an EchoError ends the check at once with false, leaves `ping_res`
// as it was and is handed out through `failure` when given.
bool Send_Ping(EchoClient& client, Clock& clock, const std::string& host, int& ping_res,
               const std::function<void()>& keep_alive, std::optional<EchoError>* failure = nullptr);

} // namespace ordinor

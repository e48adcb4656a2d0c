#pragma once
// Echo requests through the system's ICMP helper (IcmpSendEcho2 in iphlpapi): no privilege needed.
#include "core/update/EchoCheck.h"

#include <memory>
#include <vector>

namespace ordinor {

class IcmpSendEchoClient final : public EchoClient {
public:
    IcmpSendEchoClient();
    ~IcmpSendEchoClient() override;
    IcmpSendEchoClient(const IcmpSendEchoClient&) = delete;
    IcmpSendEchoClient& operator=(const IcmpSendEchoClient&) = delete;

    // Raises EchoError: Unusable_Address when `host` is no dotted decimal IPv4 address (checked before
    // anything is opened) or the data is too long, No_Socket when the system's ICMP helper cannot be
    // opened, Send_Failed when it refuses the request; the last two carry the system's reason. A
    // destination the system reports unreachable counts as no reply.
    std::size_t Echo(const std::string& host, std::string_view payload, int timeout_ms,
                     const std::function<void()>& keep_alive) override;

    struct Request;

private:
    void* icmp_ = nullptr; // the helper's handle, opened at the first request
    // Requests the wait gave up on: the system still writes into their buffers until their time-out.
    std::vector<std::unique_ptr<Request>> abandoned_;
};

} // namespace ordinor

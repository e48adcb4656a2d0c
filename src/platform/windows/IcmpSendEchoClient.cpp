#include "IcmpSendEchoClient.h"

#include "core/common/windows/WinText.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which it builds on.
#include <iphlpapi.h>
// After iphlpapi.h, which declares the addresses and options it uses.
#include <icmpapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace ordinor {

namespace {

// The ICMP helper takes the data length as a 16-bit count and documents 65500 as its upper bound.
constexpr std::size_t Max_Payload_Bytes = 65500;
constexpr int Slice_Ms = 10;
// The helper ends every request by its own time-out; this is only a bound in case it does not.
constexpr int Grace_Ms = 2000;

IPAddr Parse_Address(const std::string& host) {
    return htonl(Echo_Address(host));
}

} // namespace

// One request's event and buffers, which must stay in place until the helper has signalled the event.
struct IcmpSendEchoClient::Request {
    Request(std::string_view payload)
        : Data(payload.begin(), payload.end()),
          // Room for one reply with all its data, an ICMP error's 8 bytes and the I/O status block (two
          // pointer-sized words), with some to spare.
          Reply(sizeof(ICMP_ECHO_REPLY) + payload.size() + 8 + 2 * sizeof(void*) + 64) {
        Event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~Request() {
        if (Event != nullptr)
            ::CloseHandle(Event);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    bool Done() const { return ::WaitForSingleObject(Event, 0) == WAIT_OBJECT_0; }

    HANDLE Event = nullptr;
    std::vector<unsigned char> Data;
    std::vector<unsigned char> Reply;
};

IcmpSendEchoClient::IcmpSendEchoClient() = default;

IcmpSendEchoClient::~IcmpSendEchoClient() {
    if (icmp_ != nullptr)
        ::IcmpCloseHandle(icmp_);
    // A request the helper never finished keeps its buffers: freeing them could let it write into
    // memory that is used again.
    for (auto& request : abandoned_)
        if (!request->Done())
            (void)request.release();
}

std::size_t IcmpSendEchoClient::Echo(const std::string& host, std::string_view payload, int timeout_ms,
                                     const std::function<void()>& keep_alive) {
    const IPAddr target = Parse_Address(host);
    if (payload.size() > Max_Payload_Bytes)
        throw EchoError("The echo data for " + host + " is too long: " + std::to_string(payload.size()) +
                        " bytes");
    std::erase_if(abandoned_, [](const std::unique_ptr<Request>& request) { return request->Done(); });
    if (icmp_ == nullptr) {
        const HANDLE handle = ::IcmpCreateFile();
        if (handle == INVALID_HANDLE_VALUE) {
            const std::string reason = System_Message(::GetLastError());
            throw EchoError("The system's ICMP echo helper cannot be opened: " + reason,
                            EchoFailure::No_Socket, reason);
        }
        icmp_ = handle;
    }

    auto request = std::make_unique<Request>(payload);
    if (request->Event == nullptr) {
        const std::string reason = System_Message(::GetLastError());
        throw EchoError("The echo request to " + host + " cannot be sent: " + reason,
                        EchoFailure::Send_Failed, reason);
    }
    const DWORD wait_ms = static_cast<DWORD>(std::max(timeout_ms, 1));
    const DWORD sent =
        ::IcmpSendEcho2(icmp_, request->Event, nullptr, nullptr, target, request->Data.data(),
                        static_cast<WORD>(request->Data.size()), nullptr, request->Reply.data(),
                        static_cast<DWORD>(request->Reply.size()), wait_ms);
    if (sent == 0) {
        const DWORD error = ::GetLastError();
        // The helper's own status codes (IP_...) say the device cannot be reached now: no reply.
        if (error >= IP_STATUS_BASE && error <= MAX_IP_STATUS)
            return 0;
        if (error != ERROR_IO_PENDING) {
            const std::string reason = System_Message(error);
            throw EchoError("The echo request to " + host + " cannot be sent: " + reason,
                            EchoFailure::Send_Failed, reason);
        }

        using namespace std::chrono;
        const auto give_up = steady_clock::now() + milliseconds(wait_ms + Grace_Ms);
        for (;;) {
            const DWORD state = ::WaitForSingleObject(request->Event, Slice_Ms);
            // Also when the reply was already there: every request gives the windows one turn.
            if (keep_alive)
                keep_alive();
            if (state == WAIT_OBJECT_0)
                break;
            if (steady_clock::now() >= give_up) {
                abandoned_.push_back(std::move(request));
                return 0;
            }
        }
    } else if (keep_alive) {
        keep_alive();
    }

    const DWORD replies =
        ::IcmpParseReplies(request->Reply.data(), static_cast<DWORD>(request->Reply.size()));
    if (replies == 0)
        return 0;
    const auto* reply = reinterpret_cast<const ICMP_ECHO_REPLY*>(request->Reply.data());
    if (reply->Status != IP_SUCCESS || reply->Address != target)
        return 0;
    return reply->DataSize;
}

} // namespace ordinor

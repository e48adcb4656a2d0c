#pragma once
// Echo requests over the system's ICMP sockets (Linux). No Qt: plain POSIX calls.
#include "core/update/EchoCheck.h"

#include <cstdint>

namespace ordinor {

// Which socket kinds may be tried, in this order. The default tries the unprivileged datagram socket
// first so that a normal user needs no extra rights where net.ipv4.ping_group_range admits their group.
enum class EchoSocketChoice { Datagram_Then_Raw, Datagram_Only, Raw_Only };

enum class EchoSocketKind { None, Datagram, Raw };

class IcmpEchoClient final : public EchoClient {
public:
    explicit IcmpEchoClient(EchoSocketChoice choice = EchoSocketChoice::Datagram_Then_Raw);
    ~IcmpEchoClient() override;
    IcmpEchoClient(const IcmpEchoClient&) = delete;
    IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

    // Raises EchoError when `host` is no dotted decimal IPv4 address (checked before any socket is
    // opened), when no echo socket can be opened, or when the system refuses the address.
    std::size_t Echo(const std::string& host, std::string_view payload, int timeout_ms,
                     const std::function<void()>& keep_alive) override;

    // The kind of the socket kept open, None until the first request opened one.
    EchoSocketKind Socket_Kind() const { return kind_; }

private:
    void Open_Socket();

    EchoSocketChoice choice_;
    EchoSocketKind kind_ = EchoSocketKind::None;
    int socket_ = -1;
};

} // namespace ordinor

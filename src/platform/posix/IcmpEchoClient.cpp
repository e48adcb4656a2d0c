#include "IcmpEchoClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ordinor {

namespace {

constexpr std::size_t Icmp_Header_Bytes = 8;
constexpr std::uint8_t Echo_Reply_Type = 0;
constexpr std::uint8_t Echo_Request_Type = 8;
constexpr std::size_t Ip_Header_Min_Bytes = 20;
// What one IPv4 packet can carry after a minimal IP header and the ICMP header.
constexpr std::size_t Max_Payload_Bytes = 65535 - Ip_Header_Min_Bytes - Icmp_Header_Bytes;
constexpr int Slice_Ms = 10;

// Shared by every client of the process: raw sockets all carry the identifier getpid(), so two clients
// must not hand out the same sequence numbers.
std::atomic<std::uint16_t> next_sequence{1};

std::string System_Text(int error) {
    return std::strerror(error);
}

// The Internet checksum over 16-bit words in network order; a last odd byte counts as the high byte.
std::uint16_t Internet_Checksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (; size > 1; data += 2, size -= 2)
        sum += (std::uint32_t(data[0]) << 8) | data[1];
    if (size == 1)
        sum += std::uint32_t(data[0]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

void Put_16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t Get_16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

in_addr Parse_Address(const std::string& host) {
    in_addr address{};
    address.s_addr = htonl(Echo_Address(host));
    return address;
}

// A full send queue is a passing state: the request is as good as lost, like one that gets no reply.
// Every other send error (no route, network down, a firewall's refusal) is the system's answer and ends
// the check with its reason.
bool Means_No_Reply(int error) {
    return error == EAGAIN || error == ENOBUFS; // EWOULDBLOCK is EAGAIN here
}

std::vector<std::uint8_t> Echo_Request(std::uint16_t identifier, std::uint16_t sequence,
                                       std::string_view payload) {
    std::vector<std::uint8_t> packet(Icmp_Header_Bytes + payload.size());
    packet[0] = Echo_Request_Type;
    packet[1] = 0;
    Put_16(&packet[4], identifier);
    Put_16(&packet[6], sequence);
    std::copy(payload.begin(), payload.end(), packet.begin() + Icmp_Header_Bytes);
    Put_16(&packet[2], Internet_Checksum(packet.data(), packet.size()));
    return packet;
}

struct Expected {
    in_addr From;
    std::optional<std::uint16_t> Identifier; // unknown when the system does not tell it
    std::uint16_t Sequence;
    bool Ip_Header; // raw sockets receive the IP header in front of the ICMP message
};

// The reply's data bytes when `packet` answers our request; nothing for any other traffic a raw socket
// sees (other hosts' echoes, errors, our own request looped back).
std::optional<std::size_t> Reply_Data_Bytes(const std::uint8_t* packet, std::size_t size, const in_addr& from,
                                            const Expected& expected) {
    if (from.s_addr != expected.From.s_addr)
        return std::nullopt;
    if (expected.Ip_Header) {
        if (size < Ip_Header_Min_Bytes || (packet[0] >> 4) != 4)
            return std::nullopt;
        const std::size_t header = std::size_t(packet[0] & 0x0F) * 4;
        if (header < Ip_Header_Min_Bytes || size < header)
            return std::nullopt;
        packet += header;
        size -= header;
    }
    if (size < Icmp_Header_Bytes || packet[0] != Echo_Reply_Type || packet[1] != 0)
        return std::nullopt;
    if (expected.Identifier && Get_16(packet + 4) != *expected.Identifier)
        return std::nullopt;
    if (Get_16(packet + 6) != expected.Sequence)
        return std::nullopt;
    return size - Icmp_Header_Bytes;
}

} // namespace

IcmpEchoClient::IcmpEchoClient(EchoSocketChoice choice) : choice_(choice) {}

IcmpEchoClient::~IcmpEchoClient() {
    if (socket_ >= 0)
        ::close(socket_);
}

void IcmpEchoClient::Open_Socket() {
    std::string reasons;
    const auto attempt = [&](int type, EchoSocketKind kind, const char* name) {
        const int handle = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (handle >= 0) {
            socket_ = handle;
            kind_ = kind;
            return true;
        }
        reasons += (reasons.empty() ? "" : "; ") + std::string(name) + " socket: " + System_Text(errno);
        return false;
    };
    // The datagram socket needs no privilege, only a group in net.ipv4.ping_group_range; the raw socket
    // needs CAP_NET_RAW.
    if (choice_ != EchoSocketChoice::Raw_Only && attempt(SOCK_DGRAM, EchoSocketKind::Datagram, "datagram"))
        return;
    if (choice_ != EchoSocketChoice::Datagram_Only && attempt(SOCK_RAW, EchoSocketKind::Raw, "raw"))
        return;
    throw EchoError(
        "No ICMP echo socket can be opened (" + reasons +
            "). Admit the user's group in net.ipv4.ping_group_range or give the program CAP_NET_RAW.",
        EchoFailure::No_Socket, reasons);
}

std::size_t IcmpEchoClient::Echo(const std::string& host, std::string_view payload, int timeout_ms,
                                 const std::function<void()>& keep_alive) {
    const in_addr target = Parse_Address(host);
    if (payload.size() > Max_Payload_Bytes)
        throw EchoError("The echo data for " + host + " is too long: " + std::to_string(payload.size()) +
                        " bytes");
    if (socket_ < 0)
        Open_Socket();

    const bool raw = kind_ == EchoSocketKind::Raw;
    // Taken at every request, not once: a forked child has a new process id.
    const auto own_identifier = static_cast<std::uint16_t>(::getpid() & 0xFFFF);
    const std::uint16_t sequence = next_sequence.fetch_add(1);
    // A datagram socket puts its own identifier into the request; 0 is only a placeholder.
    const std::vector<std::uint8_t> request = Echo_Request(raw ? own_identifier : 0, sequence, payload);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    ssize_t sent;
    do
        sent = ::sendto(socket_, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                        sizeof to);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        const int error = errno;
        if (Means_No_Reply(error))
            return 0;
        throw EchoError("The echo request to " + host + " cannot be sent: " + System_Text(error),
                        EchoFailure::Send_Failed, System_Text(error));
    }

    Expected expected{target, std::nullopt, sequence, raw};
    if (raw) {
        expected.Identifier = own_identifier;
    } else {
        // The kernel only passes this socket replies carrying its identifier; checked again all the same.
        sockaddr_in local{};
        socklen_t local_size = sizeof local;
        if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &local_size) == 0 &&
            local.sin_port != 0)
            expected.Identifier = ntohs(local.sin_port);
    }

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(timeout_ms, 0));
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        pollfd waiting{socket_, POLLIN, 0};
        ::poll(&waiting, 1, static_cast<int>(std::clamp<decltype(left)>(left, 0, Slice_Ms)));
        // Also when the reply was already there: every request gives the windows one turn.
        if (keep_alive)
            keep_alive();
        for (;;) {
            sockaddr_in from{};
            socklen_t from_size = sizeof from;
            const ssize_t got = ::recvfrom(socket_, buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &from_size);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                // Nothing more queued, or an ICMP error reported on the socket: neither is our reply.
                break;
            }
            if (const auto bytes = Reply_Data_Bytes(buffer.data(), std::size_t(got), from.sin_addr, expected))
                return *bytes;
        }
        if (steady_clock::now() >= deadline)
            return 0;
    }
}

} // namespace ordinor

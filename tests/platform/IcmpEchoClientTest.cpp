/*
 * Tests IcmpEchoClient on the host's loopback, for round trips, socket reuse and payload lengths.
 * It also checks hosts and payloads that must be refused before any socket opens. Cases that need
 * their own network settings run in a forked child inside its own network namespace. Echo_Report
 * turns one Echo call there into "key=value" words, and Report_Values parses them back in the
 * parent. Forged_Device_Report adds a raw socket that answers the client's request with chosen
 * replies. Where the system forbids sockets or namespaces, a test is skipped rather than failed.
 */
#include "platform/posix/IcmpEchoClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ordinor {
namespace {

// The text an EchoError carries when no socket kind opens; tests search for it to tell that
// refusal from every other fault.
const std::string Socket_Refused = "No ICMP echo socket can be opened";
constexpr int Answer_Limit_Ms = 5000; // only reached when loopback does not answer
// Short so that silent cases end quickly; the silent cases also check that at least this long
// passed.
constexpr int Silent_Timeout_Ms = 300;

// The sockets this process holds, as /proc/self/fd names them ("socket:[inode]").
std::set<std::string> Open_Sockets() {
    std::set<std::string> sockets;
    // Each entry is a link; a socket reads "socket:[inode]", so the set changes only when a socket
    // is opened or closed.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code form skips entries that cannot be read instead of throwing.
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with("socket:"))
            sockets.insert(target);
    }
    return sockets;
}

// Gives an empty string when the file cannot be read, so callers comparing with "1" treat that as
// not set.
std::string First_Line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Opens without O_CREAT, so only existing files such as /proc entries can be written. Returns
// false, with strerror text in why, on a failed open or a short write.
bool Write_Text(const std::string& file, const std::string& text, std::string& why) {
    const int handle = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (handle < 0) {
        why = std::strerror(errno);
        return false;
    }
    // Everything must go in one write; a partial write counts as failure.
    const bool written = ::write(handle, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written)
        why = std::strerror(errno);
    ::close(handle);
    return written;
}

// The payload of `size` bytes: every byte value, so the checksum sees odd and high bytes.
std::string Payload_Of(std::size_t size) {
    std::string payload(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        payload[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return payload;
}

// Thrown in the child where the system does not permit a step; the test is then skipped.
struct NotPermitted {
    std::string Why;
};

// Writes a sysctl under /proc/sys/net, e.g. "ipv4/icmp_echo_ignore_all". A failure throws
// NotPermitted, which In_Own_Network reports as "SKIP ...".
void Set_Network(const std::string& setting, const std::string& value) {
    std::string why;
    if (!Write_Text("/proc/sys/net/" + setting, value, why))
        throw NotPermitted{"writing " + value + " to net." + setting +
                           " in the new network namespace is not "
                           "permitted: " +
                           why};
}

// Gives the calling process a network namespace of its own, holding only `lo`, brought up.
void Enter_Own_Network() {
    // Read before unshare: in a new user namespace the ids read as unmapped until uid_map and
    // gid_map are written.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNET) != 0) {
        // Kept because the second unshare overwrites errno.
        const int direct = errno;
        // Without CAP_SYS_ADMIN, a user may still own a network namespace inside a user namespace.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            throw NotPermitted{
                "no network namespace may be created here: " + std::string(std::strerror(direct)) +
                " (inside a new user namespace: " + std::strerror(errno) + ")"};
        std::string why;
        // gid_map may not be written by an unprivileged process until setgroups is denied. Its own
        // result is not checked; a failure shows up at the gid_map write.
        Write_Text("/proc/self/setgroups", "deny", why);
        // Maps id 0 inside the namespace to the caller's own ids, one each. This gives the
        // namespace's root the rights to raise lo and write the sysctls.
        if (!Write_Text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1", why) ||
            !Write_Text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1", why))
            throw NotPermitted{"the new user namespace cannot map this user: " + why};
    }
    // A plain datagram socket serves only as a handle for the interface ioctls.
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads lo's flags, adds IFF_UP and writes them back; lo starts down in a new namespace. The
    // comma operator sets the flag before the second ioctl, and && skips every later step once one
    // fails.
    const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &request) == 0);
    // Taken before close, which could change errno.
    const int error = errno;
    if (control >= 0)
        ::close(control);
    if (!up)
        throw NotPermitted{"lo cannot be brought up in the new network namespace: " +
                           std::string(std::strerror(error))};
}

// Runs `body` in a forked child inside a network namespace of its own, so that nothing it sends can
// leave this machine, and returns the text it produced; "SKIP " and the reason where not permitted.
std::string In_Own_Network(const std::function<std::string()>& body) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0)
        return "SKIP no pipe: " + std::string(std::strerror(errno));
    // The child runs a copy of this process, so body and its captures act on copies.
    const pid_t child = ::fork();
    if (child < 0)
        return "SKIP no child process: " + std::string(std::strerror(errno));
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string text;
        try {
            // Only the child enters the namespace; the test process keeps its own network.
            Enter_Own_Network();
            text = body();
        } catch (const NotPermitted& refusal) {
            text = "SKIP " + refusal.Why;
        } catch (const std::exception& error) {
            text = std::string("exception ") + error.what();
        }
        // Writes in a loop because a pipe write may take fewer bytes than given; it stops on an
        // error.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t written = ::write(pipe_ends[1], text.data() + at, text.size() - at);
            if (written <= 0)
                break;
            at += static_cast<std::size_t>(written);
        }
        ::_exit(0); // not back into the test runner
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file. That arrives when the child exits, because the parent closed its
    // own copy of the write end above.
    for (ssize_t got; (got = ::read(pipe_ends[0], buffer, sizeof buffer)) != 0;) {
        // A read cut short by a signal is retried; any other error ends reading with what arrived
        // so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    // Retried on EINTR so the child is always reaped.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A crash or failed exit is appended, so the report no longer matches expected values and the
    // case fails. A "SKIP " report still starts with "SKIP ".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += " (the child process failed, status " + std::to_string(status) + ")";
    return text;
}

// The word for the report's kind=; None gives "none".
const char* Kind_Name(EchoSocketKind kind) {
    switch (kind) {
    case EchoSocketKind::Datagram:
        return "datagram";
    case EchoSocketKind::Raw:
        return "raw";
    case EchoSocketKind::None:
        break;
    }
    return "none";
}

// What one echo in the child came to, as "key=value" words; an EchoError as "error=<text>".
std::string Echo_Report(IcmpEchoClient& client, const std::string& host, const std::string& payload,
                        int timeout_ms) {
    // Counts keep-alive calls and measures the call on the steady clock, giving e.g. "bytes=9
    // keep_alive=3 elapsed_ms=0 kind=raw".
    int keep_alive_calls = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        const std::size_t bytes = client.Echo(host, payload, timeout_ms, [&] { ++keep_alive_calls; });
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return "bytes=" + std::to_string(bytes) + " keep_alive=" + std::to_string(keep_alive_calls) +
               " elapsed_ms=" + std::to_string(elapsed.count()) + " kind=" + Kind_Name(client.Socket_Kind());
    } catch (const EchoError& error) {
        // Error text holds spaces, so Report_Values takes everything after "error=" whole.
        return std::string("error=") + error.what() + " | reason: " + error.Reason();
    }
}

// An "error=" report becomes one "error" key holding the rest. Any other report is split at blanks
// into key=value words, and words without '=' are dropped. Callers use operator[], so a missing
// key reads as empty.
std::map<std::string, std::string> Report_Values(const std::string& report) {
    std::map<std::string, std::string> values;
    if (report.starts_with("error=")) {
        values["error"] = report.substr(6);
        return values;
    }
    std::istringstream words(report);
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos)
            values[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return values;
}

TEST(IcmpEchoClient, LoopbackAnswersEveryRequestOnTheSameSocket) {
    // With echo requests ignored system-wide, loopback can never answer, so nothing here could
    // pass.
    if (First_Line("/proc/sys/net/ipv4/icmp_echo_ignore_all") == "1")
        GTEST_SKIP() << "This system ignores echo requests (net.ipv4.icmp_echo_ignore_all = 1), so loopback "
                        "cannot answer";
    IcmpEchoClient client;
    const std::set<std::string> before = Open_Sockets();
    int keep_alive_calls = 0;
    const auto keep_alive = [&] { ++keep_alive_calls; };
    std::size_t bytes = 0;
    try {
        bytes = client.Echo("127.0.0.1", "127.0.0.1", Answer_Limit_Ms, keep_alive);
    } catch (const EchoError& error) {
        const std::string text = error.what();
        // Only the socket refusal leads to a skip; any other EchoError fails the test.
        ASSERT_NE(text.find(Socket_Refused), std::string::npos)
            << "no other fault is expected here: " << text;
        GTEST_SKIP()
            << "Neither an ICMP datagram nor a raw socket may be opened here (net.ipv4.ping_group_range "
               "excludes this user's groups and CAP_NET_RAW is missing): "
            << text;
    }
    EXPECT_EQ(bytes, 9u);
    EXPECT_GE(keep_alive_calls, 1);
    EXPECT_NE(client.Socket_Kind(), EchoSocketKind::None);

    // set_difference needs sorted input, which std::set gives; the result is the sockets new since
    // before the first echo.
    const std::set<std::string> after_first = Open_Sockets();
    std::vector<std::string> opened;
    std::set_difference(after_first.begin(), after_first.end(), before.begin(), before.end(),
                        std::back_inserter(opened));
    EXPECT_EQ(opened.size(), 1u) << "the first request opens one socket";

    keep_alive_calls = 0;
    // "the second request" is 18 bytes.
    EXPECT_EQ(client.Echo("127.0.0.1", "the second request", Answer_Limit_Ms, keep_alive), 18u);
    EXPECT_GE(keep_alive_calls, 1);
    // An unchanged set shows that the second echo used the socket the first one opened.
    EXPECT_EQ(Open_Sockets(), after_first) << "the second request reuses the socket";
}

TEST(IcmpEchoClient, ReplyCarriesEveryPayloadLength) {
    if (First_Line("/proc/sys/net/ipv4/icmp_echo_ignore_all") == "1")
        GTEST_SKIP() << "This system ignores echo requests (net.ipv4.icmp_echo_ignore_all = 1)";
    IcmpEchoClient client;
    // The largest fills a whole IPv4 packet; odd lengths put a lone byte into the checksum.
    for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(15), std::size_t(56),
                                   std::size_t(1473), std::size_t(9001), std::size_t(65507)}) {
        try {
            EXPECT_EQ(client.Echo("127.0.0.1", Payload_Of(size), Answer_Limit_Ms, [] {}), size);
        } catch (const EchoError& error) {
            const std::string text = error.what();
            ASSERT_NE(text.find(Socket_Refused), std::string::npos) << size << " bytes: " << text;
            GTEST_SKIP() << "No ICMP echo socket may be opened here: " << text;
        }
    }
}

TEST(IcmpEchoClient, RefusesWhatIsNoDottedDecimalAddressBeforeOpeningASocket) {
    // Short, long, out-of-range, hexadecimal, named, IPv6 and blank-laden forms, all of which must
    // be refused.
    const char* const hosts[] = {
        "10.0.0",     "1.2.3.300", "a.b.c.d",   "",       "   ",       "1.2.3.4.5", "1.2.3.-4",
        "0x7f.0.0.1", "1.2.3.4 5", "localhost", "1..2.3", "256.0.0.1", "1.2.3.",    "::1",
    };
    for (const char* host : hosts) {
        IcmpEchoClient client;
        const std::set<std::string> before = Open_Sockets();
        int keep_alive_calls = 0;
        try {
            client.Echo(host, host, Silent_Timeout_Ms, [&] { ++keep_alive_calls; });
            ADD_FAILURE() << '"' << host << "\" was accepted";
        } catch (const EchoError& error) {
            // The message must quote the rejected host in double quotes.
            EXPECT_NE(std::string(error.what()).find('"' + std::string(host) + '"'), std::string::npos)
                << "the message names the address: " << error.what();
        }
        // Refused before a socket kind is chosen: no socket kind, no new socket, no keep-alive
        // call.
        EXPECT_EQ(client.Socket_Kind(), EchoSocketKind::None) << host;
        EXPECT_EQ(Open_Sockets(), before) << host << ": nothing may be sent";
        EXPECT_EQ(keep_alive_calls, 0) << host;
    }
}

TEST(IcmpEchoClient, RefusesDataTooLongForOnePacket) {
    IcmpEchoClient client;
    // 65508 is one byte more than the 65507 that fit in one packet.
    EXPECT_THROW(client.Echo("127.0.0.1", Payload_Of(65508), Silent_Timeout_Ms, [] {}), EchoError);
    EXPECT_EQ(client.Socket_Kind(), EchoSocketKind::None);
}

// Each case runs in a network namespace of its own: the device that does not answer is loopback told
// to ignore echo requests, and an address without a route goes nowhere.
TEST(IcmpEchoClient, AnswersSilenceAndRefusalsInANetworkOfItsOwn) {
    // Bytes is text so it compares directly with the report; "0" means no answer before the
    // time-out, which is not an error.
    struct Case {
        const char* Name;
        EchoSocketChoice Choice;
        bool Datagram_Admitted; // net.ipv4.ping_group_range admits our group
        bool Silent;            // net.ipv4.icmp_echo_ignore_all
        std::string Host;
        std::string Payload;
        int Timeout_Ms;
        std::string Bytes; // expected reply data bytes, empty when an EchoError is expected
        std::string Kind_Or_Error;
    };
    const std::string address = "127.0.0.1";
    const Case cases[] = {
        {"raw, answering", EchoSocketChoice::Raw_Only, false, false, address, address, Answer_Limit_Ms, "9",
         "raw"},
        {"raw, silent", EchoSocketChoice::Raw_Only, false, true, address, address, Silent_Timeout_Ms, "0",
         "raw"},
        {"datagram, answering", EchoSocketChoice::Datagram_Only, true, false, address, address,
         Answer_Limit_Ms, "9", "datagram"},
        {"datagram, silent", EchoSocketChoice::Datagram_Only, true, true, address, address, Silent_Timeout_Ms,
         "0", "datagram"},
        {"datagram, long odd payload", EchoSocketChoice::Datagram_Only, true, false, address,
         Payload_Of(1473), Answer_Limit_Ms, "1473", "datagram"},
        {"raw, another loopback address", EchoSocketChoice::Raw_Only, false, false, "127.0.0.2", "127.0.0.2",
         Answer_Limit_Ms, "9", "raw"},
        // Read as octal, 0127 would be 87, which has no route here.
        {"datagram first, decimal numbers with leading zeros and blanks", EchoSocketChoice::Datagram_Then_Raw,
         true, false, " 0127 . 000 . 0 . 001 ", address, Answer_Limit_Ms, "9", "datagram"},
        {"raw after the datagram socket is refused", EchoSocketChoice::Datagram_Then_Raw, false, false,
         address, address, Answer_Limit_Ms, "9", "raw"},
        {"datagram refused", EchoSocketChoice::Datagram_Only, false, false, address, address, Answer_Limit_Ms,
         "", Socket_Refused + " (datagram socket: " + std::strerror(EACCES) + ")"},
        // A send the system refuses ends the check with its reason, not as a device that stays silent.
        {"raw, no route", EchoSocketChoice::Raw_Only, false, false, "10.1.2.3", address, Silent_Timeout_Ms,
         "",
         std::string("cannot be sent: ") + std::strerror(ENETUNREACH) +
             " | reason: " + std::strerror(ENETUNREACH)},
        {"datagram, no route", EchoSocketChoice::Datagram_Only, true, false, "10.1.2.3", address,
         Silent_Timeout_Ms, "", std::string("cannot be sent: ") + std::strerror(ENETUNREACH)},
        {"raw, broadcast address", EchoSocketChoice::Raw_Only, false, false, "127.255.255.255", address,
         Silent_Timeout_Ms, "", std::string("cannot be sent: ") + std::strerror(EACCES)},
    };
    // Each case gets a fresh child and namespace, so no sysctl value carries over to the next
    // case.
    for (const Case& c : cases) {
        const std::string report = In_Own_Network([&] {
            const std::string group = std::to_string(::getgid());
            // A new namespace admits no group ("1 0"); inside a user namespace that value cannot even be
            // written, as group 1 has no mapping there.
            if (c.Datagram_Admitted)
                Set_Network("ipv4/ping_group_range", group + " " + group);
            // "1" makes loopback ignore echo requests, giving a device that stays silent.
            Set_Network("ipv4/icmp_echo_ignore_all", c.Silent ? "1" : "0");
            IcmpEchoClient client(c.Choice);
            return Echo_Report(client, c.Host, c.Payload, c.Timeout_Ms);
        });
        // The first skipped case stops the whole test.
        if (report.starts_with("SKIP "))
            GTEST_SKIP() << "A network namespace of its own is needed: " << report.substr(5);
        std::map<std::string, std::string> values = Report_Values(report);
        if (c.Bytes.empty()) {
            // Matched as a substring. For "raw, no route" the expected text also spans the " |
            // reason: " part Echo_Report appends.
            EXPECT_NE(values["error"].find(c.Kind_Or_Error), std::string::npos) << c.Name << ": " << report;
            continue;
        }
        EXPECT_EQ(values["bytes"], c.Bytes) << c.Name << ": " << report;
        EXPECT_EQ(values["kind"], c.Kind_Or_Error) << c.Name << ": " << report;
        // A request the system refuses to send at once is not waited for.
        if (c.Silent || c.Bytes != "0") {
            // Any case that waited for an answer must have called keep-alive at least once.
            EXPECT_NE(values["keep_alive"], "0") << c.Name << ": " << report;
        }
        if (c.Silent) {
            // The "0" prefix lets stoi read a missing value as 0 instead of throwing; "312"
            // becomes "0312", i.e. 312.
            EXPECT_GE(std::stoi("0" + values["elapsed_ms"]), c.Timeout_Ms)
                << c.Name << ": a silent device is waited for the whole time-out; " << report;
        }
    }
}

// Replies a forged device sends back; all but the last kind must be ignored.
enum class Forged {
    // A correct echo reply whose sequence number is one higher than the request's.
    Wrong_Sequence,
    // A correct reply whose identifier is one higher.
    Wrong_Identifier,
    Wrong_Source,
    // Carries the right numbers but is an echo request (type 8), not a reply.
    Request_Type,
    // Type 3, destination unreachable, with the request's numbers.
    Unreachable_Type,
    // A correct reply whose data is "abc" instead of the payload; bytes=3 in a report shows that
    // this one was taken.
    Short_Good
};

// Sums 16-bit big-endian words, pads an odd last byte with a zero low byte, folds carries back in
// and complements. For the two bytes 0x08 0x00 the result is 0xF7FF.
std::uint16_t Test_Checksum(const std::string& bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const std::uint32_t high = static_cast<std::uint8_t>(bytes[i]);
        const std::uint32_t low = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
        sum += (high << 8) | low;
    }
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::string Icmp_Message(int type, std::uint16_t identifier, std::uint16_t sequence,
                         const std::string& data) {
    // Code and checksum bytes stay zero while the sum is taken over the whole message.
    std::string message(8, '\0');
    message[0] = static_cast<char>(type);
    message[4] = static_cast<char>(identifier >> 8);
    message[5] = static_cast<char>(identifier & 0xFF);
    message[6] = static_cast<char>(sequence >> 8);
    message[7] = static_cast<char>(sequence & 0xFF);
    message += data;
    const std::uint16_t checksum = Test_Checksum(message);
    message[2] = static_cast<char>(checksum >> 8);
    message[3] = static_cast<char>(checksum & 0xFF);
    return message;
}

int Raw_Icmp_Socket(const char* source) {
    const int handle = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (handle < 0)
        throw NotPermitted{"the forged device needs a raw ICMP socket: " + std::string(std::strerror(errno))};
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        throw NotPermitted{std::string("the forged device cannot send from ") + source + ": " +
                           std::strerror(errno)};
    return handle;
}

// Inside the namespace, with loopback itself silent: a device that waits for the request carrying
// `payload` and answers it with `replies`, while the client waits for its answer.
std::string Forged_Device_Report(EchoSocketChoice choice, const std::vector<Forged>& replies,
                                 int timeout_ms) {
    // The payload picks out the client's request among all the ICMP traffic the raw socket sees.
    const std::string payload = "forged-device";
    const int device = Raw_Icmp_Socket("127.0.0.1");
    const int elsewhere = Raw_Icmp_Socket("127.0.0.9");
    // Runs beside the Echo call below, answering the request that call sends.
    std::thread answering([&] {
        // Its own limit ends the thread even if no request arrives, so join always returns.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(Answer_Limit_Ms);
        char buffer[65536];
        while (std::chrono::steady_clock::now() < limit) {
            pollfd waiting{device, POLLIN, 0};
            // A 10 ms wait keeps the limit checked.
            if (::poll(&waiting, 1, 10) <= 0)
                continue;
            const ssize_t got = ::recv(device, buffer, sizeof buffer, 0);
            // A raw socket receives the IPv4 header too, at least 20 bytes, so shorter reads are
            // skipped.
            if (got < 20)
                continue;
            // The header length is the low nibble counted in 4-byte words: 0x45 gives 20.
            const std::size_t header = std::size_t(buffer[0] & 0x0F) * 4;
            const std::string icmp(buffer + header, buffer + got);
            // Only an echo request (type 8) with exactly the payload counts as the client's.
            if (icmp.size() < 8 || icmp[0] != 8 || icmp.substr(8) != payload)
                continue;
            const auto identifier =
                static_cast<std::uint16_t>((std::uint8_t(icmp[4]) << 8) | std::uint8_t(icmp[5]));
            const auto sequence =
                static_cast<std::uint16_t>((std::uint8_t(icmp[6]) << 8) | std::uint8_t(icmp[7]));
            sockaddr_in client{};
            client.sin_family = AF_INET;
            client.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Sent in vector order, so every stranger reaches the client before Short_Good.
            for (const Forged forged : replies) {
                int from = device;
                std::string message;
                switch (forged) {
                case Forged::Wrong_Sequence:
                    message = Icmp_Message(0, identifier, static_cast<std::uint16_t>(sequence + 1), payload);
                    break;
                case Forged::Wrong_Identifier:
                    message = Icmp_Message(0, static_cast<std::uint16_t>(identifier + 1), sequence, payload);
                    break;
                case Forged::Wrong_Source:
                    message = Icmp_Message(0, identifier, sequence, payload);
                    from = elsewhere;
                    break;
                case Forged::Request_Type:
                    message = Icmp_Message(8, identifier, sequence, payload);
                    break;
                case Forged::Unreachable_Type:
                    message = Icmp_Message(3, identifier, sequence, payload);
                    break;
                case Forged::Short_Good:
                    message = Icmp_Message(0, identifier, sequence, "abc");
                    break;
                }
                ::sendto(from, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&client),
                         sizeof client);
            }
            // One request is answered, then the thread ends.
            return;
        }
    });
    // The client starts after the thread, so its request finds the device already waiting.
    IcmpEchoClient client(choice);
    const std::string report = Echo_Report(client, "127.0.0.1", payload, timeout_ms);
    // Joined before the sockets the thread uses are closed.
    answering.join();
    ::close(device);
    ::close(elsewhere);
    return report;
}

TEST(IcmpEchoClient, TakesOnlyTheReplyToItsOwnRequest) {
    const std::vector<Forged> strangers = {Forged::Wrong_Sequence, Forged::Wrong_Identifier,
                                           Forged::Wrong_Source, Forged::Request_Type,
                                           Forged::Unreachable_Type};
    std::vector<Forged> strangers_then_ours = strangers;
    strangers_then_ours.push_back(Forged::Short_Good);
    struct Case {
        const char* Name;
        EchoSocketChoice Choice;
        // References the two vectors above, which outlive the loop.
        const std::vector<Forged>& Replies;
        int Timeout_Ms;
        const char* Bytes; // the data bytes of the reply taken: "3" for ours, "0" for none
    };
    const Case cases[] = {
        {"raw, strangers then ours", EchoSocketChoice::Raw_Only, strangers_then_ours, Answer_Limit_Ms, "3"},
        {"raw, strangers only", EchoSocketChoice::Raw_Only, strangers, Silent_Timeout_Ms, "0"},
        {"datagram, strangers then ours", EchoSocketChoice::Datagram_Only, strangers_then_ours,
         Answer_Limit_Ms, "3"},
        {"datagram, strangers only", EchoSocketChoice::Datagram_Only, strangers, Silent_Timeout_Ms, "0"},
    };
    for (const Case& c : cases) {
        const std::string report = In_Own_Network([&] {
            const std::string group = std::to_string(::getgid());
            Set_Network("ipv4/ping_group_range", group + " " + group);
            // Loopback is made silent, so only the forged device answers.
            Set_Network("ipv4/icmp_echo_ignore_all", "1");
            return Forged_Device_Report(c.Choice, c.Replies, c.Timeout_Ms);
        });
        if (report.starts_with("SKIP "))
            GTEST_SKIP() << "A network namespace of its own is needed: " << report.substr(5);
        // "3" only if Short_Good was taken; "0" once every stranger was ignored and the time-out
        // passed.
        EXPECT_EQ(Report_Values(report)["bytes"], c.Bytes) << c.Name << ": " << report;
    }
}

} // namespace
} // namespace ordinor

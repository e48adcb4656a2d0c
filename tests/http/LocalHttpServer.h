#pragma once
// A tiny HTTP server on 127.0.0.1 for the client's tests: it records each request's head and answers
// every request with the same scripted bytes, or holds every connection open without a word.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ordinor::http_test {

// The few socket calls that differ between Winsock (the Windows tests under Wine) and POSIX.
#ifdef _WIN32
using Socket_Handle = SOCKET;
inline constexpr Socket_Handle No_Socket = INVALID_SOCKET;
using socklen_t = int;
using ssize_t = long long;
inline void Close_Socket(Socket_Handle fd) {
    ::closesocket(fd);
}
inline int Poll(pollfd* entry, int timeout_ms) {
    return ::WSAPoll(entry, 1, timeout_ms);
}
inline bool Interrupted() {
    return false;
}
inline Socket_Handle New_Stream_Socket() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started ? ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : INVALID_SOCKET;
}
inline Socket_Handle Accept(Socket_Handle listener) {
    return ::accept(listener, nullptr, nullptr);
}
inline constexpr int Send_Flags = 0;
inline constexpr int Shut_Write = SD_SEND;
inline bool Set_Non_Blocking(Socket_Handle fd) {
    u_long on = 1;
    return ::ioctlsocket(fd, FIONBIO, &on) == 0;
}
inline bool Would_Block() {
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
using Socket_Handle = int;
inline constexpr Socket_Handle No_Socket = -1;
inline void Close_Socket(Socket_Handle fd) {
    ::close(fd);
}
inline int Poll(pollfd* entry, int timeout_ms) {
    return ::poll(entry, 1, timeout_ms);
}
inline bool Interrupted() {
    return errno == EINTR;
}
inline Socket_Handle New_Stream_Socket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
inline Socket_Handle Accept(Socket_Handle listener) {
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}
inline constexpr int Send_Flags = MSG_NOSIGNAL;
inline constexpr int Shut_Write = SHUT_WR;
inline bool Set_Non_Blocking(Socket_Handle fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags != -1 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
inline bool Would_Block() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
#endif

// The bytes of a whole reply; Content-Length is left out when `with_length` is false, so that the body
// ends where the connection closes (as HTTP/1.0 allows).
inline std::string Http_Reply_Text(int status, const std::string& reason, const std::string& body,
                                   const std::string& extra_headers = "", bool with_length = true) {
    std::string text = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n";
    text += "Content-Type: text/html\r\n";
    if (with_length)
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += extra_headers;
    text += "\r\n";
    text += body;
    return text;
}

// Opens a TCP socket bound to 127.0.0.1 on a port the kernel picks; listens when asked.
inline Socket_Handle Open_Loopback_Socket(bool listening, int& port) {
    const Socket_Handle fd = New_Stream_Socket();
    if (fd == No_Socket)
        throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        (listening && ::listen(fd, 16) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Close_Socket(fd);
        throw std::runtime_error("binding to 127.0.0.1 failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// A loopback port that refuses connections: bound (so no one else takes it) but not listening.
class RefusingPort {
public:
    RefusingPort() : fd_(Open_Loopback_Socket(false, port_)) {}
    ~RefusingPort() { Close_Socket(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }

private:
    int port_ = 0;
    Socket_Handle fd_;
};

// A reply that never ends: `Head` once, then `Piece` again and again, `Pause_Ms` apart, until the client
// closes the connection or the server stops. An endless body, a trickle, an endless header line.
struct EndlessReply {
    std::string Head;
    std::string Piece;
    int Pause_Ms = 0;
};

class LocalHttpServer {
public:
    // No reply: stay silent on every connection until the server stops.
    explicit LocalHttpServer(std::optional<std::string> reply)
        : reply_(std::move(reply)), listener_(Open_Loopback_Socket(true, port_)) {
        thread_ = std::thread([this] { Serve(); });
    }
    explicit LocalHttpServer(EndlessReply endless)
        : endless_(std::move(endless)), listener_(Open_Loopback_Socket(true, port_)) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~LocalHttpServer() {
        Stop();
        Close_Socket(listener_);
    }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return port_; }

    // Ends the serving and closes the connections held open, so that a client still waiting sees the end.
    void Stop() {
        if (stop_.exchange(true))
            return;
        thread_.join();
        for (const Socket_Handle fd : held_)
            Close_Socket(fd);
        held_.clear();
    }

    // The head of each request received, up to and with its blank line.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    int Connections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }

    // Endless replies whose client closed the connection, so that the server could send no more.
    int Clients_Gone() const { return clients_gone_.load(); }
    // Bytes of endless replies the client took (the system's buffers hold some of them).
    long long Bytes_Sent() const { return bytes_sent_.load(); }

private:
    static constexpr int Slice_Ms = 10;

    // Waits in short slices so that stopping the server never hangs on a quiet client.
    bool Wait_Readable(Socket_Handle fd) const {
        while (!stop_) {
            pollfd entry{fd, POLLIN, 0};
            const int ready = Poll(&entry, Slice_Ms);
            if (ready > 0)
                return true;
            if (ready < 0 && !Interrupted())
                return false;
        }
        return false;
    }

    void Serve() {
        while (Wait_Readable(listener_)) {
            const Socket_Handle client = Accept(listener_);
            if (client == No_Socket)
                continue;
            {
                std::lock_guard lock(mutex_);
                ++connections_;
            }
            Handle(client);
        }
    }

    void Handle(Socket_Handle client) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && Wait_Readable(client)) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(head);
        }
        if (endless_) {
            Send_Endless(client);
            Close_Socket(client);
            return;
        }
        if (!reply_) {
            held_.push_back(client);
            return;
        }
        std::size_t sent = 0;
        while (sent < reply_->size()) {
            const ssize_t put =
                ::send(client, reply_->data() + sent, static_cast<int>(reply_->size() - sent), Send_Flags);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        // Closing only after the client has closed too keeps a reset from cutting the reply short.
        ::shutdown(client, Shut_Write);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < give_up && Wait_Readable(client) &&
               ::recv(client, buffer, sizeof(buffer), 0) > 0) {
        }
        Close_Socket(client);
    }

    // Sends without ever blocking, so that a client that stops reading cannot hold the server up.
    void Send_Endless(Socket_Handle client) {
        if (!Set_Non_Blocking(client))
            return;
        std::string pending = endless_->Head;
        auto next_piece = std::chrono::steady_clock::now();
        while (!stop_) {
            if (pending.empty()) {
                if (std::chrono::steady_clock::now() < next_piece) {
                    std::this_thread::sleep_for(
                        std::chrono::milliseconds(std::min(Slice_Ms, endless_->Pause_Ms)));
                    continue;
                }
                pending = endless_->Piece;
                next_piece = std::chrono::steady_clock::now() + std::chrono::milliseconds(endless_->Pause_Ms);
            }
            pollfd entry{client, POLLOUT, 0};
            if (Poll(&entry, Slice_Ms) <= 0)
                continue;
            const ssize_t put = ::send(client, pending.data(), static_cast<int>(pending.size()), Send_Flags);
            if (put > 0) {
                pending.erase(0, static_cast<std::size_t>(put));
                bytes_sent_ += put;
            } else if (!Would_Block()) {
                ++clients_gone_;
                return;
            }
        }
    }

    std::optional<std::string> reply_;
    std::optional<EndlessReply> endless_;
    std::atomic<int> clients_gone_{0};
    std::atomic<long long> bytes_sent_{0};
    int port_ = 0;
    Socket_Handle listener_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    int connections_ = 0;
    std::vector<Socket_Handle> held_; // only the serving thread touches it until the destructor's join
    std::thread thread_;
};

} // namespace ordinor::http_test

#include "LibmodbusClient.h"

#include "core/modbus/ScanRange.h"
#include "core/update/EchoCheck.h"

#ifdef _WIN32
// winsock2.h before anything that pulls in windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "core/common/windows/WinText.h"
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <modbus.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace ordinor {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
const Socket No_Socket = INVALID_SOCKET;
constexpr int Refused_Error = WSAECONNREFUSED;
constexpr int Timed_Out_Error = WSAETIMEDOUT;

int Last_Socket_Error() {
    return ::WSAGetLastError();
}

void Clear_Errors() {
    errno = 0;
    ::WSASetLastError(0);
}

void Close_Socket(Socket socket) {
    ::closesocket(socket);
}

std::string Socket_Error_Text(int error) {
    return System_Message(static_cast<DWORD>(error));
}

bool Would_Block(int error) {
    return error == WSAEWOULDBLOCK;
}
#else
using Socket = int;
constexpr Socket No_Socket = -1;
constexpr int Refused_Error = ECONNREFUSED;
constexpr int Timed_Out_Error = ETIMEDOUT;

int Last_Socket_Error() {
    return errno;
}

void Clear_Errors() {
    errno = 0;
}

void Close_Socket(Socket socket) {
    ::close(socket);
}

std::string Socket_Error_Text(int error) {
    return std::strerror(error);
}

bool Would_Block(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}
#endif

// What a failed socket call means to the caller.
ModbusError Socket_Failure(int error) {
    if (error == Refused_Error)
        return ModbusError(ModbusFailure::Refused, Socket_Error_Text(error));
    // A send or receive that would have had to wait longer than libmodbus allows.
    if (error == Timed_Out_Error || Would_Block(error))
        return ModbusError(ModbusFailure::Timed_Out, Socket_Error_Text(Timed_Out_Error));
    return ModbusError(ModbusFailure::Connection, Socket_Error_Text(error));
}

// What a failed libmodbus request means, from errno (libmodbus's own codes, its time-out and the end of
// the connection; on POSIX also every socket error) and, on Windows, the socket error, which winsock
// keeps apart from errno.
ModbusError Request_Failure(int error, [[maybe_unused]] int socket_error) {
    // An exception reply is a whole, well-formed answer whatever its code, so the connection stays in
    // step. libmodbus keeps the codes 0..11 in errno (0 as MODBUS_ENOBASE itself) and folds every higher
    // one into EMBBADEXC.
    if (error >= MODBUS_ENOBASE && error <= MODBUS_ENOBASE + MODBUS_EXCEPTION_GATEWAY_TARGET) {
        const int code = error - MODBUS_ENOBASE;
        return ModbusError(ModbusFailure::Exception,
                           code == 0 ? std::string("Modbus exception 0") : modbus_strerror(error), code);
    }
    if (error == EMBBADEXC)
        return ModbusError(ModbusFailure::Exception, "Modbus exception 12..255",
                           Modbus_Exception_Code_Unknown);
    // A reply that is no Modbus, more data than asked for.
    if (error >= MODBUS_ENOBASE)
        return ModbusError(ModbusFailure::Connection, modbus_strerror(error));
    if (error == ETIMEDOUT)
        return ModbusError(ModbusFailure::Timed_Out, Socket_Error_Text(Timed_Out_Error));
#ifdef _WIN32
    // libmodbus's word for a connection the server has closed.
    if (error == ECONNRESET)
        return ModbusError(ModbusFailure::Connection, Socket_Error_Text(WSAECONNRESET));
    if (socket_error != 0)
        return Socket_Failure(socket_error);
    return ModbusError(ModbusFailure::Connection, modbus_strerror(error));
#else
    return Socket_Failure(error);
#endif
}

std::string Range_Text(const char* what, int value, int low, int high) {
    return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." +
           std::to_string(high);
}

void Check_Block(int start, int count, int max_count) {
    if (start < 0 || start > 65535)
        throw ModbusError(ModbusFailure::Bad_Request, Range_Text("Register address", start, 0, 65535));
    if (count < 1 || count > max_count)
        throw ModbusError(ModbusFailure::Bad_Request, Range_Text("Register count", count, 1, max_count));
    if (start + count > 65536)
        throw ModbusError(ModbusFailure::Bad_Request, "Registers " + std::to_string(start) + ".." +
                                                          std::to_string(start + count - 1) +
                                                          " run past register 65535");
}

bool Set_Non_Blocking(Socket socket) {
#ifdef _WIN32
    u_long on = 1;
    return ::ioctlsocket(socket, FIONBIO, &on) == 0;
#else
    const int flags = ::fcntl(socket, F_GETFL, 0);
    return flags != -1 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
#endif
}

// Waits for a connect in progress; 0 when it finished in time (its outcome is in SO_ERROR), the socket
// error when waiting failed, -1 when the time ran out.
int Wait_For_Connect(Socket socket, int timeout_ms) {
#ifdef _WIN32
    // Windows signals a failed connect in the exception set, not the write set.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(socket, &writable);
    FD_SET(socket, &failed);
    timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    const int ready = ::select(0, nullptr, &writable, &failed, &wait);
    if (ready == SOCKET_ERROR)
        return Last_Socket_Error();
    return ready == 0 ? -1 : 0;
#else
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{socket, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0)
            return 0;
        if (ready == 0)
            return -1;
        if (errno != EINTR)
            return errno;
    }
#endif
}

// A TCP connection to `address`, made within `timeout_ms`, non-blocking as libmodbus expects it.
Socket Open_Connection(std::uint32_t address, int port, int timeout_ms) {
#ifdef _WIN32
    Socket socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
#else
    Socket socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
#endif
    if (socket == No_Socket) {
        const int error = Last_Socket_Error();
        throw ModbusError(ModbusFailure::Connection, Socket_Error_Text(error));
    }
    auto fail = [socket](int error) {
        Close_Socket(socket);
        return Socket_Failure(error);
    };
    if (!Set_Non_Blocking(socket))
        throw fail(Last_Socket_Error());
    // Requests are small and each waits for its reply: sending at once saves the delayed-ACK wait.
    int no_delay = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof no_delay);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return socket;
    const int error = Last_Socket_Error();
#ifdef _WIN32
    const bool in_progress = error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
#else
    const bool in_progress = error == EINPROGRESS || error == EINTR;
#endif
    if (!in_progress)
        throw fail(error);

    const int waited = Wait_For_Connect(socket, timeout_ms);
    if (waited == -1)
        throw fail(Timed_Out_Error);
    if (waited != 0)
        throw fail(waited);
    int outcome = 0;
    socklen_t size = sizeof outcome;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size) != 0)
        throw fail(Last_Socket_Error());
    if (outcome != 0)
        throw fail(outcome);
    return socket;
}

} // namespace

LibmodbusClient::LibmodbusClient() {
#ifdef _WIN32
    WSADATA data;
    sockets_ready_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
#else
    sockets_ready_ = true;
#endif
}

LibmodbusClient::~LibmodbusClient() {
    Close();
#ifdef _WIN32
    if (sockets_ready_)
        ::WSACleanup();
#endif
}

void LibmodbusClient::Connect(const std::string& host, int port, int timeout_ms) {
    Close();
    if (port < 1 || port > 65535)
        throw ModbusError(ModbusFailure::Bad_Request, Range_Text("Port", port, 1, 65535));
    if (timeout_ms < 1)
        throw ModbusError(ModbusFailure::Bad_Request, "Time-out of " + std::to_string(timeout_ms) + " ms");
    std::uint32_t address = 0;
    try {
        address = Echo_Address(host);
    } catch (const EchoError&) {
        throw ModbusError(ModbusFailure::Bad_Request, "\"" + host + "\" is no IPv4 address");
    }
    if (!sockets_ready_)
        throw ModbusError(ModbusFailure::Connection, "Windows Sockets could not be started");

    const Socket socket = Open_Connection(address, port, timeout_ms);
    modbus_t* context = modbus_new_tcp(Format_Address(address).c_str(), port);
    if (context == nullptr) {
        const int error = errno;
        Close_Socket(socket);
        throw ModbusError(ModbusFailure::Connection, std::strerror(error));
    }
    modbus_set_debug(context, FALSE);
    modbus_set_error_recovery(context, MODBUS_ERROR_RECOVERY_NONE);
    // libmodbus keeps sockets as int; a winsock handle fits, as libmodbus itself relies on.
    modbus_set_socket(context, static_cast<int>(socket));
    modbus_set_response_timeout(context, static_cast<std::uint32_t>(timeout_ms / 1000),
                                static_cast<std::uint32_t>(timeout_ms % 1000) * 1000);
    // No separate limit between the parts of a reply: the response time-out covers the whole reply (on
    // Linux, whose select counts down the time left; on Windows each wait has the full time-out).
    modbus_set_byte_timeout(context, 0, 0);
    context_ = context;
}

void LibmodbusClient::Close() {
    if (context_ == nullptr)
        return;
    modbus_close(context_);
    modbus_free(context_);
    context_ = nullptr;
}

bool LibmodbusClient::Is_Connected() const {
    return context_ != nullptr;
}

void LibmodbusClient::Require_Connection() const {
    if (context_ == nullptr)
        throw ModbusError(ModbusFailure::Not_Connected, "Not connected");
}

void LibmodbusClient::Fail_Request() {
    const int error = errno;
#ifdef _WIN32
    const int socket_error = Last_Socket_Error();
#else
    const int socket_error = 0;
#endif
    ModbusError failure = Request_Failure(error, socket_error);
    if (failure.Kind() != ModbusFailure::Exception)
        Close();
    throw failure;
}

std::vector<std::uint16_t> LibmodbusClient::Read_Registers(RegisterKind kind, int start, int count) {
    Check_Block(start, count, Modbus_Max_Read_Registers);
    Require_Connection();
    std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
    Clear_Errors();
    const int read = kind == RegisterKind::Holding
                         ? modbus_read_registers(context_, start, count, values.data())
                         : modbus_read_input_registers(context_, start, count, values.data());
    if (read == -1)
        Fail_Request();
    return values;
}

void LibmodbusClient::Write_Register(int address, std::uint16_t value) {
    if (address < 0 || address > 65535)
        throw ModbusError(ModbusFailure::Bad_Request, Range_Text("Register address", address, 0, 65535));
    Require_Connection();
    Clear_Errors();
    if (modbus_write_register(context_, address, value) == -1)
        Fail_Request();
}

void LibmodbusClient::Write_Registers(int start, const std::vector<std::uint16_t>& values) {
    // A count beyond int cannot reach the checks as a negative number.
    const int count = values.size() > 65536 ? 65537 : static_cast<int>(values.size());
    Check_Block(start, count, Modbus_Max_Write_Registers);
    Require_Connection();
    Clear_Errors();
    if (modbus_write_registers(context_, start, count, values.data()) == -1)
        Fail_Request();
}

} // namespace ordinor

/*
 * Runs a libmodbus TCP server on a thread of its own for tests. The constructor creates the
 * context, the register mapping and the listening socket, and reads back the bound port. It starts
 * the thread only after all of that, so Port() is valid once construction returns. Serve waits on
 * the listener and on every open client with select, accepts new connections, and lets Handle
 * process one request per readable client, dropping any client that fails. The destructor sets
 * Stop, joins the thread, and only then frees the socket, mapping and context.
 */
#include "support/ModbusTestServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <modbus.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ordinor::test {

namespace {

#ifdef _WIN32
using Socket = SOCKET;
// closesocket on winsock, close on POSIX.
void Close_Socket(Socket socket) {
    ::closesocket(socket);
}
#else
using Socket = int;
void Close_Socket(Socket socket) {
    ::close(socket);
}
#endif

// How long the loop waits for something to do before it looks at the stop flag again.
constexpr long Poll_Microseconds = 20000;

} // namespace

// Forward-declared in the header, so libmodbus and socket types stay out of it. The thread
// captures this State by reference.
struct ModbusTestServer::State {
    ModbusTestServerOptions Options;
    modbus_t* Context = nullptr;
    modbus_mapping_t* Mapping = nullptr;
    Socket Listener{};
    int Port = 0;
    // Set by the destructor. The loop checks it once per select round, so stopping can take up to
    // Poll_Microseconds.
    std::atomic<bool> Stop{false};
    // Served and Clients are written by the server thread and read by the test thread, hence
    // atomic.
    std::atomic<int> Served{0};
    std::atomic<int> Clients{0};
    // Guards Functions, which the server thread appends to while Functions_Served copies it. It is
    // mutable so a const accessor can lock it.
    mutable std::mutex Functions_Lock;
    std::vector<int> Functions;
    std::thread Thread;

    void Serve();
    // False when the client is gone or its request could not be read: the connection is dropped.
    bool Handle(Socket client);
};

ModbusTestServer::ModbusTestServer(ModbusTestServerOptions options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.Options = std::move(options);
    state.Context = modbus_new_tcp(state.Options.Address.c_str(), state.Options.Port);
    if (state.Context == nullptr)
        throw std::runtime_error("No Modbus server for " + state.Options.Address + ": " +
                                 modbus_strerror(errno));
    modbus_set_debug(state.Context, FALSE);
    // A client that sends half a request does not hold up the others for long.
    modbus_set_indication_timeout(state.Context, 1, 0);
    // No coils and no discrete inputs, only the holding and input register arrays.
    state.Mapping = modbus_mapping_new(0, 0, state.Options.Holding_Count, state.Options.Input_Count);
    const int listener = modbus_tcp_listen(state.Context, 16);
    // Releases what was made so far before throwing, because the destructor does not run for a
    // constructor that throws.
    if (state.Mapping == nullptr || listener == -1) {
#ifdef _WIN32
        const std::string reason = "socket error " + std::to_string(::WSAGetLastError());
#else
        const std::string reason = std::strerror(errno);
#endif
        if (state.Mapping != nullptr)
            modbus_mapping_free(state.Mapping);
        modbus_free(state.Context);
        throw std::runtime_error("Cannot listen on " + state.Options.Address + ":" +
                                 std::to_string(state.Options.Port) + ": " + reason);
    }
    state.Listener = static_cast<Socket>(listener);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    ::getsockname(state.Listener, reinterpret_cast<sockaddr*>(&bound), &size);
    // With Port 0 the system picked the port; getsockname reports it in network byte order, hence
    // ntohs.
    state.Port = ntohs(bound.sin_port);
    // Started last, once every field the thread reads is set. The State stays at the same address
    // because state_ owns it on the heap.
    state.Thread = std::thread([&state] { state.Serve(); });
}

// Joining first keeps Serve from using the listener, mapping or context after they are freed.
// Serve closes its own client sockets on the way out.
ModbusTestServer::~ModbusTestServer() {
    state_->Stop = true;
    state_->Thread.join();
    Close_Socket(state_->Listener);
    modbus_mapping_free(state_->Mapping);
    modbus_free(state_->Context);
}

int ModbusTestServer::Port() const {
    return state_->Port;
}

const std::string& ModbusTestServer::Address() const {
    return state_->Options.Address;
}

std::uint16_t* ModbusTestServer::Holding() {
    return state_->Mapping->tab_registers;
}

std::uint16_t* ModbusTestServer::Input() {
    return state_->Mapping->tab_input_registers;
}

int ModbusTestServer::Requests_Served() const {
    return state_->Served;
}

std::vector<int> ModbusTestServer::Functions_Served() const {
    std::lock_guard lock(state_->Functions_Lock);
    return state_->Functions;
}

int ModbusTestServer::Clients_Connected() const {
    return state_->Clients;
}

void ModbusTestServer::State::Serve() {
    std::vector<Socket> clients;
    while (!Stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(Listener, &readable);
        Socket highest = Listener;
        for (Socket client : clients) {
            FD_SET(client, &readable);
            if (client > highest)
                highest = client;
        }
        // select may change the timeval, so the timeval and the fd set are both rebuilt every
        // round.
        timeval wait{0, Poll_Microseconds};
        // The first argument is ignored by winsock.
        const int ready = ::select(static_cast<int>(highest) + 1, &readable, nullptr, nullptr, &wait);
        // A time-out (0) or an error loops back to check Stop again.
        if (ready <= 0)
            continue;
        // At most one connection is accepted per round. It was not in readable, so it is first
        // handled in a later round.
        if (FD_ISSET(Listener, &readable)) {
            const Socket client = ::accept(Listener, nullptr, nullptr);
#ifdef _WIN32
            if (client != INVALID_SOCKET)
#else
            if (client != -1)
#endif
                clients.push_back(client);
        }
        // Each readable client gets one Handle call. A false return closes the client and drops
        // it; erase returns the next position.
        for (auto at = clients.begin(); at != clients.end();) {
            if (FD_ISSET(*at, &readable) && !Handle(*at)) {
                Close_Socket(*at);
                at = clients.erase(at);
            } else {
                ++at;
            }
        }
        Clients = static_cast<int>(clients.size());
    }
    // On stop, the clients still open are closed here and Clients drops to 0.
    for (Socket client : clients)
        Close_Socket(client);
    Clients = 0;
}

bool ModbusTestServer::State::Handle(Socket client) {
    // A silent server reads and discards. The connection stays open while recv returns bytes and
    // is dropped on peer close (0) or on error.
    if (Options.Behaviour == ServerBehaviour::Silent) {
        char ignored[MODBUS_TCP_MAX_ADU_LENGTH];
        return ::recv(client, ignored, sizeof ignored, 0) > 0;
    }
    // The one context serves all clients in turn, so it is pointed at this client's socket before
    // each receive.
    modbus_set_socket(Context, static_cast<int>(client));
    std::uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
    const int length = modbus_receive(Context, request);
    if (length == -1)
        return false;
    // 0 keeps the connection without counting or answering anything.
    if (length == 0)
        return true;
    // Counted before the reply goes out, so a client holding the reply sees its request counted.
    {
        std::lock_guard lock(Functions_Lock);
        // The function code is the first byte after the header. With Modbus TCP's 7-byte header,
        // that is request[7].
        Functions.push_back(request[modbus_get_header_length(Context)]);
    }
    ++Served;
    if (Options.Behaviour == ServerBehaviour::Exception) {
        // Written by hand: libmodbus's own reply refuses the codes above 11 that a faulty server may send.
        const int header = modbus_get_header_length(Context);
        // The exception reply copies the transaction id from bytes 0 and 1, then sends protocol id
        // 0 and length 3 (unit, function, code). The unit id comes from request[header - 1], the
        // function gets its high bit set, and the code's low byte follows. Function 3 with code 2
        // ends in 0x83, 0x02.
        const char reply[] = {static_cast<char>(request[0]),
                              static_cast<char>(request[1]),
                              0,
                              0,
                              0,
                              3,
                              static_cast<char>(request[header - 1]),
                              static_cast<char>(request[header] | 0x80),
                              static_cast<char>(Options.Exception_Code & 0xFF)};
#ifdef _WIN32
        const int flags = 0;
#else
        const int flags = MSG_NOSIGNAL; // a client gone must not end the test with SIGPIPE
#endif
        // Succeeds only if all 9 bytes went out in one send.
        return ::send(client, reply, sizeof reply, flags) == static_cast<int>(sizeof reply);
    } else
        modbus_reply(Context, request, length, Mapping);
    return true;
}

} // namespace ordinor::test

#pragma once
// A Modbus TCP server for tests, on a loopback address, serving from a thread of its own (libmodbus's
// server side). Its registers are plain arrays the test reads and sets; it can be told to answer every
// request with an exception, or to accept connections and never answer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ordinor::test {

enum class ServerBehaviour {
    Answer,          // reads and writes on the register arrays
    Exception,       // every request answered with Exception_Code
    Silent,          // accepts connections, reads requests, never answers
};

struct ModbusTestServerOptions {
    std::string Address = "127.0.0.1"; // any 127.x address
    int Port = 0;                      // 0: a free port chosen by the system, see Port()
    int Holding_Count = 65536;
    int Input_Count = 65536;
    ServerBehaviour Behaviour = ServerBehaviour::Answer;
    int Exception_Code = 2;            // 0..255, the codes no server should send too
};

class ModbusTestServer {
public:
    // Listens before returning; throws std::runtime_error when it cannot.
    explicit ModbusTestServer(ModbusTestServerOptions options = {});
    ~ModbusTestServer(); // stops the thread and closes every connection
    ModbusTestServer(const ModbusTestServer&) = delete;
    ModbusTestServer& operator=(const ModbusTestServer&) = delete;

    int Port() const;
    const std::string& Address() const;

    // Only while no client talks to the server, or with values that may be read torn.
    std::uint16_t* Holding();
    std::uint16_t* Input();
    int Requests_Served() const;
    // The function code of every request served, in order (3 read holding, 4 read input, 6, 16 ...).
    std::vector<int> Functions_Served() const;
    // The client connections open at the moment, as the server's loop last saw them.
    int Clients_Connected() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ordinor::test

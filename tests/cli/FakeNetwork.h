#pragma once
// Clients for the command line's network commands that keep everything in memory: a Modbus server's
// registers and what was asked of them, and a network whose listed addresses answer echo requests and
// Modbus TCP connections. The addresses are only names here: nothing leaves the process.
#include "core/modbus/ModbusClient.h"
#include "core/update/EchoCheck.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor::test {

struct Request {
    std::string What; // "connect", "read3", "read4", "write6", "write16"
    int Start = 0;
    int Count = 0;
};

// One server's registers and what was asked of them; shared by the clients the command makes.
struct FakeServer {
    std::map<int, std::uint16_t> Holding;
    std::map<int, std::uint16_t> Input;
    std::optional<ModbusError> Failure; // raised by every request after Connect
    int Failure_From = 0;               // ... from this request on (0: the first after Connect)
    std::optional<ModbusError> Connect_Failure;
    std::vector<Request> Requests;
    std::string Host;
    int Port = 0;
};

class FakeModbus : public ModbusClient {
public:
    explicit FakeModbus(FakeServer& server) : server_(server) {}
    void Connect(const std::string& host, int port, int) override {
        server_.Host = host;
        server_.Port = port;
        server_.Requests.push_back({"connect"});
        if (server_.Connect_Failure)
            throw *server_.Connect_Failure;
    }
    void Close() override {}
    bool Is_Connected() const override { return true; }
    std::vector<std::uint16_t> Read_Registers(RegisterKind kind, int start, int count) override {
        server_.Requests.push_back({kind == RegisterKind::Holding ? "read3" : "read4", start, count});
        Fail_If_Told();
        auto& registers = kind == RegisterKind::Holding ? server_.Holding : server_.Input;
        std::vector<std::uint16_t> values;
        for (int i = 0; i < count; ++i)
            values.push_back(registers[start + i]);
        return values;
    }
    void Write_Register(int address, std::uint16_t value) override {
        server_.Requests.push_back({"write6", address, 1});
        Fail_If_Told();
        server_.Holding[address] = value;
    }
    void Write_Registers(int start, const std::vector<std::uint16_t>& values) override {
        server_.Requests.push_back({"write16", start, static_cast<int>(values.size())});
        Fail_If_Told();
        for (std::size_t i = 0; i < values.size(); ++i)
            server_.Holding[start + static_cast<int>(i)] = values[i];
    }

private:
    void Fail_If_Told() {
        // Requests[0] is the connect.
        if (server_.Failure && static_cast<int>(server_.Requests.size()) - 2 >= server_.Failure_From)
            throw *server_.Failure;
    }
    FakeServer& server_;
};

// Echo replies from the listed addresses; Modbus connections accepted on the listed ones, on one port.
struct FakeNetwork {
    std::set<std::string> Echo;
    std::set<std::string> Modbus;
    int Modbus_Port = 1502;
    std::string Echo_Refused; // when set, the system's refusal of every echo request
};

class FakeEcho : public EchoClient {
public:
    explicit FakeEcho(const FakeNetwork& network) : network_(network) {}
    std::size_t Echo(const std::string& host, std::string_view payload, int,
                     const std::function<void()>&) override {
        if (!network_.Echo_Refused.empty())
            throw EchoError("The echo request to " + host + " cannot be sent: " + network_.Echo_Refused,
                            EchoFailure::Send_Failed, network_.Echo_Refused);
        return network_.Echo.count(host) ? payload.size() : 0;
    }

private:
    const FakeNetwork& network_;
};

// Only connects, as the search does; it touches no server, so the search's threads may share one.
class FakeConnect : public FakeModbus {
public:
    FakeConnect(const FakeNetwork& network, FakeServer& scratch) : FakeModbus(scratch), network_(network) {}
    void Connect(const std::string& host, int port, int) override {
        if (port != network_.Modbus_Port || !network_.Modbus.count(host))
            throw ModbusError(ModbusFailure::Refused, "");
    }

private:
    const FakeNetwork& network_;
};

} // namespace ordinor::test

#pragma once
// Modbus TCP over libmodbus, the same on every system. The connection is made here, a non-blocking
// connect bounded by the time-out, and then handed to libmodbus for the requests: libmodbus's own
// connect bounds the wait too, but cannot tell a refused connection from a slow one on Windows, where it
// waits for a failed connect until its time-out, nor say why a connect failed.
#include "core/modbus/ModbusClient.h"

struct _modbus; // libmodbus's modbus_t, kept out of the callers' sight

namespace ordinor {

// A request that fails for any reason but a Modbus exception closes the connection: after a time-out a
// late reply could still come and be taken for the answer to the next request, and after a reset or a
// garbled reply the stream cannot be trusted. The next call then raises Not_Connected; whether and when to
// connect again is the caller's choice. Arguments are checked before the connection is looked at, so a
// request the protocol cannot carry is Bad_Request whether connected or not.
class LibmodbusClient final : public ModbusClient {
public:
    LibmodbusClient();
    ~LibmodbusClient() override;
    LibmodbusClient(const LibmodbusClient&) = delete;
    LibmodbusClient& operator=(const LibmodbusClient&) = delete;

    void Connect(const std::string& host, int port, int timeout_ms) override;
    void Close() override;
    bool Is_Connected() const override;
    std::vector<std::uint16_t> Read_Registers(RegisterKind kind, int start, int count) override;
    void Write_Register(int address, std::uint16_t value) override;
    void Write_Registers(int start, const std::vector<std::uint16_t>& values) override;

private:
    [[noreturn]] void Fail_Request();
    void Require_Connection() const;

    _modbus* context_ = nullptr;
    bool sockets_ready_ = false; // Windows: WSAStartup succeeded and is paired in the destructor
};

} // namespace ordinor

#pragma once
// One Modbus TCP connection to the converter, as the monitor, the device search and the command line
// use it. The converter is the server (slave); we are the client.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordinor {

inline constexpr int Modbus_Default_Port = 502;
inline constexpr int Modbus_Max_Read_Registers = 125;  // one read request, by the protocol
inline constexpr int Modbus_Max_Write_Registers = 123; // one write-multiple request, by the protocol
inline constexpr int Modbus_Timeout_Ms = 1000;

enum class RegisterKind { Holding, Input };

enum class ModbusFailure {
    Bad_Request,  // an address, count or value the protocol cannot carry; nothing was sent
    Not_Connected,
    Refused,      // nothing listens on the port
    Timed_Out,    // connected, or connecting, but no answer in time
    Connection,   // any other failure of the connection (reset, unreachable, a reply that is no Modbus)
    Exception,    // the server answered with a Modbus exception; Exception_Code() says which
};

inline constexpr int Modbus_Exception_Code_Unknown = -1;

class ModbusError : public std::runtime_error {
public:
    ModbusError(ModbusFailure kind, const std::string& what, int exception_code = 0)
        : std::runtime_error(what), kind_(kind), exception_code_(exception_code) {}
    ModbusFailure Kind() const { return kind_; }
    // The server's code (0..255) when Kind() is Exception, else 0; Modbus_Exception_Code_Unknown when the
    // server sent a code the Modbus library does not keep (libmodbus 3.1.6 drops every code above 11).
    int Exception_Code() const { return exception_code_; }

private:
    ModbusFailure kind_;
    int exception_code_;
};

// Every call blocks its thread for at most the time-out (callers keep it off the window thread) and
// raises ModbusError. One client serves one thread at a time.
class ModbusClient {
public:
    virtual ~ModbusClient() = default;
    // Connects to the dotted IPv4 `host` (never a name to look up) on `port`; the time-out also
    // bounds every later request. A second call closes the first connection.
    virtual void Connect(const std::string& host, int port, int timeout_ms) = 0;
    virtual void Close() = 0;
    virtual bool Is_Connected() const = 0;
    // At most Modbus_Max_Read_Registers registers from `start`.
    virtual std::vector<std::uint16_t> Read_Registers(RegisterKind kind, int start, int count) = 0;
    // Function 6.
    virtual void Write_Register(int address, std::uint16_t value) = 0;
    // Function 16, at most Modbus_Max_Write_Registers values.
    virtual void Write_Registers(int start, const std::vector<std::uint16_t>& values) = 0;
};

// The StringTable entries that say what went wrong, so every window and the command line say it alike.
// Exception codes 1..8, 10 and 11 have their names (1230 "Illegal function" ... 1239); any other code
// gives 1240, to be followed by the code (by "12..255" when the code is unknown). The other failures:
// 1241 Refused, 1242 Timed_Out, 1243 Connection (followed by the system's reason), 1244 Not_Connected,
// 1245 Bad_Request (followed by what was wrong). Modbus_Failure_Message (ModbusMessages.h) puts them
// together.
int Modbus_Exception_Text(int exception_code);
int Modbus_Failure_Text(const ModbusError& error);

} // namespace ordinor

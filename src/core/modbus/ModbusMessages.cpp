/*
 * Turns a failed Modbus request into the message the user reads. Modbus_Failure_Text picks a
 * StringTable entry by the failure's kind and hands exception failures on to
 * Modbus_Exception_Text. Modbus_Failure_Message looks that entry up and adds the detail the text
 * lacks.
 */
#include "core/modbus/ModbusMessages.h"

#include "core/lang/StringTable.h"

namespace ordinor {

namespace {

constexpr int Text_Other_Exception = 1240;
constexpr int Text_Refused = 1241;
constexpr int Text_Timed_Out = 1242;
constexpr int Text_Connection = 1243;
constexpr int Text_Not_Connected = 1244;
constexpr int Text_Bad_Request = 1245;

} // namespace

// Codes 9 and 12 and up have no entry of their own, so they fall to Text_Other_Exception, whose
// message then shows the code.
int Modbus_Exception_Text(int exception_code) {
    switch (exception_code) {
    case 1: return 1230;  // illegal function
    case 2: return 1231;  // illegal data address
    case 3: return 1232;  // illegal data value
    case 4: return 1233;  // server device failure
    case 5: return 1234;  // acknowledge
    case 6: return 1235;  // server device busy
    case 7: return 1236;  // negative acknowledge
    case 8: return 1237;  // memory parity error
    case 10: return 1238; // gateway path unavailable
    case 11: return 1239; // gateway target device failed to respond
    default: return Text_Other_Exception;
    }
}

int Modbus_Failure_Text(const ModbusError& error) {
    switch (error.Kind()) {
    case ModbusFailure::Exception: return Modbus_Exception_Text(error.Exception_Code());
    case ModbusFailure::Refused: return Text_Refused;
    case ModbusFailure::Timed_Out: return Text_Timed_Out;
    case ModbusFailure::Connection: return Text_Connection;
    case ModbusFailure::Not_Connected: return Text_Not_Connected;
    case ModbusFailure::Bad_Request: return Text_Bad_Request;
    }
    // Reached only when Kind() is none of the cases above; such a failure then reads as a
    // connection failure.
    return Text_Connection;
}

std::string Modbus_Failure_Message(const StringTable& texts, const ModbusError& error) {
    const int entry = Modbus_Failure_Text(error);
    std::string message = texts[entry];
    // For an exception code of 9, the other-exception text is followed by "9";
    // Modbus_Exception_Code_Unknown gives the range "12..255" instead. Connection and bad-request
    // texts get the error's own text, and nothing when that text is empty.
    if (entry == Text_Other_Exception)
        message += error.Exception_Code() == Modbus_Exception_Code_Unknown
                       ? std::string("12..255")
                       : std::to_string(error.Exception_Code());
    else if ((entry == Text_Connection || entry == Text_Bad_Request) && *error.what() != '\0')
        message += error.what();
    return message;
}

} // namespace ordinor

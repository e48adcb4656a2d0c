#include "EchoCheck.h"

#include "IpAddress.h"
#include "core/common/TextConv.h"

namespace ordinor {

std::uint32_t Echo_Address(const std::string& host) {
    const SplitAddress split = Split_IP_Address(host);
    if (!split.Accepted)
        throw EchoError("\"" + host + "\" is no IPv4 address (four numbers from 0 to 255 joined by dots)");
    std::uint32_t value = 0;
    for (const std::string& number : split.Parts)
        value = (value << 8) | static_cast<std::uint32_t>(Text_To_Int(number, 0));
    return value;
}

bool Send_Ping(EchoClient& client, Clock& clock, const std::string& host, int& ping_res,
               const std::function<void()>& keep_alive, std::optional<EchoError>* failure) {
    ping_res = No_Reply_Recorded;
    if (failure)
        failure->reset();
    const std::int64_t start = clock.Tick_Ms();
    int answered = 0;
    try {
        do {
            const std::int64_t request = clock.Tick_Ms();
            // The address text is the request's data, so a reply can be told from any other.
            const std::size_t bytes = client.Echo(host, host, Echo_Timeout_Ms, keep_alive);
            ping_res = bytes > 0 ? Device_Answered : No_Answer;
            // The reply is recorded by the time Echo returns, so the pause is its one obligatory step.
            do {
                clock.Sleep_Ms(Echo_Pause_Ms);
                keep_alive();
            } while (ping_res == No_Reply_Recorded && clock.Tick_Ms() - request <= Echo_Timeout_Ms);
            if (ping_res == Device_Answered && ++answered == 2)
                break;
        } while (clock.Tick_Ms() - start <= Echo_Check_Ms);
    } catch (const EchoError& error) {
        if (failure)
            failure->emplace(error);
        return false;
    }
    return ping_res == Device_Answered;
}

} // namespace ordinor

/*
 * Checks three parts of the Ethernet update with tables of cases: how an address typed as text
 * splits into four parts and whether it is accepted, how Send_Ping drives an echo client against a
 * clock, and what parameter XML each update option writes. The ping test uses a fake clock and a
 * scripted client, so elapsed time is counted rather than waited. Each reply moves the fake clock
 * forward, and the check's pauses go through Sleep_Ms. The parameter test writes into a temporary
 * folder and compares the file byte for byte with a fixture, after the fixture's forward-slash
 * paths are rewritten to the system's own form.
 */
#include "core/common/PathText.h"
#include "core/image/ConfigImage.h"
#include "core/update/EchoCheck.h"
#include "core/update/IpAddress.h"
#include "core/update/UpdateParameters.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace ordinor {
namespace {

namespace fs = std::filesystem;

// Spaces around each part are trimmed. Leading zeros are kept and accepted. Parts above 255 or
// below zero are still split but refused. After the third dot, the rest goes into the fourth part,
// so "1.2.3.4.5" ends with "4.5".
TEST(SplitIpAddress, Table) {
    struct Case {
        std::string Text;
        bool Accepted;
        std::array<std::string, 4> Parts;
    };
    const Case cases[] = {
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {"  10 . 0 .0. 7  ", true, {"10", "0", "0", "7"}},
        {"010.000.1.2", true, {"010", "000", "1", "2"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"255.255.255.255", true, {"255", "255", "255", "255"}},
        {"10.0.0.300", false, {"10", "0", "0", "300"}},
        {"10.0.-1.1", false, {"10", "0", "-1", "1"}},
        {"1.2.3.4.5", false, {"1", "2", "3", "4.5"}},
        {"a.b.c.d", false, {"a", "b", "c", "d"}},
        {"1..2.3", false, {"1", "", "2", "3"}},
        {"10.0.0", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        const SplitAddress split = Split_IP_Address(c.Text);
        EXPECT_EQ(split.Accepted, c.Accepted) << '"' << c.Text << '"';
        // An empty first expected part marks a case whose parts are not compared. The two such
        // inputs have fewer than three dots.
        if (!c.Parts[0].empty()) {
            EXPECT_EQ(split.Parts, c.Parts) << '"' << c.Text << '"';
        }
    }
}

// Time moves only when the check pauses or a request waits.
class FakeClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now; }
    void Sleep_Ms(int milliseconds) override { now += milliseconds; }
    // Starts away from zero. The tests only use differences from a start time read before the
    // call.
    std::int64_t now = 1000000;
};

// Plays a script of replies: a byte count, or nothing for an error. The last entry repeats.
class ScriptedEchoClient final : public EchoClient {
public:
    ScriptedEchoClient(FakeClock& clock, std::vector<std::optional<std::size_t>> script)
        : clock_(clock), script_(std::move(script)) {}
    std::size_t Echo(const std::string& host, std::string_view payload, int timeout_ms,
                     const std::function<void()>& keep_alive) override {
        // Past the end of the script, the last entry is replayed, so a one-entry script gives the
        // same reply to every request.
        const auto reply = script_[std::min(requests, script_.size() - 1)];
        ++requests;
        // Payload and host are recorded so the test can check what the last request sent.
        last_payload = std::string(payload);
        last_host = host;
        // An empty entry throws before keep_alive runs and before the clock moves, so an error
        // costs no fake time.
        if (!reply)
            throw EchoError("no echo socket");
        keep_alive();
        clock_.now += *reply > 0 ? 1 : timeout_ms; // an answer comes at once, silence waits it out
        return *reply;
    }
    std::size_t requests = 0;
    std::string last_payload, last_host;

private:
    FakeClock& clock_;
    std::vector<std::optional<std::size_t>> script_;
};

// Case fields are: the script of replies, the expected return and ping_res, the expected request
// count (zero means not compared), and whether the check must run until its time limit.
TEST(SendPing, Table) {
    struct Case {
        const char* Name;
        std::vector<std::optional<std::size_t>> Script;
        bool Answered;
        int Ping_Res;
        std::size_t Requests;
        bool Until_Time_Out;
    };
    const Case cases[] = {
        {"answers twice", {13}, true, Device_Answered, 2, false},
        {"answers once then goes silent", {13, 0}, false, No_Answer, 0, true},
        {"never answers", {0}, false, No_Answer, 0, true},
        {"answers twice with silence between", {13, 0, 0, 13}, true, Device_Answered, 4, false},
        {"an error at once", {std::nullopt}, false, No_Reply_Recorded, 1, false},
        {"an error after an answer", {13, std::nullopt}, false, Device_Answered, 2, false},
    };
    for (const Case& c : cases) {
        FakeClock clock;
        ScriptedEchoClient client(clock, c.Script);
        int ping_res = 99;
        int kept_alive = 0;
        const std::int64_t start = clock.now;
        const bool answered =
            Send_Ping(client, clock, "192.168.2.205", ping_res, [&kept_alive] { ++kept_alive; });
        EXPECT_EQ(answered, c.Answered) << c.Name;
        EXPECT_EQ(ping_res, c.Ping_Res) << c.Name;
        // Cases that time out leave the count at zero, because how many requests fit before the
        // limit depends on the timing constants.
        if (c.Requests) {
            EXPECT_EQ(client.requests, c.Requests) << c.Name;
        }
        if (c.Until_Time_Out) {
            // Requests go on while no more than five seconds have passed since the start.
            EXPECT_GT(clock.now - start, Echo_Check_Ms) << c.Name;
            // The upper bound allows a last request that starts just inside the limit, then waits
            // a full timeout and one pause.
            EXPECT_LE(clock.now - start, Echo_Check_Ms + Echo_Timeout_Ms + Echo_Pause_Ms) << c.Name;
        } else {
            // Cases that stop on an answer or an error must finish in under one second of fake
            // time.
            EXPECT_LT(clock.now - start, 1000) << c.Name;
        }
        // Both the client, on each answered request, and Send_Ping's pauses call the callback.
        // Whatever the mix, the test needs at least one call for each request after the first.
        EXPECT_GE(kept_alive, static_cast<int>(client.requests) - 1)
            << c.Name << ": every pause keeps the windows alive";
        // The payload of each echo request is the host address text itself.
        EXPECT_EQ(client.last_payload, "192.168.2.205") << c.Name;
    }
}

std::string Fixture(const char* name) {
    std::ifstream in(fs::path(ORDINOR_FIXTURES_DIR) / "Update" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ParameterFile, EachOptionGivesItsOperations) {
    struct Case {
        int Option;
        bool Read_Back;
        const char* Fixture;
    };
    const Case cases[] = {
        {Firmware_And_Configuration, true, "both.xml"},
        {Firmware_Only, true, "firmware.xml"},
        {Configuration_Only, false, "configuration_no_read_back.xml"},
    };
    for (const Case& c : cases) {
        UpdateParameters parameters;
        parameters.Address_Boxes = {"192", "168", " 010", "205"}; // kept as typed
        parameters.Option = c.Option;
        parameters.Read_Back = c.Read_Back;
        parameters.Master_Folder = "/opt/Ordinor/MASTER";
        parameters.Project_Folder = "/opt/Ordinor/PROJECTS/Hall";
        test::TempFolder folder;
        // The test reads the result back as Ethernet_Update.xml inside the same temporary folder.
        Compile_XML_Parameter(Parameter_File(folder.Path()), parameters);
        // The file names are joined with the system's own separator ("\\" on Windows).
        std::string expected = Fixture(c.Fixture);
        // Only the first occurrence of each fixture path is replaced with what the path helpers
        // produce. If a fixture lacks a path, find returns npos and the fixture is left as it is.
        for (const auto& [written, joined] :
             {std::pair{std::string("/opt/Ordinor/MASTER/Img812-V350.sim"),
                        Path_To_Utf8(Firmware_Image_File(parameters.Master_Folder))},
              std::pair{std::string("/opt/Ordinor/PROJECTS/Hall/bin/bank.bin"),
                        Path_To_Utf8(Bank_File(parameters.Project_Folder))}})
            if (const std::size_t at = expected.find(written); at != std::string::npos)
                expected.replace(at, written.size(), joined);
        EXPECT_EQ(folder.Read("Ethernet_Update.xml"), expected) << c.Fixture;
    }
}

} // namespace
} // namespace ordinor

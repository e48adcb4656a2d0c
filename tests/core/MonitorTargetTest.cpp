/*
 * Checks how Monitor_Target_From_File turns a project's ParGen.xml into the device address, port,
 * DMX direction and register map to poll, and which reason it reports when it falls back to
 * defaults. Each row of the case table is written into a fresh temporary folder, read back, and
 * compared field by field. The row's last field picks one of three reason checks: no reason, a
 * specific message number, or free text naming the file. A separate test covers an empty
 * ActiveProject, which gives the defaults together with the no-project reason.
 */
#include "core/modbus/MonitorTarget.h"
#include "core/app/ActiveProject.h"
#include "support/TempFolder.h"

#include <cctype>
#include <gtest/gtest.h>
#include <optional>

namespace ordinor {
namespace {

using test::TempFolder;

// Wraps the children in the root element the reader expects, so each case lists only the settings
// it changes.
std::string With(const std::string& children) {
    return "<Par_Gen>" + children + "</Par_Gen>";
}

// Expected outcome for one file. The last field selects which branch of the reason checks in the
// test applies.
struct TargetCase {
    const char* Name;
    std::optional<std::string> File; // none: no ParGen.xml at all
    std::string Address;
    int Port;
    bool Out;
    int Channels;
    bool One_Per_Register;
    int Reason_Detail_Text; // -1: the reason is the file's own text, 0: no reason
};

// Rows with a positive detail number expect that exact message. "channel count out of range" shows
// that a bad value resets only its own setting: the port 600 from the same file is kept while the
// count falls back to 512. The unclosed root in "damaged file" makes the read fail, so every value
// is the default.
const TargetCase Target_Cases[] = {
    // A new project: what the editor shows, without a remark.
    {"missing file", std::nullopt, "192.168.0.5", 502, true, 512, false, 0},
    {"project's values",
     With(
         "<DMX_DMX>0</DMX_DMX><DMX_Num_Channels>24</DMX_Num_Channels><Modbus_TCP_Slave_IP1>10</"
         "Modbus_TCP_Slave_IP1>"
         "<Modbus_TCP_Slave_IP2>1</Modbus_TCP_Slave_IP2><Modbus_TCP_Slave_IP3>2</Modbus_TCP_Slave_IP3>"
         "<Modbus_TCP_Slave_IP4>007</Modbus_TCP_Slave_IP4><Modbus_TCP_Slave_Port>1502</Modbus_TCP_Slave_Port>"
         "<Modbus_TCP_Slave_DMX_Map>1</Modbus_TCP_Slave_DMX_Map>"),
     "10.1.2.7", 1502, false, 24, true, 0},
    // Only "1" ticks the option, as for every reader of the file.
    {"map option other than 1 is off", With("<Modbus_TCP_Slave_DMX_Map>true</Modbus_TCP_Slave_DMX_Map>"),
     "192.168.0.5", 502, true, 512, false, 0},
    {"direction out of range counts as OUT", With("<DMX_DMX>5</DMX_DMX>"), "192.168.0.5", 502, true, 512,
     false, 0},
    {"channel count out of range",
     With("<DMX_Num_Channels>513</DMX_Num_Channels><Modbus_TCP_Slave_Port>600</Modbus_TCP_Slave_Port>"),
     "192.168.0.5", 600, true, 512, false, 1011},
    // One bad octet makes the whole address the default: a mix would name some other device.
    {"bad octet",
     With("<Modbus_TCP_Slave_IP1>10</Modbus_TCP_Slave_IP1><Modbus_TCP_Slave_IP3>300</Modbus_TCP_Slave_IP3>"),
     "192.168.0.5", 502, true, 512, false, 1033},
    {"reserved port", With("<Modbus_TCP_Slave_Port>10000</Modbus_TCP_Slave_Port>"), "192.168.0.5", 502, true,
     512, false, 1043},
    {"damaged file", std::string("<Par_Gen><DMX_DMX>0</DMX_DMX>"), "192.168.0.5", 502, true, 512, false, -1},
};

class MonitorTargetTable : public testing::TestWithParam<TargetCase> {};

TEST_P(MonitorTargetTable, FromTheProjectsFile) {
    const TargetCase& c = GetParam();
    TempFolder folder;
    const auto file = folder.Path() / "ParGen.xml";
    // Without File the folder stays empty, but the same path is still read, so the reader meets a
    // missing file.
    if (c.File)
        folder.Write("ParGen.xml", *c.File);
    const MonitorTarget target = Monitor_Target_From_File(file);
    EXPECT_EQ(target.Address, c.Address);
    EXPECT_EQ(target.Port, c.Port);
    EXPECT_EQ(target.Dmx_Out, c.Out);
    EXPECT_EQ(target.Map.Channel_Count, c.Channels);
    EXPECT_EQ(target.Map.One_Channel_Per_Register, c.One_Per_Register);
    // The choices the project does not make keep their defaults.
    EXPECT_EQ(target.Map.Start_Register, 0);
    EXPECT_EQ(target.Map.Kind, RegisterKind::Holding);
    EXPECT_TRUE(target.Map.High_Byte_First);
    // Zero means the target must carry no reason at all, so no detail is checked.
    if (c.Reason_Detail_Text == 0) {
        EXPECT_EQ(target.Reason_Text, 0);
        return;
    }
    EXPECT_EQ(target.Reason_Text, Monitor_Defaults_Assumed_Text);
    // A negative value marks the damaged-file row. There the detail is free text rather than a
    // message number, and it has to name ParGen.xml.
    if (c.Reason_Detail_Text > 0) {
        EXPECT_EQ(target.Reason_Detail_Text, c.Reason_Detail_Text);
    } else {
        EXPECT_EQ(target.Reason_Detail_Text, 0);
        EXPECT_NE(target.Reason_Detail.find("ParGen.xml"), std::string::npos) << target.Reason_Detail;
    }
}

// gtest allows only letters, digits and underscores in parameter names, so every other character
// is replaced by an underscore; for example, "project's values" becomes "project_s_values".
INSTANTIATE_TEST_SUITE_P(Cases, MonitorTargetTable, testing::ValuesIn(Target_Cases),
                         [](const testing::TestParamInfo<TargetCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.Name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MonitorTarget, NoActiveProjectGivesTheDefaultsAndSaysWhy) {
    // A default-constructed ActiveProject stands for having no open project.
    const MonitorTarget target = Monitor_Target(ActiveProject{});
    EXPECT_EQ(target.Address, "192.168.0.5");
    EXPECT_EQ(target.Reason_Text, Monitor_Defaults_Assumed_Text);
    EXPECT_EQ(target.Reason_Detail_Text, Monitor_No_Project_Text);
}

} // namespace
} // namespace ordinor

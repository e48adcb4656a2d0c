// Inputs the fuzz targets in tests/fuzz found to break a reader or writer, kept as the smallest
// reproducers so the faults stay fixed in the normal build too.
#include "core/editors/ParGenSettings.h"
#include "core/options/VersionCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

using test::TempFolder;

// A sign where a digit belongs made a negative version number instead of "unreadable".
TEST(FuzzRegression, VersionTextWithSignIsUnreadable) {
    struct Case {
        std::string Text;
        int Expected;
    };
    const Case cases[] = {
        {"-.999", -1}, {"VER. -.999", -1}, {"+.999", -1}, {"1.-99", -1}, {"VER. 1.002", 1002},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Conv_Version(c.Text), c.Expected) << '"' << c.Text << '"';
    EXPECT_FALSE(Is_Newer_Version("VER. 1.000", "-.999"));
}

// A value holding a CR was saved as it is and read back as LF: the file no longer said what was saved.
TEST(FuzzRegression, ParGenValuesSurviveSaveAndReadBack) {
    struct Case {
        std::string File;
    };
    const Case cases[] = {
        {"<Par_Gen><Modbus_TCP_Slave_IP1>1&#13;2</Modbus_TCP_Slave_IP1></Par_Gen>"},
        {"<Par_Gen><Modbus_TCP_Slave_Port>&#13;</Modbus_TCP_Slave_Port></Par_Gen>"},
        {"<Par_Gen><DMX_Num_Channels>a&#13;&#10;b&#13;</DMX_Num_Channels></Par_Gen>"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const ParGenSettings settings = Read_ParGen_Settings(folder.Write("ParGen.xml", c.File));
        const ParGenSettings read_back =
            Read_ParGen_Settings(folder.Write("Again.xml", ParGen_Xml_Text(settings)));
        EXPECT_EQ(read_back, settings) << c.File;
        EXPECT_NE(settings, Default_ParGen_Settings()) << c.File; // the case did reach a value
    }
}

} // namespace
} // namespace ordinor

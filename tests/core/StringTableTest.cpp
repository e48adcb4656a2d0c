/*
 * Tests StringTable, the indexed table of interface texts. A new table is empty and reads every
 * index as a single blank. Fill_Default_Strings sizes it to 1500 entries, putting the built-in
 * text at each index and a single blank where an index has no text of its own. Set changes an
 * entry only when its index lies inside the current size, and refilling puts the default texts
 * back over earlier changes.
 */
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

// Returns a table filled with the defaults, the state most tests start from.
StringTable Filled_Table() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

TEST(StringTableTest, StartsEmptyAndReadsBlankOutsideTheTable) {
    StringTable table;
    EXPECT_EQ(table.Size(), 0u);
    // String_Limit gives the size as an int, 0 while empty, and is the bound the loops below run
    // to.
    EXPECT_EQ(table.String_Limit(), 0);
    EXPECT_EQ(table.Language_Version, "NO VER.");
    EXPECT_EQ(table[0], " ");

    // On an empty table Set neither grows it nor stores the text.
    table.Set(0, "ignored while empty");
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table[0], " ");
}

TEST(StringTableTest, DefaultsFillEveryIndex) {
    const StringTable table = Filled_Table();
    EXPECT_EQ(table.Size(), 1500u);
    EXPECT_EQ(table.String_Limit(), 1500);

    int own_texts = 0;
    for (int index = 0; index < table.String_Limit(); ++index) {
        // No entry is empty: an index without its own text holds " ", which the count below skips.
        ASSERT_FALSE(table[index].empty()) << "index " << index;
        if (table[index] != " ")
            ++own_texts;
    }
    // The 147 shown texts of the original table and the entries we added (27 to 30, 80, 111, 513 to 530,
    // 550 to 555, 838 to 842, 860 to 866, 870, 871, 1060, 1061, 1200 to 1247, 1250 to 1277,
    // 1280 to 1283, 1300 to 1393).
    EXPECT_EQ(own_texts, 367);
}

TEST(StringTableTest, DefaultTextsKeepTheirBlanks) {
    struct Case {
        int Index;
        const char* Text;
    };
    // The expected texts include their leading and trailing blanks, so "Page " or " / " must come
    // back exactly as listed.
    const Case cases[] = {
        {0, "Begin"},
        {9, "None Configuration Opened "},
        {11, "Opened Configuration of the Converter : "},
        {26, "Update the actual Firmware and/or Configuration in the device"},
        {27, "Error! The settings could not be saved: "},
        {29, "The configurator already runs from this folder, so it is not started a second time: "},
        {30, "Warning! Something that was not a lock file stood in place of the program's lock file; it was "
             "moved aside and a new lock made: "},
        {31, " "},
        {202, "List of Avaliable Configurations"},
        {305, "Page "},
        {306, " / "},
        {316, "Do you want to change the Language from "},
        {317, " to "},
        {400, " "},
        {507, "Error row "},
        {801, " "},
        {802, "Update Device by Ethernet (UDP)"},
        {837, "Error!!! Check the Ip Address"},
        {1043, "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000"},
        {1044, " "},
        {1140, "Enable/Disable the possibility to map each DMX Chanel in one Modbus Register"},
        {1499, " "},
    };
    const StringTable table = Filled_Table();
    for (const Case& c : cases)
        EXPECT_EQ(table[c.Index], c.Text) << "index " << c.Index;
}

TEST(StringTableTest, IndicesOutsideTheTableAreHarmless) {
    StringTable table = Filled_Table();
    // -1 and indices at or past 1500 are ignored by Set and read as " ", and the table does not
    // grow; 1499 is the last index Set accepts.
    for (const int index : {-1, 1500, 100000}) {
        table.Set(index, "outside");
        EXPECT_EQ(table[index], " ") << "index " << index;
    }
    EXPECT_EQ(table.Size(), 1500u);

    table.Set(1499, "last");
    EXPECT_EQ(table[1499], "last");
}

TEST(StringTableTest, RefillingRestoresTheDefaults) {
    StringTable table = Filled_Table();
    table.Set(300, "Opzioni Software");
    // An entry set to an empty string is also restored by refilling.
    table.Set(1000, "");
    table.Fill_Default_Strings();
    EXPECT_EQ(table.Size(), 1500u);
    EXPECT_EQ(table[300], "Software Options");
    EXPECT_EQ(table[1000], "Set Communication");
}

} // namespace
} // namespace ordinor

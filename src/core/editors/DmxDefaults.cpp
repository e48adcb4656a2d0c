/*
 * Reads and writes a project's DMX default values: the channel count from ParGen.xml, the rows
 * from the defaults file, and the XML text written back. Reading starts from blank rows of the
 * requested count and overwrites them in document order. The result therefore has `count` rows
 * whatever the file holds. Saving builds the whole XML text and hands it to
 * Replace_File_Atomically.
 */
#include "DmxDefaults.h"

#include "DmxDefaultsFormat.h"
#include "ParGenFormat.h"
#include "ParGenSettings.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"
#include "core/common/XmlFile.h"

#include <algorithm>
#include <system_error>

namespace ordinor {

namespace tags = DmxDefaultsTags;

namespace {

bool Exists(const std::filesystem::path& file) {
    std::error_code ignored;
    // The error_code overload does not throw, so a path whose existence cannot be determined
    // counts as missing.
    return std::filesystem::exists(file, ignored);
}

DmxRow Row_From_Node(pugi::xml_node node) {
    DmxRow row;
    // Every child node takes a channel slot, so a comment or text node between rows still uses up
    // one channel and leaves it blank.
    if (node.type() != pugi::node_element)
        return row; // "0" and no mnemonic
    // A missing attribute gives pugixml's empty value, so the row then holds "" rather than "0".
    row.Default_Value = node.attribute(tags::Default_Value).value();
    row.Mnemonic = node.attribute(tags::Mnemonic).value();
    return row;
}

} // namespace

int Read_Channel_Count(const std::filesystem::path& pargen_file) {
    if (!Exists(pargen_file))
        return Default_Channel_Count;
    pugi::xml_document document;
    Load_Xml_File(document, pargen_file, ParGen_File_Limit);
    const auto text = ParGen_Value(First_Top_Level_Node(document), ParGenTags::DMX_Num_Channels);
    const int count = text ? Text_To_Int(*text, Default_Channel_Count) : Default_Channel_Count;
    // A count of "70000" becomes 65535 and "-3" becomes 0; text that is not a number gives 512.
    return std::clamp(count, 0, Max_Channel_Count);
}

std::vector<DmxRow> Blank_Dmx_Rows(int count) {
    return std::vector<DmxRow>(static_cast<std::size_t>(std::max(count, 0)));
}

std::vector<DmxRow> Read_Dmx_Defaults(const std::filesystem::path& file, int count) {
    std::vector<DmxRow> rows = Blank_Dmx_Rows(count);
    if (!Exists(file))
        return rows;
    pugi::xml_document document;
    Load_Xml_File(document, file, Dmx_Defaults_File_Limit);
    std::size_t index = 0;
    for (pugi::xml_node node : First_Top_Level_Node(document).children()) {
        if (index == rows.size())
            break;
        rows[index++] = Row_From_Node(node);
    }
    return rows;
}

int Dmx_Default_Value(std::string_view text, int fallback) {
    // Only spaces are skipped: " 42" gives 42, while an all-blank text gives `fallback`.
    const std::size_t digits = text.find_first_not_of(' ');
    return digits == std::string_view::npos ? fallback : Text_To_Int(text.substr(digits), fallback);
}

std::optional<int> Controllo_dati(const std::vector<DmxRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The fallback -1 lies outside 0..255, so text that does not convert fails the check too;
        // a bad third row returns 3.
        const int value = Dmx_Default_Value(rows[i].Default_Value, -1);
        if (value < 0 || value > 255)
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

std::string Dmx_Defaults_Xml_Text(const std::vector<DmxRow>& rows) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(tags::Root);
    document.append_child(pugi::node_comment).set_value(Version_Comment);
    for (const DmxRow& row : rows) {
        pugi::xml_node element = root.append_child(tags::Row);
        element.append_attribute(tags::Default_Value).set_value(row.Default_Value.c_str());
        element.append_attribute(tags::Mnemonic).set_value(row.Mnemonic.c_str());
    }
    return Xml_To_Text(document);
}

void Save_Dmx_Defaults(const std::filesystem::path& file, const std::vector<DmxRow>& rows,
                       bool keep_old_as_bad) {
    if (keep_old_as_bad)
        Keep_Damaged_File(file);
    Replace_File_Atomically(file, Dmx_Defaults_Xml_Text(rows));
}

} // namespace ordinor

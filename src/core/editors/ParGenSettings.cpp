/*
 * Reads, writes and checks the communication settings kept in ParGen.xml. A ParGenEdit value
 * indexes Edits and picks, through switches, an edit's element name and its limits and message.
 * The defaults table follows the enum's order, and Is_Gateway_Octet relies on it. Reading starts
 * from the defaults and replaces only the values it finds, while writing emits every value in a
 * fixed order. Controllo_Dati runs Check_ParGen_Edit over the edits in enum order and stops at the
 * first failure.
 */
#include "ParGenSettings.h"

#include "ParGenFormat.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"
#include "core/common/XmlFile.h"

#include <system_error>

namespace ordinor {

namespace tags = ParGenTags;

namespace {

const char* Edit_Tag(ParGenEdit edit) {
    switch (edit) {
    case ParGenEdit::DMX_Num_Channels:
        return tags::DMX_Num_Channels;
    case ParGenEdit::IP1:
    case ParGenEdit::IP2:
    case ParGenEdit::IP3:
    case ParGenEdit::IP4:
        // The octet's offset from IP1 picks the array entry, e.g. IP3 gives index 2.
        return tags::IP[static_cast<std::size_t>(edit) - static_cast<std::size_t>(ParGenEdit::IP1)];
    case ParGenEdit::SM1:
    case ParGenEdit::SM2:
    case ParGenEdit::SM3:
    case ParGenEdit::SM4:
        return tags::SM[static_cast<std::size_t>(edit) - static_cast<std::size_t>(ParGenEdit::SM1)];
    case ParGenEdit::GAT1:
    case ParGenEdit::GAT2:
    case ParGenEdit::GAT3:
    case ParGenEdit::GAT4:
        return tags::GAT[static_cast<std::size_t>(edit) - static_cast<std::size_t>(ParGenEdit::GAT1)];
    case ParGenEdit::Port:
        return tags::Port;
    }
    return "";
}

bool Is_Gateway_Octet(ParGenEdit edit) {
    // Relies on GAT1 to GAT4 being consecutive in ParGenEdit.
    return edit >= ParGenEdit::GAT1 && edit <= ParGenEdit::GAT4;
}

struct RangeCheck {
    int Min;
    int Max;
    // StringTable index of the message shown when the value is out of range.
    int Message;
};

RangeCheck Range_Of(ParGenEdit edit) {
    const auto offset = [edit](ParGenEdit first) { return static_cast<int>(edit) - static_cast<int>(first); };
    switch (edit) {
    case ParGenEdit::DMX_Num_Channels:
        return {24, 512, 1011};
    case ParGenEdit::Port:
        return {0, 65535, 1043};
    case ParGenEdit::IP1:
    case ParGenEdit::IP2:
    case ParGenEdit::IP3:
    case ParGenEdit::IP4:
        // The four octets of a group have consecutive messages: IP3 gives 1031 + 2 = 1033.
        return {0, 255, 1031 + offset(ParGenEdit::IP1)};
    case ParGenEdit::SM1:
    case ParGenEdit::SM2:
    case ParGenEdit::SM3:
    case ParGenEdit::SM4:
        return {0, 255, 1035 + offset(ParGenEdit::SM1)};
    case ParGenEdit::GAT1:
    case ParGenEdit::GAT2:
    case ParGenEdit::GAT3:
    case ParGenEdit::GAT4:
        return {0, 255, 1039 + offset(ParGenEdit::GAT1)};
    }
    return {0, 0, 0};
}

// The device keeps port 10000 for itself.
constexpr int Reserved_Port = 10000;

// text().set writes the value as the element's text content, as in
// <Modbus_TCP_Slave_Port>502</Modbus_TCP_Slave_Port>.
void Append_Value(pugi::xml_node root, const char* tag, const std::string& text) {
    root.append_child(tag).text().set(text.c_str());
}

} // namespace

ParGenSettings Default_ParGen_Settings() {
    ParGenSettings settings;
    // Listed in ParGenEdit order, so entry 13, "502", is the port.
    const char* defaults[ParGen_Edit_Count] = {"512", "192", "168", "0",   "5", "255", "255",
                                               "255", "0",   "192", "168", "0", "1",   "502"};
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i)
        settings.Edits[i] = defaults[i];
    return settings;
}

std::optional<std::string> ParGen_Value(pugi::xml_node root, const char* tag) {
    return Plain_Text_Of(First_Child_Element(root, tag));
}

ParGenSettings Read_ParGen_Settings(const std::filesystem::path& file) {
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored))
        return Default_ParGen_Settings();
    pugi::xml_document document;
    Load_Xml_File(document, file, ParGen_File_Limit);
    return ParGen_Settings_Of(First_Top_Level_Node(document));
}

ParGenSettings ParGen_Settings_Of(pugi::xml_node root) {
    ParGenSettings settings = Default_ParGen_Settings();
    if (auto text = ParGen_Value(root, tags::DMX_DMX)) {
        // Text that is not a number gives DMX_Out. A number other than 0 or 1, e.g. "2", gives
        // DMX_None, so the list shows no selection.
        const int index = Text_To_Int(*text, DMX_Out);
        settings.DMX_DMX = (index == DMX_In || index == DMX_Out) ? index : DMX_None;
    }
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i) {
        if (auto text = ParGen_Value(root, Edit_Tag(static_cast<ParGenEdit>(i))))
            settings.Edits[i] = *text;
    }
    if (auto text = ParGen_Value(root, tags::EN_GAT))
        settings.EN_GAT = *text == "1";
    if (auto text = ParGen_Value(root, tags::DMX_Map))
        settings.DMX_Map = *text == "1";
    return settings;
}

std::string ParGen_Xml_Text(const ParGenSettings& settings) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(tags::Root);
    document.append_child(pugi::node_comment).set_value(Version_Comment);

    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    const auto append_edit = [&](ParGenEdit edit) {
        Append_Value(root, Edit_Tag(edit), settings.Edit(edit));
    };
    // File order: the edits up to the gateway, then the gateway box before the port.
    Append_Value(root, tags::DMX_DMX, std::to_string(settings.DMX_DMX));
    // Covers every edit from DMX_Num_Channels through GAT4. With DMX_DMX, EN_GAT, Port and DMX_Map
    // added, that makes seventeen values.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(ParGenEdit::GAT4); ++i)
        append_edit(static_cast<ParGenEdit>(i));
    Append_Value(root, tags::EN_GAT, flag(settings.EN_GAT));
    append_edit(ParGenEdit::Port);
    Append_Value(root, tags::DMX_Map, flag(settings.DMX_Map));
    return Xml_To_Text(document);
}

void Save_ParGen_Settings(const std::filesystem::path& file, const ParGenSettings& settings,
                          bool keep_old_as_bad) {
    if (keep_old_as_bad)
        Keep_Damaged_File(file);
    Replace_File_Atomically(file, ParGen_Xml_Text(settings));
}

std::optional<int> Check_ParGen_Edit(ParGenEdit edit, const std::string& text, bool gateway_enabled) {
    // While the gateway is off its octets pass whatever they hold, so they never produce a message
    // then.
    if (Is_Gateway_Octet(edit) && !gateway_enabled)
        return std::nullopt;
    const RangeCheck range = Range_Of(edit);
    // The fallback -1 is below every minimum, so text that does not convert always fails.
    const int value = Text_To_Int(text, -1);
    const bool passes =
        value >= range.Min && value <= range.Max && !(edit == ParGenEdit::Port && value == Reserved_Port);
    if (passes)
        return std::nullopt;
    return range.Message;
}

std::optional<ParGenFailure> Controllo_Dati(const ParGenSettings& settings) {
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i) {
        const auto edit = static_cast<ParGenEdit>(i);
        if (auto message = Check_ParGen_Edit(edit, settings.Edit(edit), settings.EN_GAT))
            return ParGenFailure{edit, *message};
    }
    return std::nullopt;
}

} // namespace ordinor

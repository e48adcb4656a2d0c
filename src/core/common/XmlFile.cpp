#include "XmlFile.h"

#include "FileError.h"
#include "WholeFile.h"

#include <algorithm>
#include <sstream>

namespace ordinor {

namespace {

// Whitespace between elements is no node, but an element holding only blanks keeps them as its text.
constexpr unsigned Parse_Options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_pi | pugi::parse_doctype | pugi::parse_ws_pcdata_single;

std::pair<int, int> Line_And_Column(std::string_view text, ptrdiff_t offset) {
    offset = std::clamp<ptrdiff_t>(offset, 0, static_cast<ptrdiff_t>(text.size()));
    int line = 1;
    ptrdiff_t line_start = 0;
    for (ptrdiff_t i = 0; i < offset; ++i) {
        if (text[static_cast<size_t>(i)] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return {line, static_cast<int>(offset - line_start) + 1};
}

} // namespace

void Load_Xml_File(pugi::xml_document& document, const std::filesystem::path& file, const FileLimit& limit) {
    std::string text = Read_Regular_File(file, limit);
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), Parse_Options);
    if (!result) {
        auto [line, column] = Line_And_Column(text, result.offset);
        document.reset();
        throw FileError(file, result.description(), line, column);
    }
}

pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document) {
    return document.first_child();
}

std::optional<std::string> Plain_Text_Of(pugi::xml_node element) {
    if (element.type() != pugi::node_element)
        return std::nullopt;
    std::string text;
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            return std::nullopt;
        text += child.value();
    }
    return text;
}

pugi::xml_node First_Child_Element(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node child = parent.child(name); child; child = child.next_sibling(name)) {
        if (child.type() == pugi::node_element)
            return child;
    }
    return {};
}

std::optional<std::string> Section_Value(pugi::xml_node root, const char* section, const char* value) {
    pugi::xml_node element = First_Child_Element(First_Child_Element(root, section), value);
    if (!element)
        return std::nullopt;
    return Plain_Text_Of(element);
}

std::string Xml_To_Text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // pugixml writes a CR inside element text as it is, and every XML reader turns it into LF, so a
    // saved value would come back changed. As a character reference it survives. Our files hold no
    // comments or other nodes that could carry a CR, and attributes already escape it.
    std::string text = out.str();
    for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at))
        text.replace(at, 1, "&#13;");
    return text;
}

void Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& file) {
    Replace_File_Atomically(file, Xml_To_Text(document));
}

} // namespace ordinor

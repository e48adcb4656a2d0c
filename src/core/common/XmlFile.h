#pragma once
// What all our XML files share: how they are parsed (with every top-level node kept, so "the first
// top-level node is the root" means what it says), how a value is looked up, and how they are saved
// (no declaration, no indentation, UTF-8, replaced whole).
#include "FileLimits.h"

#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace ordinor {

// The comment every project file carries after its root element.
inline constexpr const char* Version_Comment = "SW_VERSION = 1.000";

// Parses the file, a regular file within `limit`; a file that cannot be read or is not well-formed
// raises FileError naming the line and column of the fault.
void Load_Xml_File(pugi::xml_document& document, const std::filesystem::path& file, const FileLimit& limit);

// The document's first top-level node whatever its kind; a declaration or comment in front of the root
// element is that node, and then no value is found below it.
pugi::xml_node First_Top_Level_Node(const pugi::xml_document& document);

// The first child element of that exact name. pugixml's own child() would also return a processing
// instruction whose target has the name, and a value would then hide behind it.
pugi::xml_node First_Child_Element(pugi::xml_node parent, const char* name);

// The text of an element whose content is plain text (an empty element gives ""); nothing for an
// element that holds other elements, comments or processing instructions.
std::optional<std::string> Plain_Text_Of(pugi::xml_node element);

// root/section/value, each the first child element of that exact name, read as plain text.
std::optional<std::string> Section_Value(pugi::xml_node root, const char* section, const char* value);

std::string Xml_To_Text(const pugi::xml_document& document);

// Writes the document atomically; raises FileError with the system's reason.
void Save_Xml_File(const pugi::xml_document& document, const std::filesystem::path& file);

} // namespace ordinor

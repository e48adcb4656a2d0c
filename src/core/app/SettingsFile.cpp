/*
 * Reads and writes the settings file as a root element of sections, each section holding value
 * elements. Reading never throws: a missing file gives the defaults, a file that fails to load is
 * marked Damaged, and each value falls back to its own default. Writing builds the whole document
 * first, then keeps any old file if asked, then replaces the file in one step.
 */
#include "SettingsFile.h"

#include "SettingsFileFormat.h"
#include "core/common/FileError.h"
#include "core/common/PlainName.h"
#include "core/common/WholeFile.h"
#include "core/common/XmlFile.h"

namespace ordinor {

namespace tags = SettingsTags;

namespace {

// When Section_Value finds no value, the given fallback is used.
std::string Text_Or(pugi::xml_node root, const char* section, const char* value, std::string fallback) {
    return Section_Value(root, section, value).value_or(std::move(fallback));
}

// Names become part of a path: one that could leave its folder falls back to the default.
std::string Plain_Name_Or(pugi::xml_node root, const char* section, const char* value, std::string fallback) {
    std::string name = Text_Or(root, section, value, fallback);
    // The fallback itself is returned without this check.
    return Is_Plain_Name(name) ? name : fallback;
}

bool Flag(pugi::xml_node root, const char* value) {
    // Only the exact text "1" sets a flag. A missing value, "true" or any other text leaves it
    // false, and false is every flag's default. All four flags are read from the lastinternet
    // section.
    return Section_Value(root, tags::Last_Internet, value) == "1";
}

void Append_Value(pugi::xml_node section, const char* name, const std::string& text) {
    section.append_child(name).text().set(text.c_str());
}

} // namespace

StoredSettings Read_Settings_File(const std::filesystem::path& file) {
    StoredSettings stored;
    std::error_code ignored;
    // symlink_status counts a link itself as present. A failed query also counts as no file here,
    // so it gives all defaults and no Damaged mark.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ignored)))
        return stored;
    pugi::xml_document document;
    try {
        // Any FileError while loading means the whole file is treated as damaged and all defaults
        // are used.
        Load_Xml_File(document, file, Settings_File_Limit);
    } catch (const FileError&) {
        stored.Damaged = true;
        return stored;
    }
    pugi::xml_node root = First_Top_Level_Node(document);
    // A declaration or comment in front gives every value its default, as defined, but the file is no
    // settings file this program wrote, so it is kept when the next save replaces it.
    stored.Damaged = root.type() != pugi::node_element;
    // The default values are taken from a default AppSettings, so the defaults are defined only in
    // AppSettings.
    const AppSettings defaults;
    // The fallback is empty, so a missing or refused name means there is no project to restore.
    stored.Project_Name = Plain_Name_Or(root, tags::Last_Project, tags::Project_Name, "");
    stored.Settings.IP_Address = Text_Or(root, tags::Last_Ip_Address, tags::Ip_Address, defaults.IP_Address);
    stored.Settings.Language = Plain_Name_Or(root, tags::Last_Language, tags::Language, defaults.Language);
    stored.Settings.Enable_Internet = Flag(root, tags::Enable_Internet);
    stored.Settings.Enable_Update = Flag(root, tags::Enable_Update);
    stored.Settings.Enable_Jump_Field_Tables = Flag(root, tags::Enable_Jump_Field_Tables);
    stored.Settings.Double_Click_Auto_Size = Flag(root, tags::Double_Click_Auto_Size);
    return stored;
}

void Write_Settings_File(const std::filesystem::path& file, const AppSettings& settings,
                         const std::string& project_name, bool keep_old_as_bad) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(tags::Root);
    Append_Value(root.append_child(tags::Last_Project), tags::Project_Name, project_name);
    Append_Value(root.append_child(tags::Last_Ip_Address), tags::Ip_Address, settings.IP_Address);
    Append_Value(root.append_child(tags::Last_Language), tags::Language, settings.Language);
    pugi::xml_node internet = root.append_child(tags::Last_Internet);
    auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    Append_Value(internet, tags::Enable_Internet, flag(settings.Enable_Internet));
    Append_Value(internet, tags::Enable_Update, flag(settings.Enable_Update));
    Append_Value(internet, tags::Enable_Jump_Field_Tables, flag(settings.Enable_Jump_Field_Tables));
    Append_Value(internet, tags::Double_Click_Auto_Size, flag(settings.Double_Click_Auto_Size));
    // The text is complete before the file is touched, so an error while forming it leaves the old
    // file in place.
    const std::string text = Xml_To_Text(document);
    // The old file must be kept before the replace, because the replace overwrites it.
    if (keep_old_as_bad)
        Keep_Damaged_File(file);
    Replace_File_Atomically(file, text);
}

} // namespace ordinor

/*
 * Builds the venue sheet, with one row for each project folder in the PROJECTS folder, read the
 * same way compiling reads it. Read_Venue lists the folders and sorts them with Name_Before.
 * Read_Venue_Row fills each row's Settings, Bank and Values from the project files, then records
 * the stored image. A failure in a project's own files becomes that row's Error instead of
 * escaping. Image_State compares the stored image with a fresh Serialise_Bank of the row's Bank.
 * Apply_Settings replaces a row's settings by passing them through their written XML text.
 */
#include "VenueSheet.h"

#include "core/app/ActiveProject.h"
#include "core/common/FileChecks.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/PlainName.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"
#include "core/common/XmlFile.h"
#include "core/project/ProjectStore.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

Ipv4 To_Ipv4(const std::array<std::uint8_t, 4>& octets) {
    return Ipv4{octets};
}

// A link, or on Windows a junction, is never followed.
fs::file_type Own_Type(const fs::path& path) {
    return Own_Status(path).Type;
}

// Stored_Image_Present is set from existence alone. A file that exists but fails to read, or has
// the wrong size, leaves Stored_Image empty while Present is true, and Image_State then reports
// Outdated rather than Missing.
void Read_Stored_Image(VenueRow& row) {
    const fs::path file = Bank_File(row.Folder);
    row.Stored_Image_Present = Own_Type(file) != fs::file_type::not_found;
    if (!row.Stored_Image_Present)
        return;
    try {
        // Any size other than Image_Size, larger or smaller, leaves Stored_Image unset.
        const std::string bytes = Read_Regular_File(file, Image_File_Limit);
        if (bytes.size() != Image_Size)
            return;
        BankImage image{};
        std::memcpy(image.data(), bytes.data(), Image_Size);
        row.Stored_Image = image;
    } catch (const std::exception&) {
        // An image that cannot be read is one that must be compiled again: its state says so.
    }
}

// ActiveProject is used here only to derive the file paths from the folder. Settings start at
// their defaults, so a project without ParGen.xml still gets Values. Load errors propagate to
// Read_Venue_Row. Values come last because they need both Bank.Record and Settings.
void Read_Project_Files(VenueRow& row) {
    ActiveProject project;
    project.Project_Folder = row.Folder;
    project.Set_Files();
    row.Configured = Own_Type(project.ParGen_File) != fs::file_type::not_found;
    row.Settings = Default_ParGen_Settings();
    if (row.Configured) {
        pugi::xml_document document;
        Load_Xml_File(document, project.ParGen_File, ParGen_File_Limit);
        const pugi::xml_node root = First_Top_Level_Node(document);
        row.Settings = ParGen_Settings_Of(root);
        Read_ParGen_Record(root, row.Bank.Record);
    }
    row.Bank.Dmx_Default_Bytes = Read_Dmx_Default_Bytes(project.DMX_Default_File);
    row.Values = Values_Of(row.Bank, row.Settings);
}

} // namespace

// Comparing ignoring case first and bytes second gives distinct names a fixed order. For example,
// "Zeta" and "alpha" lower to 'z' > 'a', so alpha comes first. For "abc" and "ABC", neither is
// less ignoring case, and they are equal ignoring case, so the byte compare puts "ABC" first
// because 'A' (65) < 'a' (97).
bool Name_Before(const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Lower_Ascii(x)) < static_cast<unsigned char>(Lower_Ascii(y));
    });
    // The byte comparison is reached only when the names are equal ignoring case and neither is
    // less.
    if (less || !Equal_Ignoring_Ascii_Case(a, b))
        return less;
    return a < b;
}

VenueValues Values_Of(const CompiledBank& bank, const ParGenSettings& settings) {
    const ConfigRecord& record = bank.Record;
    VenueValues values;
    values.Address = To_Ipv4(record.Slave_IP);
    values.Mask = To_Ipv4(record.Slave_SM);
    // Gateway stays empty unless EN_GAT is set, so ticking the gateway changes the VenueValues
    // equality.
    if (settings.EN_GAT)
        values.Gateway = To_Ipv4(record.Slave_GAT);
    values.Port = record.Slave_Port;
    values.Direction_In = settings.DMX_DMX == DMX_In;
    values.Channels = values.Direction_In ? record.DMX_In_Channels : record.DMX_Out_Channels;
    // Only the lowest bit of Map_Flags is read.
    values.Map = (record.Map_Flags & 1) != 0;
    return values;
}

BankImage Expected_Image(const VenueRow& row) {
    return Serialise_Bank(row.Bank);
}

ImageState Image_State(const VenueRow& row) {
    if (!row.Stored_Image_Present)
        return ImageState::Missing;
    // A present file with no Stored_Image is one that could not be read as an image.
    if (!row.Stored_Image || *row.Stored_Image != Expected_Image(row))
        return ImageState::Outdated;
    return ImageState::Ok;
}

// Settings are set to their defaults before the try block, so a row that fails still carries
// defaults.
VenueRow Read_Venue_Row(const fs::path& projects_folder, const std::string& name) {
    VenueRow row;
    row.Name = name;
    row.Folder = projects_folder / Path_From_Utf8(name);
    row.Settings = Default_ParGen_Settings();
    try {
        Require_Project_Folder(row.Folder);
        Read_Project_Files(row);
    } catch (const std::exception& error) {
        // A FileError names the file and the place; anything else (memory) is named after the project.
        row.Error = dynamic_cast<const FileError*>(&error) ? error.what()
                                                           : Path_To_Utf8(row.Folder) + ": " + error.what();
        // This early return skips Read_Stored_Image, so an errored row keeps Stored_Image_Present
        // false.
        return row;
    }
    Read_Stored_Image(row);
    return row;
}

void Require_Projects_Folder(const fs::path& projects_folder) {
    std::error_code error;
    if (!fs::is_directory(projects_folder, error))
        throw FileError(projects_folder, error ? error.message() : "not a folder");
}

std::vector<VenueRow> Read_Venue(const fs::path& projects_folder) {
    Require_Projects_Folder(projects_folder);
    std::error_code error;
    std::vector<VenueRow> rows;
    // An error on opening or on any increment ends the loop and is raised after it, discarding the
    // rows already read.
    for (fs::directory_iterator entry(projects_folder, error), end; entry != end; entry.increment(error)) {
        if (error)
            break;
        const std::string name = Path_To_Utf8(entry->path().filename());
        if (!Is_Plain_Name(name))
            continue;
        // An error from is_directory is ignored, so a broken link counts as not a folder and gets
        // no row.
        std::error_code ignored;
        const fs::file_type own = Own_Type(entry->path());
        // A link to a folder looks like a project to the engineer, so it is listed with the reason it
        // is not one; a link to anything else is not a project at all.
        if (own == fs::file_type::directory ||
            (own == fs::file_type::symlink && fs::is_directory(entry->path(), ignored)))
            rows.push_back(Read_Venue_Row(projects_folder, name));
    }
    if (error)
        throw FileError(projects_folder, error.message());
    // Sorting after reading makes the order independent of the order the directory is listed in.
    std::sort(rows.begin(), rows.end(), [](const VenueRow& a, const VenueRow& b) { return Name_Before(a.Name, b.Name); });
    return rows;
}

// Bank.Dmx_Default_Bytes, Stored_Image and Stored_Image_Present are left untouched. Configured
// becomes true because a save writes ParGen.xml.
void Apply_Settings(VenueRow& row, const ParGenSettings& settings) {
    // Through the written text and the image's own reader, so the row shows what a save and a compile
    // will really give.
    pugi::xml_document document;
    const std::string text = ParGen_Xml_Text(settings);
    document.load_buffer(text.data(), text.size());
    ConfigRecord record;
    Read_ParGen_Record(document.first_child(), record);
    row.Settings = settings;
    row.Bank.Record = record;
    row.Configured = true;
    row.Values = Values_Of(row.Bank, settings);
}

} // namespace ordinor

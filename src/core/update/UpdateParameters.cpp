/*
 * Builds the XML text that the update utility reads and stores it whole in the parameter file.
 * Ethernet_Update_Xml writes fixed header values and the typed device address into a root element,
 * then adds one Operation element per part the option asks for, each filled by Add_Operation from
 * an OperationKind. The path helpers give the fixed file names in the master and application
 * folders.
 */
#include "UpdateParameters.h"

#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "core/image/ConfigImage.h"

#include <pugixml.hpp>
#include <sstream>

namespace ordinor {

namespace {

// The rows in which the two kinds of operation differ.
struct OperationKind {
    std::string File_Name;
    const char* Start_Address;
    const char* Bank_Type;
    const char* Write_CSS;
    const char* Address_CSS;
    bool Go_To_App_After;
};

// An empty text still appends the element, left without content, so every element is present in
// the file.
void Add(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node element = parent.append_child(name);
    if (!text.empty())
        element.text().set(text.c_str());
}

// Writes the elements in one fixed order; the two ports are the same values as the root's
// Boot_Port and Boot_Port_Sec.
void Add_Operation(pugi::xml_node operations, const OperationKind& kind, bool read_back) {
    pugi::xml_node operation = operations.append_child("Operation");
    Add(operation, "Ope_Protection_Enabled", "");
    Add(operation, "Ope_GoToBoot_Before", "0");
    Add(operation, "Ope_GoToApp_Before", "0");
    Add(operation, "Ope_IP_Address", "");
    Add(operation, "Ope_Port", "2008");
    Add(operation, "Ope_Port_Sec", "2007");
    Add(operation, "Ope_Erase_Memory", "0");
    Add(operation, "Ope_FileName", kind.File_Name);
    Add(operation, "Ope_Start_Address", kind.Start_Address);
    Add(operation, "Ope_Memory_Type", "0");
    Add(operation, "Ope_Bank_Type", kind.Bank_Type);
    Add(operation, "Ope_Read_Back", read_back ? "1" : "0");
    Add(operation, "Ope_Write_CSS", kind.Write_CSS);
    Add(operation, "Ope_Address_CSS", kind.Address_CSS);
    Add(operation, "Ope_Command_CSS", "0x0B");
    Add(operation, "Ope_GoToApp_After", kind.Go_To_App_After ? "1" : "0");
}

} // namespace

std::filesystem::path Firmware_Image_File(const std::filesystem::path& master_folder) {
    return master_folder / "Img812-V350.sim";
}

std::filesystem::path Parameter_File(const std::filesystem::path& app_folder) {
    return app_folder / "Ethernet_Update.xml";
}

// The .exe ending is used only on Windows; elsewhere the native program name has none.
std::filesystem::path Update_Utility_File(const std::filesystem::path& app_folder) {
#ifdef _WIN32
    return app_folder / "Ethernet_Update.exe";
#else
    return app_folder / "Ethernet_Update";
#endif
}

std::string Joined_Address(const std::array<std::string, 4>& boxes) {
    return boxes[0] + "." + boxes[1] + "." + boxes[2] + "." + boxes[3];
}

std::string Ethernet_Update_Xml(const UpdateParameters& parameters) {
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Ethernet_Update");
    Add(root, "Version", "1000");
    Add(root, "Title", "Veltrane - QT812-V350 Ethernet Update");
    Add(root, "IP_Address_Dev", Joined_Address(parameters.Address_Boxes));
    Add(root, "Application_Port", "10000");
    Add(root, "Boot_Port", "2008");
    Add(root, "Boot_Port_Sec", "2007");
    Add(root, "Address_Protection", "0x78000");
    Add(root.append_child("Protections"), "Protection", Update_Protection_Code);
    pugi::xml_node operations = root.append_child("Operations");
    // Option 0 gives both operations, 1 only firmware, 2 only configuration; any other value also
    // gives both, since it equals neither.
    const bool firmware = parameters.Option != Configuration_Only;
    const bool configuration = parameters.Option != Firmware_Only;
    // Firmware goes first and asks to go to the application afterwards only when no configuration
    // follows, so with option 0 only the last operation starts the application.
    if (firmware)
        Add_Operation(operations,
                      {Path_To_Utf8(Firmware_Image_File(parameters.Master_Folder)), "0x8000", "1", "1",
                       "0x78100", !configuration},
                      parameters.Read_Back);
    if (configuration)
        Add_Operation(
            operations,
            {Path_To_Utf8(Bank_File(parameters.Project_Folder)), "0x68000", "2", "0", "0x50100", true},
            parameters.Read_Back);
    // The XML library's own layout: declaration and indentation.
    std::ostringstream out;
    document.save(out);
    return out.str();
}

// The text is built in full before the file is touched, so a failure while building leaves the old
// file as it was.
void Compile_XML_Parameter(const std::filesystem::path& file, const UpdateParameters& parameters) {
    Replace_File_Atomically(file, Ethernet_Update_Xml(parameters));
}

} // namespace ordinor

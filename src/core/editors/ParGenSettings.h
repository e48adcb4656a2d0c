#pragma once
// The communication settings of a project as the editor holds them: numbers stay the texts the user
// typed, so that "007" is written back as "007"; they are parsed only to be checked.
#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace ordinor {

// The fourteen edit fields, in the order they are checked.
enum class ParGenEdit : std::size_t {
    DMX_Num_Channels,
    IP1,
    IP2,
    IP3,
    IP4,
    SM1,
    SM2,
    SM3,
    SM4,
    GAT1,
    GAT2,
    GAT3,
    GAT4,
    Port,
};
inline constexpr std::size_t ParGen_Edit_Count = 14;

// Direction list index; anything else read from the file leaves the list without a selection.
inline constexpr int DMX_In = 0;
inline constexpr int DMX_Out = 1;
inline constexpr int DMX_None = -1;

struct ParGenSettings {
    int DMX_DMX = DMX_Out;
    std::array<std::string, ParGen_Edit_Count> Edits;
    bool EN_GAT = false;
    bool DMX_Map = false;

    std::string& Edit(ParGenEdit edit) { return Edits[static_cast<std::size_t>(edit)]; }
    const std::string& Edit(ParGenEdit edit) const { return Edits[static_cast<std::size_t>(edit)]; }

    bool operator==(const ParGenSettings&) const = default;
};

// What the editor shows for a project without ParGen.xml: OUT, 512 channels, 192.168.0.5/255.255.255.0,
// gateway 192.168.0.1 not enabled, port 502, one channel per register off.
ParGenSettings Default_ParGen_Settings();

// The first child element of `root` with that name, when it holds plain text. Every reader of
// ParGen.xml looks its values up this way, each with defaults of its own.
std::optional<std::string> ParGen_Value(pugi::xml_node root, const char* tag);

// Reads the file; a missing file gives the defaults. A setting whose element is missing or holds other
// elements takes its default, independently of the others. A file that cannot be read or parsed raises
// FileError naming line and column.
ParGenSettings Read_ParGen_Settings(const std::filesystem::path& file);
// The same reading of a document already parsed; `root` is its first top-level node.
ParGenSettings ParGen_Settings_Of(pugi::xml_node root);

// The whole file: root Par_Gen with the seventeen values in their fixed order, then the version comment.
std::string ParGen_Xml_Text(const ParGenSettings& settings);

// Replaces the file whole. With `keep_old_as_bad` the file found there is first copied, unchanged, to
// "<file>.bad", so a damaged hand-written file the editor could not read is not lost by the save.
// Failures raise FileError; then the file is as it was.
void Save_ParGen_Settings(const std::filesystem::path& file, const ParGenSettings& settings,
                          bool keep_old_as_bad);

// The StringTable index of the message for `text` in `edit` when it fails its range check, else nothing.
// Gateway octets are checked only while the gateway is enabled.
std::optional<int> Check_ParGen_Edit(ParGenEdit edit, const std::string& text, bool gateway_enabled);

struct ParGenFailure {
    ParGenEdit Edit;
    int Message; // StringTable index
};

// The checks of OK, in their fixed order; the first one that fails, or nothing when all pass.
std::optional<ParGenFailure> Controllo_Dati(const ParGenSettings& settings);

} // namespace ordinor

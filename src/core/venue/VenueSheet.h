#pragma once
// A venue is the PROJECTS folder seen whole: one row per project with what its converter will really
// get, i.e. the values its configuration image carries (the same reading as compiling, fallbacks
// included), beside the texts Set Communication shows and checks.
#include "Ipv4.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ordinor {

enum class ImageState {
    Ok,       // bin/bank.bin is what compiling gives now
    Missing,  // there is no bin/bank.bin
    Outdated, // bin/bank.bin differs from what compiling gives now, or cannot be read
};

// What the image carries, field by field.
struct VenueValues {
    Ipv4 Address;
    Ipv4 Mask;
    std::optional<Ipv4> Gateway; // none when the gateway is not ticked
    std::uint16_t Port = 0;
    bool Direction_In = false;
    std::uint16_t Channels = 0;
    bool Map = false;
    bool operator==(const VenueValues&) const = default;
};

struct VenueRow {
    std::string Name;
    std::filesystem::path Folder;
    // Why a project file could not be read; when set, nothing below is meaningful.
    std::string Error;
    bool Configured = false; // ParGen.xml is there
    ParGenSettings Settings; // the texts Set Communication shows
    CompiledBank Bank;       // what compiling gives now
    VenueValues Values;      // read from Bank
    std::optional<BankImage> Stored_Image; // bin/bank.bin when it is there and reads as an image
    bool Stored_Image_Present = false;     // bin/bank.bin exists, readable or not

    bool Is_Readable() const { return Error.empty(); }
};

// The values an image built from `bank` carries; whether the gateway is ticked and the direction are
// read from `settings`, whose rules for them are the image's ("1" ticks, "0" is IN).
VenueValues Values_Of(const CompiledBank& bank, const ParGenSettings& settings);

// Compares the stored image with what compiling gives now.
ImageState Image_State(const VenueRow& row);

// One project, read as compiling reads it. Never throws for a project's own files: a damaged file, a
// linked folder or an unreadable image becomes the row's Error or image state.
VenueRow Read_Venue_Row(const std::filesystem::path& projects_folder, const std::string& name);

// The sheet's order of names: ASCII case ignored, then byte by byte.
bool Name_Before(const std::string& a, const std::string& b);

// Raises FileError unless `projects_folder` is a folder.
void Require_Projects_Folder(const std::filesystem::path& projects_folder);

// Every project folder below `projects_folder`, sorted by name (ASCII case ignored); a folder that is a
// symbolic link is a row with its reason, never followed. A missing or unreadable PROJECTS folder raises
// FileError.
std::vector<VenueRow> Read_Venue(const std::filesystem::path& projects_folder);

// The row as it will be once `settings` are saved as Set Communication saves them: the values and the
// image compiled from them (the DMX bytes stay the row's own). The stored image is kept, so the image
// state says whether a compile is needed afterwards.
void Apply_Settings(VenueRow& row, const ParGenSettings& settings);

// The image compiling gives now for a readable row.
BankImage Expected_Image(const VenueRow& row);

} // namespace ordinor

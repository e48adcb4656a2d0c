#pragma once
// What a name stands for on Windows, decided from what the system says of the name itself, without
// following it: its attributes (FILE_ATTRIBUTE_*) and, for a reparse point, its reparse tag
// (IO_REPARSE_TAG_*). Windows presents many ordinary files as reparse points: the files of a OneDrive
// folder (cloud placeholders, even when kept on the device), deduplicated and compressed (WOF) files,
// files of an archive store. Those are read like any other. Only what leads elsewhere is refused: the
// tags Windows marks as name surrogates (symbolic links, junctions and mount points, WSL's links) and an
// application alias; and a tag that cannot be read or reads 0, which is how Wine shows a symbolic link
// of its host.
// Plain numbers, no <windows.h>: this is a pure function, built and tested on every system with
// made-up attributes and tags, since no test system can make most of these files. The Windows file
// checks (core/common/windows) are its only users; they check the numbers against the system's.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ordinor {

namespace windows_file {
inline constexpr std::uint32_t Attribute_Read_Only = 0x1;         // FILE_ATTRIBUTE_READONLY
inline constexpr std::uint32_t Attribute_Directory = 0x10;        // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t Attribute_Archive = 0x20;          // FILE_ATTRIBUTE_ARCHIVE
inline constexpr std::uint32_t Attribute_Device = 0x40;           // FILE_ATTRIBUTE_DEVICE
inline constexpr std::uint32_t Attribute_Normal = 0x80;           // FILE_ATTRIBUTE_NORMAL
inline constexpr std::uint32_t Attribute_Sparse = 0x200;          // FILE_ATTRIBUTE_SPARSE_FILE
inline constexpr std::uint32_t Attribute_Reparse_Point = 0x400;   // FILE_ATTRIBUTE_REPARSE_POINT
inline constexpr std::uint32_t Attribute_Compressed = 0x800;      // FILE_ATTRIBUTE_COMPRESSED
inline constexpr std::uint32_t Attribute_Offline = 0x1000;        // FILE_ATTRIBUTE_OFFLINE
inline constexpr std::uint32_t Attribute_Pinned = 0x80000;        // FILE_ATTRIBUTE_PINNED
inline constexpr std::uint32_t Attribute_Unpinned = 0x100000;     // FILE_ATTRIBUTE_UNPINNED
inline constexpr std::uint32_t Attribute_Recall_On_Open = 0x40000;        // FILE_ATTRIBUTE_RECALL_ON_OPEN
inline constexpr std::uint32_t Attribute_Recall_On_Data_Access = 0x400000; // ..._RECALL_ON_DATA_ACCESS

// The bit IsReparseTagNameSurrogate tests: the reparse point stands for another named entity.
inline constexpr std::uint32_t Tag_Name_Surrogate_Bit = 0x20000000;
inline constexpr std::uint32_t Tag_Mount_Point = 0xA0000003;   // a junction or a mounted volume
inline constexpr std::uint32_t Tag_Symlink = 0xA000000C;
inline constexpr std::uint32_t Tag_Lx_Symlink = 0xA000001D;    // a symbolic link made by WSL
inline constexpr std::uint32_t Tag_App_Exec_Link = 0x8000001B; // an application alias (WindowsApps)
inline constexpr std::uint32_t Tag_Af_Unix = 0x80000023;       // a Unix socket
inline constexpr std::uint32_t Tag_Lx_Fifo = 0x80000024;       // WSL's FIFO, character and block devices
inline constexpr std::uint32_t Tag_Lx_Chr = 0x80000025;
inline constexpr std::uint32_t Tag_Lx_Blk = 0x80000026;
inline constexpr std::uint32_t Tag_Hsm = 0xC0000004;
inline constexpr std::uint32_t Tag_Dedup = 0x80000013;
inline constexpr std::uint32_t Tag_Wof = 0x80000017;           // a file compressed by the system
inline constexpr std::uint32_t Tag_Cloud = 0x9000001A;         // OneDrive and other cloud files: CLOUD to CLOUD_F
inline constexpr std::uint32_t Tag_Cloud_3 = 0x9000301A;
inline constexpr std::uint32_t Tag_Cloud_F = 0x9000F01A;
inline constexpr std::uint32_t Tag_OneDrive = 0x80000021;
inline constexpr std::uint32_t Tag_Storage_Sync = 0x8000001E;  // Azure File Sync
inline constexpr std::uint32_t Tag_Projfs = 0x9000001C;
} // namespace windows_file

enum class WindowsFileKind {
    File,   // read and replaced like any file
    Folder, // a real folder (a OneDrive folder included)
    Link,   // leads elsewhere, or cannot be told from something that does: never followed
    Other,  // a device, a socket or a FIFO: not a file
};

// `attributes` are the name's own; `reparse_tag` its reparse tag, std::nullopt when it could not be read.
// The tag counts only when the attributes hold FILE_ATTRIBUTE_REPARSE_POINT.
WindowsFileKind Windows_File_Kind(std::uint32_t attributes, std::optional<std::uint32_t> reparse_tag);

// The type Own_Status (FileChecks.h) gives on Windows for each kind: regular, directory, symlink, and
// unknown for Other. Only a directory is a project folder or a bin folder to write into.
std::filesystem::file_type File_Type_Of(WindowsFileKind kind);

} // namespace ordinor

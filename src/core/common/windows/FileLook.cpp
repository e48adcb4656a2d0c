/*
 * Reads what Windows reports about a name without following it and turns that into a
 * WindowsFileKind through Windows_File_Kind. Look_At first answers paths beyond the length limits
 * with ERROR_FILENAME_EXCED_RANGE, then reads the attributes, and fetches a reparse tag only for a
 * reparse point. The tag comes from a handle opened on the name itself, or else from the folder's
 * listing. The static_asserts tie the constants of the judgement to the system's headers, so any
 * mismatch stops the build. Kind_Of_Open_File and Same_Open_File ask the same questions of handles
 * already open, for callers that check again after opening.
 */
#include "core/common/windows/FileLook.h"

#include <optional>
#include <string_view>

namespace ordinor {

namespace fs = std::filesystem;

// The numbers the pure decision is written with are the system's own.
static_assert(windows_file::Attribute_Read_Only == FILE_ATTRIBUTE_READONLY);
static_assert(windows_file::Attribute_Directory == FILE_ATTRIBUTE_DIRECTORY);
static_assert(windows_file::Attribute_Archive == FILE_ATTRIBUTE_ARCHIVE);
static_assert(windows_file::Attribute_Device == FILE_ATTRIBUTE_DEVICE);
static_assert(windows_file::Attribute_Normal == FILE_ATTRIBUTE_NORMAL);
static_assert(windows_file::Attribute_Sparse == FILE_ATTRIBUTE_SPARSE_FILE);
static_assert(windows_file::Attribute_Reparse_Point == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(windows_file::Attribute_Compressed == FILE_ATTRIBUTE_COMPRESSED);
static_assert(windows_file::Attribute_Offline == FILE_ATTRIBUTE_OFFLINE);
// (PINNED, UNPINNED and the two RECALL attributes of cloud files are newer than mingw's headers.)
static_assert(IsReparseTagNameSurrogate(windows_file::Tag_Name_Surrogate_Bit));
// With every other bit set and this one clear the macro says no, so the surrogate test turns on
// this bit.
static_assert(!IsReparseTagNameSurrogate(~windows_file::Tag_Name_Surrogate_Bit));
static_assert(windows_file::Tag_Mount_Point == static_cast<std::uint32_t>(IO_REPARSE_TAG_MOUNT_POINT));
static_assert(windows_file::Tag_Symlink == static_cast<std::uint32_t>(IO_REPARSE_TAG_SYMLINK));
static_assert(windows_file::Tag_App_Exec_Link == static_cast<std::uint32_t>(IO_REPARSE_TAG_APPEXECLINK));
static_assert(windows_file::Tag_Af_Unix == static_cast<std::uint32_t>(IO_REPARSE_TAG_AF_UNIX));
static_assert(windows_file::Tag_Hsm == static_cast<std::uint32_t>(IO_REPARSE_TAG_HSM));
static_assert(windows_file::Tag_Dedup == static_cast<std::uint32_t>(IO_REPARSE_TAG_DEDUP));
static_assert(windows_file::Tag_Wof == static_cast<std::uint32_t>(IO_REPARSE_TAG_WOF));
static_assert(windows_file::Tag_Cloud == static_cast<std::uint32_t>(IO_REPARSE_TAG_CLOUD));
static_assert(windows_file::Tag_Cloud_3 == static_cast<std::uint32_t>(IO_REPARSE_TAG_CLOUD_3));
static_assert(windows_file::Tag_Cloud_F == static_cast<std::uint32_t>(IO_REPARSE_TAG_CLOUD_F));
static_assert(windows_file::Tag_OneDrive == static_cast<std::uint32_t>(IO_REPARSE_TAG_ONEDRIVE));
static_assert(windows_file::Tag_Storage_Sync == static_cast<std::uint32_t>(IO_REPARSE_TAG_STORAGE_SYNC));
static_assert(windows_file::Tag_Projfs == static_cast<std::uint32_t>(IO_REPARSE_TAG_PROJFS));

namespace {

// Both limits count UTF-16 units, since Exceeds_Windows_Limits compares native().size() of the
// wide path.
constexpr std::size_t Longest_Name = 255;
constexpr std::size_t Longest_Path = 32767;

// Opening for the attributes alone reads no content, so a cloud file is not fetched.
constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::optional<DWORD> Reparse_Tag(const fs::path& path) {
    // BACKUP_SEMANTICS lets a folder, and so a junction, be opened; OPEN_REPARSE_POINT opens the
    // link itself rather than its target.
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, Share_All, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        FILE_ATTRIBUTE_TAG_INFO information{};
        const BOOL read = ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information,
                                                         sizeof information);
        ::CloseHandle(handle);
        // A failed query falls through to the listing below rather than giving up.
        if (read)
            return information.ReparseTag;
    }
    // The folder's listing holds the tag as well; a name with wildcards would be a pattern there.
    if (path.native().find_first_of(L"*?") != std::wstring::npos)
        return std::nullopt;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return std::nullopt;
    ::FindClose(search);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return std::nullopt; // changed in between: not the reparse point judged
    // For an entry with the reparse attribute, FindFirstFileW puts the reparse tag in dwReserved0.
    return found.dwReserved0;
}

} // namespace

bool Exceeds_Windows_Limits(const fs::path& path) {
    if (path.native().size() > Longest_Path)
        return true;
    // Each component is checked, so a 256-unit file name fails even in a short path.
    for (const fs::path& part : path)
        if (part.native().size() > Longest_Name)
            return true;
    return false;
}

FileLook Look_At(const fs::path& path) {
    FileLook look;
    if (Exceeds_Windows_Limits(path)) {
        look.Error = ERROR_FILENAME_EXCED_RANGE;
        return look;
    }
    // GetFileAttributesW reports a link's own attributes, not those of its target.
    look.Attributes = ::GetFileAttributesW(path.c_str());
    if (!look.Found()) {
        look.Error = ::GetLastError();
        return look;
    }
    // Left empty for a plain file, or when no tag could be read, and then only the attributes are
    // judged.
    std::optional<std::uint32_t> tag;
    if (look.Is_Reparse_Point())
        tag = Reparse_Tag(path);
    look.Kind = Windows_File_Kind(look.Attributes, tag);
    return look;
}

WindowsFileKind Kind_Of_Open_File(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO information{};
    // When the system cannot say, the handle counts as a link, which Refuse_Unless_File turns
    // away.
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information, sizeof information))
        return WindowsFileKind::Link;
    return Windows_File_Kind(information.FileAttributes, information.ReparseTag);
}

bool Same_Open_File(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    // Either query failing makes the answer false; volume serial and file index together identify
    // one file.
    return ::GetFileInformationByHandle(first, &a) && ::GetFileInformationByHandle(second, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace ordinor

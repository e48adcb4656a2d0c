#include "WindowsFileKind.h"

namespace ordinor {

using namespace windows_file;

WindowsFileKind Windows_File_Kind(std::uint32_t attributes, std::optional<std::uint32_t> reparse_tag) {
    if ((attributes & Attribute_Reparse_Point) != 0) {
        // A tag that cannot be read, or 0 (no valid tag; Wine gives it for a link of its host), may lead
        // anywhere.
        if (!reparse_tag || *reparse_tag == 0)
            return WindowsFileKind::Link;
        const std::uint32_t tag = *reparse_tag;
        if ((tag & Tag_Name_Surrogate_Bit) != 0 || tag == Tag_App_Exec_Link)
            return WindowsFileKind::Link;
        if (tag == Tag_Af_Unix || tag == Tag_Lx_Fifo || tag == Tag_Lx_Chr || tag == Tag_Lx_Blk)
            return WindowsFileKind::Other;
        // Any other tag (cloud, deduplicated, compressed, archived...) is the system's way of keeping
        // the file's own content: the attributes alone tell what it is.
    }
    if ((attributes & Attribute_Device) != 0)
        return WindowsFileKind::Other;
    if ((attributes & Attribute_Directory) != 0)
        return WindowsFileKind::Folder;
    return WindowsFileKind::File;
}

std::filesystem::file_type File_Type_Of(WindowsFileKind kind) {
    switch (kind) {
    case WindowsFileKind::File:
        return std::filesystem::file_type::regular;
    case WindowsFileKind::Folder:
        return std::filesystem::file_type::directory;
    case WindowsFileKind::Link:
        return std::filesystem::file_type::symlink;
    case WindowsFileKind::Other:
        break;
    }
    return std::filesystem::file_type::unknown;
}

} // namespace ordinor

#include "core/common/WholeFile.h"

#include "core/common/FileError.h"
#include "core/common/windows/FileLook.h"
#include "core/common/windows/WinText.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <utility>

#include <windows.h>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

std::string Reason(DWORD error) {
    return System_Message(error);
}

const char* const Link_Reason = "the file is a symbolic link or junction, which is not followed";
const char* const Not_Regular_Reason = "the file is not a regular file";
const char* const Changed_Reason = "the file was replaced while it was opened";

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool closed = !Valid() || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Reading never stands in the way of another program: it may read, write, rename or delete meanwhile.
constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

constexpr wchar_t Name_Letters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t Name_Letter_Count = sizeof(Name_Letters) / sizeof(Name_Letters[0]) - 1;
constexpr int Name_Tries = 100;

// "." + name + "." + six letters or digits, as on every system, so a leftover reads the same everywhere.
std::wstring Temporary_Prefix(const fs::path& target) {
    return L"." + target.filename().wstring() + L".";
}

// Removes the temporary file unless the rename has taken it over.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        static std::mt19937 random(std::random_device{}() ^ ::GetCurrentProcessId());
        std::uniform_int_distribution<std::size_t> letter(0, Name_Letter_Count - 1);
        DWORD error = ERROR_FILE_EXISTS;
        for (int attempt = 0; attempt < Name_Tries && error == ERROR_FILE_EXISTS; ++attempt) {
            std::wstring name = Temporary_Prefix(target);
            for (int i = 0; i < 6; ++i)
                name += Name_Letters[letter(random)];
            path_ = target.parent_path() / name;
            // Not shared while it is written; CREATE_NEW never opens a file someone else placed there.
            handle_ = Handle(::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
            error = handle_.Valid() ? ERROR_SUCCESS : ::GetLastError();
        }
        if (!handle_.Valid())
            throw FileError(target, Reason(error));
    }
    ~TemporaryFile() {
        handle_.Close();
        if (!committed_)
            ::DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE Get() const { return handle_.Get(); }
    const fs::path& Path() const { return path_; }
    bool Close() { return handle_.Close(); }
    void Commit() { committed_ = true; }

private:
    Handle handle_;
    fs::path path_;
    bool committed_ = false;
};

void Write_All(HANDLE handle, std::string_view bytes, const fs::path& target) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr))
            throw FileError(target, Reason(::GetLastError()));
        bytes.remove_prefix(written);
    }
}

// The next piece of a file; 0 at its end.
std::size_t Read_Some(HANDLE handle, char* buffer, DWORD size, const fs::path& file) {
    DWORD count = 0;
    if (!::ReadFile(handle, buffer, size, &count, nullptr))
        throw FileError(file, Reason(::GetLastError()));
    return count;
}

// A save killed between creating its temporary file and the rename leaves that file behind; only plain
// files untouched for an hour are removed, as a fresh one may belong to a save still running elsewhere.
constexpr std::uint64_t Stale_Temporary_Age_100ns = 3600ull * 10000000ull;

bool Is_Own_Temporary_Name(const std::wstring& name, const std::wstring& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (const wchar_t c : name.substr(prefix.size()))
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    return true;
}

std::uint64_t As_Number(const FILETIME& time) {
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void Remove_Stale_Temporaries(const fs::path& target) {
    const std::wstring prefix = Temporary_Prefix(target);
    const fs::path pattern = target.parent_path() / (prefix + L"??????");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME now_time{};
    ::GetSystemTimeAsFileTime(&now_time);
    const std::uint64_t now = As_Number(now_time);
    do {
        // The listing holds the reparse tag: a temporary file in a OneDrive folder is a file like another.
        if (Windows_File_Kind(found.dwFileAttributes, found.dwReserved0) == WindowsFileKind::File &&
            Is_Own_Temporary_Name(found.cFileName, prefix) &&
            now - As_Number(found.ftLastWriteTime) >= Stale_Temporary_Age_100ns)
            ::DeleteFileW((target.parent_path() / found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// What stands at `file` now, without following a link; refuses what a save must not replace. A link or
// junction is replaced itself, so its own attributes do not count.
void Check_Target(const fs::path& file) {
    const FileLook look = Look_At(file);
    if (!look.Found() || look.Kind == WindowsFileKind::Link)
        return;
    if (look.Kind == WindowsFileKind::Folder)
        throw FileError(file, "a folder is in the file's place");
    if ((look.Attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw FileError(file, "the file is read-only");
}

// The temporary file gets its content from `write` and is renamed over `file` in one step, which either
// replaces the old file (a link in its place: the link, never what it points to) or leaves it whole.
template <typename Writer> void Replace_With(const fs::path& file, Writer&& write) {
    Remove_Stale_Temporaries(file);
    TemporaryFile temporary(file);
    write(temporary.Get());
    if (!::FlushFileBuffers(temporary.Get()))
        throw FileError(file, Reason(::GetLastError()));
    if (!temporary.Close())
        throw FileError(file, Reason(::GetLastError()));
    // WRITE_THROUGH returns only once the rename is on the disk.
    if (!::MoveFileExW(temporary.Path().c_str(), file.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(file, Reason(::GetLastError()));
    temporary.Commit();
}

void Refuse_Unless_File(const fs::path& file, WindowsFileKind kind) {
    if (kind == WindowsFileKind::Link)
        throw FileError(file, Link_Reason);
    if (kind != WindowsFileKind::File)
        throw FileError(file, Not_Regular_Reason);
}

// Opens a regular file for reading. What the name stands for is judged first (Look_At): a link or
// junction is refused and never followed, a device or pipe (NUL, CON, COM1, \\.\pipe\...) is refused
// once it is known what was opened. A plain file is opened as itself; a file the system keeps behind a
// reparse point of its own (a OneDrive file, a deduplicated or compressed one) is opened as the system
// presents it, so that its content is what is read, and must then still be the very file that was
// judged: a link put in its place meanwhile would have been followed.
Handle Open_Regular_File(const fs::path& file, std::uint64_t& size) {
    const FileLook look = Look_At(file);
    if (!look.Found())
        throw FileError(file, Reason(look.Error));
    Refuse_Unless_File(file, look.Kind);
    const bool presented = look.Is_Reparse_Point();
    Handle opened(::CreateFileW(file.c_str(), GENERIC_READ, Share_All, nullptr, OPEN_EXISTING,
                                (presented ? 0 : FILE_FLAG_OPEN_REPARSE_POINT) | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr));
    if (!opened.Valid())
        throw FileError(file, Reason(::GetLastError()));
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(opened.Get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(opened.Get(), &information))
        throw FileError(file, Not_Regular_Reason);
    // Checked again on what was opened: the name may have been swapped in between.
    if (presented) {
        const Handle itself(::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, Share_All, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!itself.Valid() || !Same_Open_File(itself.Get(), opened.Get()))
            throw FileError(file, Changed_Reason);
        Refuse_Unless_File(file, Kind_Of_Open_File(itself.Get()));
    } else {
        const WindowsFileKind kind = Kind_Of_Open_File(opened.Get());
        Refuse_Unless_File(file, kind);
        // Opened as itself, a reparse point of the system's own would show its stored form.
        if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            throw FileError(file, Changed_Reason);
    }
    size = (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return opened;
}

} // namespace

void Replace_File_Atomically(const fs::path& file, std::string_view bytes) {
    Check_Target(file);
    Replace_With(file, [&](HANDLE output) { Write_All(output, bytes, file); });
}

void Write_Output_File(const fs::path& file, std::string_view bytes) {
    // A device the user named (NUL, CON, a serial port, a pipe) is written into; it cannot be replaced.
    // Opening a regular file for writing changes nothing in it.
    Handle output(::CreateFileW(file.c_str(), GENERIC_WRITE, Share_All, nullptr, OPEN_EXISTING, 0, nullptr));
    if (output.Valid() && ::GetFileType(output.Get()) != FILE_TYPE_DISK) {
        Write_All(output.Get(), bytes, file);
        if (!output.Close())
            throw FileError(file, Reason(::GetLastError()));
        return;
    }
    output.Close();
    Replace_File_Atomically(file, bytes);
}

std::string Read_Regular_File(const fs::path& file, const FileLimit& limit) {
    std::uint64_t size = 0;
    Handle input = Open_Regular_File(file, size);
    return Read_Within_Limit(file, size, limit, [&](char* buffer, std::size_t capacity) {
        return Read_Some(input.Get(), buffer, static_cast<DWORD>(capacity), file);
    });
}

bool Is_Usable_Regular_File(const fs::path& file) {
    const FileLook look = Look_At(file);
    // A read-only file is taken as withdrawn, as a file its owner may not write is elsewhere.
    if (!look.Found() || look.Kind != WindowsFileKind::File || (look.Attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return false;
    const Handle handle(::CreateFileW(file.c_str(), GENERIC_READ, Share_All, nullptr, OPEN_EXISTING,
                                      look.Is_Reparse_Point() ? 0 : FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return handle.Valid() && ::GetFileType(handle.Get()) == FILE_TYPE_DISK;
}

void Keep_Damaged_File(const fs::path& file) {
    const FileLook look = Look_At(file);
    if (!look.Found()) {
        if (look.Error == ERROR_FILE_NOT_FOUND || look.Error == ERROR_PATH_NOT_FOUND)
            return;
        throw FileError(file, Reason(look.Error));
    }
    if (look.Kind == WindowsFileKind::Folder)
        return; // the save refuses a folder in the file's place by itself
    fs::path bad = file;
    bad += ".bad";
    Check_Target(bad);
    if (look.Kind != WindowsFileKind::File) {
        // A link is kept as it stands: copying would read what it leads to.
        if (!::MoveFileExW(file.c_str(), bad.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            throw FileError(file, Reason(::GetLastError()));
        return;
    }
    std::uint64_t size = 0;
    Handle input = Open_Regular_File(file, size);
    Replace_With(bad, [&](HANDLE output) {
        char buffer[65536];
        while (const std::size_t count = Read_Some(input.Get(), buffer, sizeof buffer, file))
            Write_All(output, std::string_view(buffer, count), bad);
    });
}

} // namespace ordinor

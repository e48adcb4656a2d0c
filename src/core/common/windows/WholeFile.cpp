#include "core/common/WholeFile.h"

#include "core/common/FileError.h"
#include "core/common/windows/WinText.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <windows.h>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

std::string Reason(DWORD error) {
    return System_Message(error);
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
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
            handle_ = ::CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            error = handle_ == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
        }
        if (handle_ == INVALID_HANDLE_VALUE)
            throw FileError(target, Reason(error));
    }
    ~TemporaryFile() {
        Close();
        if (!committed_)
            ::DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE Get() const { return handle_; }
    const fs::path& Path() const { return path_; }
    bool Close() {
        const bool closed = handle_ == INVALID_HANDLE_VALUE || ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }
    void Commit() { committed_ = true; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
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
        const DWORD odd = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
        if ((found.dwFileAttributes & odd) == 0 && Is_Own_Temporary_Name(found.cFileName, prefix) &&
            now - As_Number(found.ftLastWriteTime) >= Stale_Temporary_Age_100ns)
            ::DeleteFileW((target.parent_path() / found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

} // namespace

void Replace_File_Atomically(const fs::path& file, std::string_view bytes) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        throw FileError(file, "a folder is in the file's place");
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw FileError(file, "the file is read-only");

    Remove_Stale_Temporaries(file);
    TemporaryFile temporary(file);
    Write_All(temporary.Get(), bytes, file);
    if (!::FlushFileBuffers(temporary.Get()))
        throw FileError(file, Reason(::GetLastError()));
    if (!temporary.Close())
        throw FileError(file, Reason(::GetLastError()));
    // One rename that either replaces the old file or leaves it whole; WRITE_THROUGH returns only once
    // the rename is on the disk.
    if (!::MoveFileExW(temporary.Path().c_str(), file.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw FileError(file, Reason(::GetLastError()));
    temporary.Commit();
}

std::string Read_Whole_File(const fs::path& file) {
    // Others may go on reading, and a save's rename may replace the file meanwhile: this handle keeps
    // reading the old bytes.
    Handle handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        const DWORD error = ::GetLastError();
        // A folder cannot be opened as a file; the user should read why.
        const DWORD attributes = ::GetFileAttributesW(file.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            throw FileError(file, "a folder, not a file");
        throw FileError(file, Reason(error));
    }
    if (::GetFileType(handle.Get()) != FILE_TYPE_DISK)
        throw FileError(file, "not a regular file");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(handle.Get(), buffer, sizeof buffer, &count, nullptr))
            throw FileError(file, Reason(::GetLastError()));
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    return bytes;
}

void Keep_Damaged_File(const fs::path& file) {
    std::error_code ignored;
    if (!fs::exists(file, ignored))
        return;
    fs::path bad = file;
    bad += ".bad";
    Replace_File_Atomically(bad, Read_Whole_File(file));
}

} // namespace ordinor

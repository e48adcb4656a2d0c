#pragma once
// A fresh folder below the system's temporary folder, removed with everything in it at the end.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace ordinor::test {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The clock as well as the process id: under Wine every test program may get the same id.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ =
            std::filesystem::temp_directory_path() / ("ordinor-test-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(now) + "-" + std::to_string(counter++));
        Remove(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { Remove(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    std::string Read(const std::filesystem::path& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // Windows will not remove a read-only file; tests make such files on purpose.
    static void Remove(const std::filesystem::path& folder) {
        namespace fs = std::filesystem;
        std::error_code ignored;
        for (fs::recursive_directory_iterator entry(folder, ignored), end; !ignored && entry != end;
             entry.increment(ignored))
            if (!entry->is_symlink(ignored))
                fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }

    std::filesystem::path path_;
};

} // namespace ordinor::test

#pragma once
// Where the running program file is: its folder is the program's own (PROJECTS, LANGUAGE, the settings).
#include <filesystem>
#include <functional>
#include <string>

namespace ordinor {

// The running program file as the system names it, or why the system could not name it. A program that
// does not know its folder must not start: an empty or relative path would make the folder it was
// started from its own, and PROJECTS, LANGUAGE and the settings would be made there.
struct ProgramFile {
    std::filesystem::path File; // a full path when Error is empty; empty otherwise
    std::string Error;          // why the system named no full path, in its words where it has some

    bool Known() const { return Error.empty(); }
};

// Full path of the running program file, as the system names it (UTF-16 on Windows, so a folder with
// any letters works): /proc/self/exe on Linux, GetModuleFileNameW on Windows.
ProgramFile Running_Program_File();

// The same from an answer the system gave: the path must be a full one, or the error says so.
ProgramFile Checked_Program_File(std::filesystem::path file);

#ifdef _WIN32
// What Running_Program_File makes of GetModuleFileNameW's answers, with `module_file_name` in its place
// (it fills the buffer of the given size and returns the length, or 0 with the reason in GetLastError;
// a name as long as the buffer is cut short). The tests give it the answers the system may give.
ProgramFile Program_File_From_Module_Name(const std::function<unsigned long(wchar_t*, unsigned long)>& module_file_name);
#else
// What Running_Program_File makes of the link that names the program file (/proc/self/exe there); the
// tests give it other links, or none.
ProgramFile Program_File_From_Link(const std::filesystem::path& link);
#endif

// What the program says when it cannot start for want of its folder, in English: no language file can
// be found without the folder.
std::string Program_Folder_Unknown_Text(const ProgramFile& program);

} // namespace ordinor

#pragma once
// Compiling many projects at once, each as Update Device compiles one.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ordinor {

struct CompileOutcome {
    std::string Name;
    std::string Error; // empty when the image was written
};

// Compiles the named projects (all of them when `names` is empty) into their bin/bank.bin, one after
// the other; a project that fails does not stop the others. `progress(done, total)` is called after
// each; returning false stops before the next project. A PROJECTS folder that is missing or no folder
// raises FileError.
std::vector<CompileOutcome> Compile_Projects(const std::filesystem::path& projects_folder,
                                             const std::vector<std::string>& names,
                                             const std::function<bool(int done, int total)>& progress = {});

} // namespace ordinor

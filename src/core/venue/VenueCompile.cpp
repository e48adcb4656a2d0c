/*
 * Compiles each listed project into its bank image, one after the other. Failures are collected as
 * text rather than thrown, so one bad project does not stop the rest. Only a missing or invalid
 * PROJECTS folder raises.
 */
#include "VenueCompile.h"

#include "core/app/ActiveProject.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/PlainName.h"
#include "core/image/ConfigImage.h"
#include "core/project/ProjectStore.h"
#include "core/venue/VenueSheet.h"

#include <algorithm>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

// Returns an empty string on success and the error text otherwise. A name that is not plain is
// refused before any file is touched.
std::string Compile_One(const fs::path& projects_folder, const std::string& name) {
    if (!Is_Plain_Name(name))
        return FileError(projects_folder / Path_From_Utf8(name), "not a project name").what();
    try {
        ActiveProject project;
        project.Project_Folder = projects_folder / Path_From_Utf8(name);
        Require_Project_Folder(project.Project_Folder);
        project.Set_Files();
        Save_Bank(Bank_File(project.Project_Folder), Compile_Bank(project.ParGen_File, project.DMX_Default_File));
        return {};
    } catch (const FileError& error) {
        return error.what();
    } catch (const std::exception& error) {
        // Other exceptions get the project folder put in front, since a FileError's text already
        // names its file.
        return Path_To_Utf8(projects_folder / Path_From_Utf8(name)) + ": " + error.what();
    }
}

} // namespace

std::vector<CompileOutcome> Compile_Projects(const fs::path& projects_folder, const std::vector<std::string>& names,
                                             const std::function<bool(int done, int total)>& progress) {
    Require_Projects_Folder(projects_folder);
    std::vector<std::string> chosen = names;
    // With no names given, every project is compiled in Name_Before order. Given names keep their
    // order, and a name listed twice is compiled twice.
    if (chosen.empty()) {
        chosen = List_Projects(projects_folder);
        std::sort(chosen.begin(), chosen.end(), Name_Before);
    }
    std::vector<CompileOutcome> outcomes;
    const int total = static_cast<int>(chosen.size());
    for (const std::string& name : chosen) {
        outcomes.push_back({name, Compile_One(projects_folder, name)});
        // done counts the projects tried so far, so when progress stops the run, outcomes holds
        // exactly those.
        if (progress && !progress(static_cast<int>(outcomes.size()), total))
            break;
    }
    return outcomes;
}

} // namespace ordinor

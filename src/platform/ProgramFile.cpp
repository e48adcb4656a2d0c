/*
 * Turns the path the system named for the running program into a ProgramFile, refusing an empty or
 * relative one, and words the start-up refusal around that error.
 */
#include "platform/ProgramFile.h"

#include "core/common/PathText.h"

#include <utility>

namespace ordinor {

ProgramFile Checked_Program_File(std::filesystem::path file) {
    if (file.empty())
        return {{}, "the system named no program file"};
    if (!file.is_absolute())
        return {{}, "the system named the program file without its folders: " + Path_To_Utf8(file)};
    // Error stays empty here, which is what Known() tests.
    return {std::move(file), {}};
}

std::string Program_Folder_Unknown_Text(const ProgramFile& program) {
    return "The configurator cannot tell where its program file is, so it does not know its own folder "
           "(where PROJECTS, LANGUAGE and its settings are) and does not start: " +
           program.Error;
}

} // namespace ordinor

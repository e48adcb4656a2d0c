#include "cli/ProgramArguments.h"

namespace ordinor {

// File names on Linux are bytes; the program's names and the user's are taken as UTF-8.
std::vector<std::string> Program_Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace ordinor

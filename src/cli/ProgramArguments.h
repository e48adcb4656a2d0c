#pragma once
// The command line's arguments in UTF-8, whatever the system hands to main(); one file per system.
#include <string>
#include <vector>

namespace ordinor {

// The arguments after the program's name. Also sets up the console so that UTF-8 output reads right.
std::vector<std::string> Program_Arguments(int argc, char** argv);

} // namespace ordinor

#pragma once
// The commands of ordinor-cli that see the PROJECTS folder whole (a venue): list, check, export and
// import its sheet, make a series of projects from a template, compile every project. Each only parses
// its arguments, calls core's venue room and formats what it returns.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

struct VenueCommandLine {
    std::string_view Synopsis;
    std::string_view Summary;
};
// Their lines in the general help, one per verb ("venue list PROJECTS_DIR [--json]", ...).
std::vector<VenueCommandLine> Venue_Command_Lines();

bool Is_Venue_Command(std::string_view name);
// `args` start with "venue". Returns the exit code.
int Run_Venue_Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace ordinor

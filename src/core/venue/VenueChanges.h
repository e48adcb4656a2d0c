#pragma once
// Changes to many projects at once (a series from a template, a sheet imported, the window's edits),
// planned first and checked whole, then written all or none.
#include "VenueCsv.h"
#include "VenueRules.h"
#include "core/common/PortableName.h" // Is_Portable_Project_Name: every name the venue makes
#include "core/editors/DmxRow.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ordinor {

struct ProjectWrite {
    std::string Name;
    bool Create = false;                        // a new project folder (with its bin folder)
    ParGenSettings Settings;                    // written as Set Communication writes ParGen.xml
    std::optional<std::vector<DmxRow>> Dmx_Rows; // written as DMX Default Value writes its file
};

struct VenuePlan {
    std::vector<ProjectWrite> Writes;
    std::vector<VenueRow> Result; // the sheet as it will be, for showing and checking
};

using VenuePlanOrRefusal = std::variant<VenuePlan, VenueRefusal>;

struct SeriesRequest {
    std::string Template;    // an existing project
    std::string Pattern;     // "#" is the number, "##" the number with two digits, and so on
    int Count = 0;           // 1 or more
    std::string First;       // the first address
    int Step = 1;            // 1 or more
    int Number_From = 1;     // the number of the first project
};

// `rows` is the venue as read now. Refused whole when a name exists (ASCII case ignored) or is unsafe
// or not portable, or an address would leave the template's subnet or hit its network or broadcast
// address; addresses the venue already uses are skipped.
VenuePlanOrRefusal Plan_Series(const std::filesystem::path& projects_folder, const std::vector<VenueRow>& rows,
                               const SeriesRequest& request);

// The entries replace the communication settings of the projects they name (the DMX defaults and the
// stored gateway octets behind an empty Gateway are kept) and create the others from `template_name`
// (empty: a new project's defaults). Refused when a name repeats, is unsafe or not portable, the
// template is missing or unreadable, or the resulting sheet has an error that involves a project the
// entries name.
VenuePlanOrRefusal Plan_Import(const std::filesystem::path& projects_folder, const std::vector<VenueRow>& rows,
                               const std::vector<VenueCsvEntry>& entries, const std::string& template_name);

// The window's edits: the rows whose settings changed are written.
VenuePlan Plan_Edits(const std::vector<VenueRow>& before, const std::vector<VenueRow>& after);

// Writes every file of the plan, all or none: each new file first goes beside its target under a
// temporary name, and only when all are written are they renamed into place. On a failure everything
// new is removed (folders made for new projects included), the projects stay as they were, and a
// FileError names the file.
void Write_Venue_Plan(const std::filesystem::path& projects_folder, const VenuePlan& plan);

} // namespace ordinor

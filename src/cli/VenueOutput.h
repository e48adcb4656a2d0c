#pragma once
// How the venue commands show a venue: the sheet and its problems as people read them, the JSON for
// scripts, and what a planned change creates and changes. Texts of core come from the string table.
#include "core/venue/VenueChanges.h"
#include "core/venue/VenueRules.h"
#include "core/venue/VenueSheet.h"

#include <iosfwd>
#include <span>
#include <string>

namespace ordinor {

class StringTable;

// A header, then one line a project with its columns aligned; an unreadable project shows its error.
void Print_Venue_Sheet(std::span<const VenueRow> rows, const StringTable& strings, std::ostream& out);

// One line a problem: severity, rule name and the sentence, which names the projects.
void Print_Venue_Problems(std::span<const VenueProblem> problems, const StringTable& strings,
                          std::ostream& out);

// {"projects": [...], "problems": [...]}, with the keys in the documented order.
void Print_Venue_Json(std::span<const VenueRow> rows, std::span<const VenueProblem> problems,
                      const StringTable& strings, std::ostream& out);

struct PlanCounts {
    int Created = 0;
    int Changed = 0;
};
// One line a project the plan writes: created (with its address) or changed (each value before and
// after, against `before`, the venue as read), worded as done or, for a dry run, as would be done.
PlanCounts Print_Venue_Plan(const VenuePlan& plan, std::span<const VenueRow> before, bool dry_run,
                            const StringTable& strings, std::ostream& out);

const VenueRow* Venue_Row_Named(std::span<const VenueRow> rows, const std::string& name);

} // namespace ordinor

/*
 * Formats what core reports about a venue for the CLI: an aligned text sheet of projects, one line
 * per problem, a JSON document of projects and problems, and the lines of an import or series
 * plan. Value_Texts and Value_Labels list the same six settings in the same order, so the sheet's
 * columns and the plan's per-setting differences line up index by index. Text output escapes
 * everything read from folders and files through Terminal_Text; JSON output leaves that to the
 * library.
 */
#include "VenueOutput.h"

#include "TerminalText.h"

#include "core/lang/StringTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

namespace ordinor {

namespace {

using Json = nlohmann::ordered_json; // keys in the order they are set, as the text form reads

// The sheet's words, from the string table as the venue window shows them.
constexpr int Str_Column_Name = 1315;
constexpr int Str_Column_Address = 1316;
constexpr int Str_Column_Mask = 1317;
constexpr int Str_Column_Gateway = 1318;
constexpr int Str_Column_Port = 1319;
constexpr int Str_Column_Direction = 1320;
constexpr int Str_Column_Channels = 1321;
constexpr int Str_Column_Map = 1322;
constexpr int Str_Column_Image = 1323;
constexpr int Str_Image_Ok = 1325;
constexpr int Str_Image_Missing = 1326;
constexpr int Str_Image_Outdated = 1327;
constexpr int Str_No_Gateway = 1328;

// Fixed English words for JSON, independent of the string table; a value outside the three
// enumerators falls through the switch to "outdated".
std::string_view Image_Word(ImageState state) {
    switch (state) {
    case ImageState::Ok:
        return "ok";
    case ImageState::Missing:
        return "missing";
    case ImageState::Outdated:
        return "outdated";
    }
    return "outdated";
}

// The text sheet's word, taken from the string table; any state but Ok and Missing reads as
// outdated.
const std::string& Image_Text(ImageState state, const StringTable& strings) {
    return strings[state == ImageState::Ok        ? Str_Image_Ok
                   : state == ImageState::Missing ? Str_Image_Missing
                                                  : Str_Image_Outdated];
}

// The settings a converter gets, as people read them: address/mask, gateway, port, direction,
// channels, map.
std::array<std::string, 6> Value_Texts(const VenueValues& values, const StringTable& strings) {
    return {Ipv4_Text(values.Address) + '/' + Ipv4_Text(values.Mask),
            values.Gateway ? Ipv4_Text(*values.Gateway) : strings[Str_No_Gateway],
            std::to_string(values.Port),
            values.Direction_In ? "IN" : "OUT",
            std::to_string(values.Channels),
            values.Map ? "yes" : "no"};
}

// In the same order as Value_Texts, the first label joining the address and mask labels with "/".
std::array<std::string, 6> Value_Labels(const StringTable& strings) {
    return {strings[Str_Column_Address] + '/' + strings[Str_Column_Mask],
            strings[Str_Column_Gateway],
            strings[Str_Column_Port],
            strings[Str_Column_Direction],
            strings[Str_Column_Channels],
            strings[Str_Column_Map]};
}

// Invalid UTF-8 in a folder's name must not abort a listing.
void Print_Json(std::ostream& out, const Json& value) {
    // Indented by two spaces. error_handler_t::replace puts U+FFFD in place of bytes that are not
    // valid UTF-8 instead of throwing.
    out << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json Venue_Json(std::span<const VenueRow> rows, std::span<const VenueProblem> problems,
                const StringTable& strings) {
    Json projects = Json::array();
    for (const VenueRow& row : rows) {
        Json project;
        project["name"] = row.Name;
        // An unreadable project has only its name and error. A readable one gets every setting,
        // with null for no gateway and the image as a fixed word.
        if (!row.Is_Readable()) {
            project["error"] = row.Error;
        } else {
            const VenueValues& values = row.Values;
            project["address"] = Ipv4_Text(values.Address);
            project["mask"] = Ipv4_Text(values.Mask);
            project["gateway"] = values.Gateway ? Json(Ipv4_Text(*values.Gateway)) : Json(nullptr);
            project["port"] = values.Port;
            project["direction"] = values.Direction_In ? "IN" : "OUT";
            project["channels"] = values.Channels;
            project["map"] = values.Map;
            project["image"] = Image_Word(Image_State(row));
        }
        projects.push_back(std::move(project));
    }
    Json found = Json::array();
    for (const VenueProblem& problem : problems) {
        // Each problem carries its rule name, its severity word, the projects it concerns and its
        // text from the string table.
        found.push_back({{"rule", Rule_Name(problem.Rule)},
                         {"severity", Rule_Severity(problem.Rule) == Severity::Error ? "error" : "warning"},
                         {"projects", problem.Projects},
                         {"text", Problem_Text(problem, strings)}});
    }
    // projects is set before problems, and ordered_json keeps that order in the output.
    Json json;
    json["projects"] = std::move(projects);
    json["problems"] = std::move(found);
    return json;
}

} // namespace

// One line a project under a header, the columns padded to their widest cell; an unreadable project's
// error takes the rest of its line.
void Print_Venue_Sheet(std::span<const VenueRow> rows, const StringTable& strings, std::ostream& out) {
    // Header and rows are gathered first, since each column's width depends on every cell in it.
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> header{strings[Str_Column_Name]};
    for (const std::string& label : Value_Labels(strings))
        header.push_back(label);
    header.push_back(strings[Str_Column_Image]);
    lines.push_back(header);
    for (const VenueRow& row : rows) {
        if (!row.Is_Readable()) {
            // Two cells only: the name and the error, which is not split into columns.
            lines.push_back({row.Name, "error: " + row.Error});
            continue;
        }
        std::vector<std::string> cells{row.Name};
        for (const std::string& text : Value_Texts(row.Values, strings))
            cells.push_back(text);
        cells.push_back(Image_Text(Image_State(row), strings));
        lines.push_back(std::move(cells));
    }
    // Sized from the header, which has the most cells: the name, six settings and the image.
    std::vector<std::size_t> widths(header.size(), 0);
    // Names, errors and texts come from folders and files: shown escaped, and measured so.
    for (auto& cells : lines)
        for (std::string& cell : cells)
            cell = Terminal_Text(cell);
    for (const auto& cells : lines) {
        // An error's one long cell does not widen the columns after the name.
        const std::size_t columns = cells.size() == header.size() ? cells.size() : 1;
        for (std::size_t i = 0; i < columns; ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    }
    for (const auto& cells : lines) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            out << cells[i];
            // Each cell but the last is padded to its column's width plus two spaces: a widest
            // name of length 8 and the cell Hall give 6 spaces. An unreadable row's error, its
            // last cell, starts where the second column does.
            if (i + 1 < cells.size())
                out << std::string(widths[i] - cells[i].size() + 2, ' ');
        }
        out << '\n';
    }
}

void Print_Venue_Problems(std::span<const VenueProblem> problems, const StringTable& strings,
                          std::ostream& out) {
    for (const VenueProblem& problem : problems) {
        // "error" is padded to the width of "warning ", so the rule names start in one column.
        out << (Rule_Severity(problem.Rule) == Severity::Error ? "error   " : "warning ")
            << Rule_Name(problem.Rule) << ": " << Terminal_Text(Problem_Text(problem, strings)) << '\n';
    }
}

void Print_Venue_Json(std::span<const VenueRow> rows, std::span<const VenueProblem> problems,
                      const StringTable& strings, std::ostream& out) {
    Print_Json(out, Venue_Json(rows, problems, strings));
}

// The first row with exactly this name, or nullptr when there is none.
const VenueRow* Venue_Row_Named(std::span<const VenueRow> rows, const std::string& name) {
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const VenueRow& row) { return row.Name == name; });
    return found == rows.end() ? nullptr : &*found;
}

PlanCounts Print_Venue_Plan(const VenuePlan& plan, std::span<const VenueRow> before, bool dry_run,
                            const StringTable& strings, std::ostream& out) {
    const std::array<std::string, 6> labels = Value_Labels(strings);
    PlanCounts counts;
    for (const ProjectWrite& write : plan.Writes) {
        // now is the project after the plan and was the one read before it; either may be missing.
        const VenueRow* now = Venue_Row_Named(plan.Result, write.Name);
        const VenueRow* was = Venue_Row_Named(before, write.Name);
        // Counted as created when the write says so or when no project of that name existed
        // before; its line shows only the new address/mask.
        if (write.Create || !was) {
            ++counts.Created;
            out << (dry_run ? "Would create " : "Created ") << Terminal_Text(write.Name);
            if (now && now->Is_Readable())
                out << ": " << Value_Texts(now->Values, strings)[0];
            out << '\n';
            continue;
        }
        ++counts.Changed;
        out << (dry_run ? "Would change " : "Changed ") << Terminal_Text(write.Name);
        // The differences are listed only when both sides are readable; otherwise the line names
        // the project alone.
        if (now && now->Is_Readable() && was->Is_Readable()) {
            const auto old_texts = Value_Texts(was->Values, strings);
            const auto new_texts = Value_Texts(now->Values, strings);
            std::string changes;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                // Only the settings whose texts differ are listed, each as label, old and new: a
                // port going from 502 to 1502 reads ": <port label> 502 -> 1502".
                if (old_texts[i] != new_texts[i])
                    changes += (changes.empty() ? ": " : ", ") + labels[i] + ' ' + old_texts[i] + " -> " +
                               new_texts[i];
            }
            out << (changes.empty()
                        ? std::string(" (the settings' texts only; the converter gets the same values)")
                        : Terminal_Text(changes));
        }
        out << '\n';
    }
    // The counts feed Carry_Out's "N created, M changed" line.
    return counts;
}

} // namespace ordinor

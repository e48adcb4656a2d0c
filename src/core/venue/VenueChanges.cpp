/*
 * Plans changes to the venue's projects and then writes them. Plan_Series, Plan_Import and
 * Plan_Edits each return either a refusal, carrying a message number, a detail and an import line,
 * or a VenuePlan: the rows as the sheet will read afterwards plus the project writes that produce
 * them. Write_Venue_Plan then stages each file under a .new name and renames all of them into
 * place once every one is staged, with PlanUndo clearing what it made if it stops early.
 */
#include "VenueChanges.h"

#include "core/app/ActiveProject.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/project/ProjectStore.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <system_error>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

constexpr int Str_Cannot_Read = 1314;
constexpr int Str_Name = 1333;
constexpr int Str_Twice = 1334;
constexpr int Str_Not_Address = 1335;
constexpr int Str_Not_Mask = 1336;
constexpr int Str_Exists = 1341;
constexpr int Str_No_Template = 1342;
constexpr int Str_Template_Unreadable = 1343;
constexpr int Str_No_Hash = 1344;
constexpr int Str_Outside_Subnet = 1345;
constexpr int Str_Network_Or_Broadcast = 1346;
constexpr int Str_Series_Numbers = 1347;
constexpr int Str_Sheet_Error = 1348;
constexpr int Str_Series_Count = 1313;

// Plan_Series accepts from 1 to this many projects in one series.
constexpr int Max_Series_Count = 1000;

VenueRefusal Refusal(int message, std::string detail = {}, int line = 0) {
    return VenueRefusal{line, message, std::move(detail), std::nullopt};
}

// Returns the first row whose name matches ignoring ASCII case, or null; the pointer is valid only
// while the vector's storage stays unchanged.
const VenueRow* Find_Row(const std::vector<VenueRow>& rows, const std::string& name) {
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const VenueRow& row) { return Equal_Ignoring_Ascii_Case(row.Name, name); });
    return found == rows.end() ? nullptr : &*found;
}

// Something of that name already in PROJECTS, a file or a link included, though it is no project.
bool Name_Taken(const fs::path& projects_folder, const std::vector<VenueRow>& rows, const std::string& name) {
    // symlink_status sees a dangling link too; a lookup that fails for any other reason gives type
    // none, so it also counts as taken.
    std::error_code ignored;
    return Find_Row(rows, name) != nullptr ||
           fs::symlink_status(projects_folder / Path_From_Utf8(name), ignored).type() != fs::file_type::not_found;
}

// Relies on the four edits starting at `first` being consecutive values of ParGenEdit; each octet
// is written as plain decimal text.
void Set_Octets(ParGenSettings& settings, ParGenEdit first, const Ipv4& address) {
    for (std::size_t i = 0; i < 4; ++i)
        settings.Edit(static_cast<ParGenEdit>(static_cast<std::size_t>(first) + i)) =
            std::to_string(address.Octets[i]);
}

// What a new project starts from: default settings, no DMX rows and no row when no template is
// named.
struct Template {
    ParGenSettings Settings = Default_ParGen_Settings();
    std::optional<std::vector<DmxRow>> Dmx_Rows;
    const VenueRow* Row = nullptr;
};

// The template's settings and, when it has the file, its DMX default values as the file holds them.
std::variant<Template, VenueRefusal> Read_Template(const std::vector<VenueRow>& rows, const std::string& name) {
    Template found;
    // No template name means the defaults, which Plan_Import allows and Plan_Series refuses before
    // calling here.
    if (name.empty())
        return found;
    found.Row = Find_Row(rows, name);
    if (!found.Row)
        return Refusal(Str_No_Template, name);
    if (!found.Row->Is_Readable())
        return Refusal(Str_Template_Unreadable, found.Row->Error);
    found.Settings = found.Row->Settings;
    ActiveProject project;
    project.Project_Folder = found.Row->Folder;
    project.Set_Files();
    std::error_code ignored;
    // Only a missing DMX file means the template has none; any other status, a failed lookup
    // included, goes on to reading, and a failure there refuses the plan.
    if (fs::symlink_status(project.DMX_Default_File, ignored).type() == fs::file_type::not_found)
        return found;
    try {
        // The table is read with the channel count taken from the template's ParGen file.
        found.Dmx_Rows = Read_Dmx_Table(project.DMX_Default_File, Read_Channel_Count(project.ParGen_File)).Rows;
    } catch (const std::exception& error) {
        return Refusal(Str_Template_Unreadable, error.what());
    }
    return found;
}

// A new row as the sheet will show it once written: the template's DMX bytes, no image yet.
VenueRow New_Row(const fs::path& projects_folder, const std::string& name, const Template& from,
                 const ParGenSettings& settings) {
    VenueRow row;
    if (from.Row)
        row.Bank.Dmx_Default_Bytes = from.Row->Bank.Dmx_Default_Bytes;
    row.Name = name;
    row.Folder = projects_folder / Path_From_Utf8(name);
    Apply_Settings(row, settings);
    return row;
}

// "Hall ##" with 7 gives "Hall 07": each run of # is the number padded to as many digits.
std::string Expand_Pattern(const std::string& pattern, int number) {
    std::string name;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] != '#') {
            name += pattern[at++];
            continue;
        }
        // Each run is padded on its own and never cut: "A#-##" with 7 gives "A7-07", and "#" with
        // 123 gives "123".
        const std::size_t run = pattern.find_first_not_of('#', at);
        const std::size_t width = (run == std::string::npos ? pattern.size() : run) - at;
        const std::string digits = std::to_string(number);
        name += std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
        at += width;
    }
    return name;
}

// The files of one project write, in the order they are written.
std::vector<std::pair<fs::path, std::string>> Files_Of(const fs::path& folder, const ProjectWrite& write) {
    ActiveProject project;
    project.Project_Folder = folder;
    project.Set_Files();
    std::vector<std::pair<fs::path, std::string>> files;
    // The ParGen file always comes first; the DMX defaults follow only when the write carries
    // rows, as for new projects made from a template that has them.
    files.emplace_back(project.ParGen_File, ParGen_Xml_Text(write.Settings));
    if (write.Dmx_Rows)
        files.emplace_back(project.DMX_Default_File, Dmx_Defaults_Xml_Text(*write.Dmx_Rows));
    return files;
}

fs::path Staged_Name(const fs::path& file) {
    // The suffix is added to the whole name, so "x.xml" is staged as "x.xml.new" beside it.
    return fs::path(file).concat(".new");
}

// What the final renames would fail on is refused before anything is renamed.
void Require_Replaceable(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    switch (status.type()) {
    case fs::file_type::not_found:
    // A missing file is simply created by the rename, and a link is replaced as a link, not
    // through it.
    case fs::file_type::symlink:
        return;
    case fs::file_type::regular:
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
            throw FileError(file, "the file is read-only");
        return;
    case fs::file_type::directory:
        throw FileError(file, "a folder stands in the file's place");
    default:
        throw FileError(file, error ? error.message() : "not a regular file");
    }
}

// Undoes what a plan wrote before it failed: files staged and folders made, never anything older.
class PlanUndo {
public:
    // Runs on every exit from Write_Venue_Plan before Done; removal errors are ignored, staged
    // files go first, then each folder that was made, with everything it holds.
    ~PlanUndo() {
        if (done_)
            return;
        std::error_code ignored;
        for (const fs::path& file : staged_)
            fs::remove(file, ignored);
        for (const fs::path& folder : created_)
            fs::remove_all(folder, ignored);
    }
    void Staged(const fs::path& file) { staged_.push_back(file); }
    void Created(const fs::path& folder) { created_.push_back(folder); }
    void Done() { done_ = true; }

private:
    std::vector<fs::path> staged_;
    std::vector<fs::path> created_;
    bool done_ = false;
};

void Sort_By_Name(std::vector<VenueRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const VenueRow& a, const VenueRow& b) { return Name_Before(a.Name, b.Name); });
}

} // namespace

VenuePlanOrRefusal Plan_Series(const fs::path& projects_folder, const std::vector<VenueRow>& rows,
                               const SeriesRequest& request) {
    // Checks run in a fixed order and only the first failure is reported; nothing is written when
    // one fails.
    if (request.Step < 1 || request.Number_From < 1)
        return Refusal(Str_Series_Numbers);
    if (request.Count < 1 || request.Count > Max_Series_Count)
        return Refusal(Str_Series_Count, std::to_string(request.Count));
    if (request.Pattern.find('#') == std::string::npos)
        return Refusal(Str_No_Hash, request.Pattern);
    const auto first = Parse_Ipv4(request.First);
    if (!first)
        return Refusal(Str_Not_Address, request.First);
    // A series needs a template, unlike an import, so from.Row below is never null.
    if (request.Template.empty())
        return Refusal(Str_No_Template);
    auto read = Read_Template(rows, request.Template);
    if (auto* refusal = std::get_if<VenueRefusal>(&read))
        return *refusal;
    const Template& from = std::get<Template>(read);
    const VenueValues& template_values = from.Row->Values;
    if (!Is_Valid_Mask(template_values.Mask))
        return Refusal(Str_Not_Mask, Ipv4_Text(template_values.Mask));
    const std::uint32_t mask = template_values.Mask.Value();
    const std::uint32_t network = template_values.Address.Value() & mask;

    // Addresses of readable, configured rows are taken; each address the series hands out is
    // added, so two new projects never share one.
    std::set<Ipv4> used;
    for (const VenueRow& row : rows)
        if (row.Is_Readable() && row.Configured)
            used.insert(row.Values.Address);

    VenuePlan plan;
    plan.Result = rows;
    std::uint64_t candidate = first->Value();
    for (int i = 0; i < request.Count; ++i) {
        const std::string name = Expand_Pattern(request.Pattern, request.Number_From + i);
        if (!Is_Portable_Project_Name(name))
            return Refusal(Str_Name, name);
        // Checked against the plan's rows, so names made earlier in this series count as well,
        // ignoring ASCII case.
        if (Name_Taken(projects_folder, plan.Result, name))
            return Refusal(Str_Exists, name);
        while (candidate <= 0xFFFFFFFFu && used.contains(Ipv4::From_Value(static_cast<std::uint32_t>(candidate))))
            candidate += static_cast<std::uint64_t>(request.Step);
        const Ipv4 address = Ipv4::From_Value(static_cast<std::uint32_t>(candidate));
        if (candidate > 0xFFFFFFFFu || (address.Value() & mask) != network)
            return Refusal(Str_Outside_Subnet, candidate > 0xFFFFFFFFu ? std::string() : Ipv4_Text(address));
        const std::uint32_t host = address.Value() & ~mask;
        if (Has_Network_And_Broadcast(template_values.Mask) && (host == 0 || host == ~mask))
            return Refusal(Str_Network_Or_Broadcast, Ipv4_Text(address));
        used.insert(address);
        candidate += static_cast<std::uint64_t>(request.Step);

        ParGenSettings settings = from.Settings;
        Set_Octets(settings, ParGenEdit::IP1, address);
        plan.Writes.push_back({name, true, settings, from.Dmx_Rows});
        plan.Result.push_back(New_Row(projects_folder, name, from, settings));
    }
    Sort_By_Name(plan.Result);
    return plan;
}

VenuePlanOrRefusal Plan_Import(const fs::path& projects_folder, const std::vector<VenueRow>& rows,
                               const std::vector<VenueCsvEntry>& entries, const std::string& template_name) {
    auto read = Read_Template(rows, template_name);
    if (auto* refusal = std::get_if<VenueRefusal>(&read))
        return *refusal;
    const Template& from = std::get<Template>(read);

    VenuePlan plan;
    plan.Result = rows;
    std::vector<std::string> named;
    // Each entry that passes adds exactly one name to `named`, so named[i] belongs to entries[i]
    // in the check after the loop.
    for (const VenueCsvEntry& entry : entries) {
        if (!Is_Portable_Project_Name(entry.Name))
            return Refusal(Str_Name, entry.Name, entry.Line);
        // A name may appear only once in the file, ignoring ASCII case.
        const bool repeated = std::any_of(named.begin(), named.end(), [&](const std::string& name) {
            return Equal_Ignoring_Ascii_Case(name, entry.Name);
        });
        if (repeated)
            return Refusal(Str_Twice, entry.Name, entry.Line);
        const auto existing = std::find_if(plan.Result.begin(), plan.Result.end(), [&](const VenueRow& row) {
            return Equal_Ignoring_Ascii_Case(row.Name, entry.Name);
        });
        // A new name is also refused when anything of that name is on the disk, though no row has
        // it.
        if (existing == plan.Result.end() && Name_Taken(projects_folder, rows, entry.Name))
            return Refusal(Str_Exists, entry.Name, entry.Line);
        if (existing != plan.Result.end() && !existing->Is_Readable())
            return Refusal(Str_Cannot_Read, existing->Error, entry.Line);

        // As Set Communication leaves them: an unticked gateway keeps its stored octets.
        ParGenSettings settings = existing != plan.Result.end() ? existing->Settings : from.Settings;
        // Only these fields come from the file; every other setting keeps the row's or the
        // template's value.
        settings.DMX_DMX = entry.Direction_In ? DMX_In : DMX_Out;
        settings.Edit(ParGenEdit::DMX_Num_Channels) = entry.Channels;
        Set_Octets(settings, ParGenEdit::IP1, entry.Address);
        Set_Octets(settings, ParGenEdit::SM1, entry.Mask);
        settings.EN_GAT = entry.Gateway.has_value();
        if (entry.Gateway)
            Set_Octets(settings, ParGenEdit::GAT1, *entry.Gateway);
        settings.Edit(ParGenEdit::Port) = entry.Port;
        settings.DMX_Map = entry.Map;

        // An existing row is rewritten in place with its DMX defaults left alone; a new one is
        // created from the template.
        if (existing != plan.Result.end()) {
            // Recording the row's own spelling lets the exact comparison below find it among a
            // problem's project names.
            named.push_back(existing->Name);
            plan.Writes.push_back({existing->Name, false, settings, std::nullopt});
            Apply_Settings(*existing, settings);
        } else {
            named.push_back(entry.Name);
            plan.Writes.push_back({entry.Name, true, settings, from.Dmx_Rows});
            plan.Result.push_back(New_Row(projects_folder, entry.Name, from, settings));
        }
    }
    Sort_By_Name(plan.Result);

    // Errors the sheet has already, among projects the file does not name, are not the import's to mend.
    for (const VenueProblem& problem : Check_Venue(plan.Result)) {
        if (Rule_Severity(problem.Rule) != Severity::Error)
            continue;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The first error problem that involves a named project refuses the import at that
            // entry's line, with the problem attached.
            if (std::find(problem.Projects.begin(), problem.Projects.end(), named[i]) != problem.Projects.end()) {
                VenueRefusal refusal = Refusal(Str_Sheet_Error, {}, entries[i].Line);
                refusal.Problem = problem;
                return refusal;
            }
        }
    }
    return plan;
}

// Rows are matched by exact name; a row missing from `before`, an unreadable row, or one with
// unchanged settings gets no write.
VenuePlan Plan_Edits(const std::vector<VenueRow>& before, const std::vector<VenueRow>& after) {
    VenuePlan plan;
    plan.Result = after;
    for (const VenueRow& row : after) {
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const VenueRow& candidate) { return candidate.Name == row.Name; });
        if (old != before.end() && row.Is_Readable() && old->Settings != row.Settings)
            plan.Writes.push_back({row.Name, false, row.Settings, std::nullopt});
    }
    return plan;
}

// Works in two passes: every file is first written whole under its staged name, then all are
// renamed into place, so a failure in the first pass leaves every existing file as it was.
void Write_Venue_Plan(const fs::path& projects_folder, const VenuePlan& plan) {
    PlanUndo undo;
    std::vector<std::pair<fs::path, fs::path>> renames;
    for (const ProjectWrite& write : plan.Writes) {
        if (!Is_Portable_Project_Name(write.Name))
            throw FileError(projects_folder / Path_From_Utf8(write.Name), "not a project name that Windows and Linux both keep");
        const fs::path folder = projects_folder / Path_From_Utf8(write.Name);
        if (write.Create) {
            std::error_code error;
            // create_directory returns false without an error when the name exists, so that case
            // gets its own text.
            if (!fs::create_directory(folder, error))
                throw FileError(folder, error ? error.message() : "a file or folder of that name exists");
            // Recorded at once, so a failure anywhere later removes the folder and everything
            // written into it.
            undo.Created(folder);
            // A system may report a folder made that it never made (a device name on Windows).
            Require_Project_Folder(folder);
            if (!fs::create_directory(folder / "bin", error))
                throw FileError(folder / "bin", error.message());
        } else {
            Require_Project_Folder(folder);
        }
        for (const auto& [file, bytes] : Files_Of(folder, write)) {
            // Checked before staging, so a read-only file or a folder in the file's place stops
            // the write before any rename.
            Require_Replaceable(file);
            const fs::path staged = Staged_Name(file);
            // Recorded before writing, so whatever the write leaves under that name is removed on
            // failure.
            undo.Staged(staged);
            Replace_File_Atomically(staged, bytes);
            renames.emplace_back(staged, file);
        }
    }
    // Every file is whole on the disk now; renaming them into place needs no more room.
    for (const auto& [staged, file] : renames) {
        std::error_code error;
        // A failed rename throws; files already renamed stay in place, while the undo removes the
        // remaining staged files and any folders made.
        fs::rename(staged, file, error);
        if (error)
            throw FileError(file, error.message());
    }
    // Reached only when every rename succeeded; from here the destructor removes nothing.
    undo.Done();
}

} // namespace ordinor

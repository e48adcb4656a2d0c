/*
 * Runs the venue checks. Check_Venue gives a row a single problem of its own when it is unreadable
 * or not configured, and otherwise runs Check_Row on its values and settings. Check_Addresses then
 * compares the readable, configured rows with each other. Problems are normalised and sorted
 * before they are returned, and Rule_Name, Rule_Severity and Problem_Text look each rule up in one
 * table.
 */
#include "VenueRules.h"

#include "core/common/TextConv.h"
#include "core/editors/GatewayRule.h"
#include "core/lang/StringTable.h"

#include <algorithm>
#include <array>
#include <map>

namespace ordinor {

namespace {

struct RuleInfo {
    VenueRule Rule;
    std::string_view Name;
    Severity Level;
    int Message; // StringTable index of the sentence
};

// Info indexes this array by the VenueRule value, so the entries must stay in the enum's order,
// one per rule.
constexpr std::array<RuleInfo, 13> Rules = {{
    {VenueRule::Same_Address, "same-address", Severity::Error, 1300},
    {VenueRule::Network_Address, "network-address", Severity::Error, 1301},
    {VenueRule::Broadcast_Address, "broadcast-address", Severity::Error, 1302},
    {VenueRule::Not_Unicast, "not-unicast", Severity::Error, 1303},
    {VenueRule::Bad_Mask, "bad-mask", Severity::Error, 1304},
    {VenueRule::Address_Is_Gateway, "address-is-gateway", Severity::Error, 1305},
    {VenueRule::Port_Reserved, "port-reserved", Severity::Error, 1306},
    {VenueRule::Invalid_Setting, "invalid-setting", Severity::Error, 1307},
    {VenueRule::Unreadable, "unreadable", Severity::Error, 1308},
    {VenueRule::Gateway_Outside_Subnet, "gateway-outside-subnet", Severity::Warning, 1309},
    {VenueRule::Image_Missing, "image-missing", Severity::Warning, 1310},
    {VenueRule::Image_Outdated, "image-outdated", Severity::Warning, 1311},
    {VenueRule::Not_Configured, "not-configured", Severity::Warning, 1312},
}};

const RuleInfo& Info(VenueRule rule) {
    return Rules[static_cast<std::size_t>(rule)];
}

// The converter keeps this port for itself.
constexpr std::uint16_t Reserved_Port = 10000;

// Field names for the sheet's columns.
constexpr int Str_Address = 1316;
constexpr int Str_Mask = 1317;
constexpr int Str_Gateway = 1318;
constexpr int Str_Port = 1319;
constexpr int Str_Channels = 1321;

// Only readable, configured rows have values worth comparing with the others.
bool Takes_Part(const VenueRow& row) {
    return row.Is_Readable() && row.Configured;
}

void Check_Row(const VenueRow& row, std::vector<VenueProblem>& problems) {
    const auto add = [&](VenueRule rule, std::string address = {}) {
        problems.push_back({rule, {row.Name}, std::move(address), std::nullopt, {}});
    };
    const VenueValues& values = row.Values;
    const std::string address = Ipv4_Text(values.Address);
    if (!Is_Unicast_Host(values.Address))
        add(VenueRule::Not_Unicast, address);
    if (!Is_Valid_Mask(values.Mask)) {
        add(VenueRule::Bad_Mask, Ipv4_Text(values.Mask));
    } else if (Has_Network_And_Broadcast(values.Mask)) {
        const std::uint32_t host = values.Address.Value() & ~values.Mask.Value();
        if (host == 0)
            add(VenueRule::Network_Address, address);
        else if (host == ~values.Mask.Value())
            add(VenueRule::Broadcast_Address, address);
    }
    // This problem carries no address, so Problem_Text shows nothing after the sentence.
    if (values.Port == Reserved_Port)
        add(VenueRule::Port_Reserved);
    // Each settings text is checked on its own. A failing one adds an Invalid_Setting problem that
    // names the field and keeps the text as its Reason.
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i) {
        const auto edit = static_cast<ParGenEdit>(i);
        // The image carries port 10000 as it stands: that is the rule of its own above, not a cut value.
        if (edit == ParGenEdit::Port && values.Port == Reserved_Port &&
            Text_To_Int(row.Settings.Edit(edit), -1) == Reserved_Port)
            continue;
        if (Check_ParGen_Edit(edit, row.Settings.Edit(edit), row.Settings.EN_GAT))
            problems.push_back({VenueRule::Invalid_Setting, {row.Name}, {}, edit, row.Settings.Edit(edit)});
    }
    if (Gateway_Outside_Subnet(row.Settings))
        add(VenueRule::Gateway_Outside_Subnet);
    // A missing or outdated image is only a warning.
    switch (Image_State(row)) {
    case ImageState::Missing:
        add(VenueRule::Image_Missing);
        break;
    case ImageState::Outdated:
        add(VenueRule::Image_Outdated);
        break;
    case ImageState::Ok:
        break;
    }
}

void Check_Addresses(std::span<const VenueRow> rows, std::vector<VenueProblem>& problems) {
    // std::map keeps the addresses sorted, so these problems come out in address order before the
    // final sort.
    std::map<Ipv4, std::vector<std::string>> by_address;
    std::map<Ipv4, std::vector<std::string>> by_gateway;
    for (const VenueRow& row : rows) {
        if (!Takes_Part(row))
            continue;
        by_address[row.Values.Address].push_back(row.Name);
        if (row.Values.Gateway)
            by_gateway[*row.Values.Gateway].push_back(row.Name);
    }
    for (auto& [address, names] : by_address) {
        // Two or more rows at one address give a single Same_Address problem naming all of them.
        if (names.size() > 1)
            problems.push_back({VenueRule::Same_Address, names, Ipv4_Text(address), std::nullopt, {}});
        const auto gateway_of = by_gateway.find(address);
        if (gateway_of == by_gateway.end())
            continue;
        // The converters at the address, and the projects that send their traffic to it.
        std::vector<std::string> involved = names;
        involved.insert(involved.end(), gateway_of->second.begin(), gateway_of->second.end());
        problems.push_back({VenueRule::Address_Is_Gateway, involved, Ipv4_Text(address), std::nullopt, {}});
    }
}

} // namespace

std::string_view Rule_Name(VenueRule rule) {
    return Info(rule).Name;
}

Severity Rule_Severity(VenueRule rule) {
    return Info(rule).Level;
}

std::vector<VenueProblem> Check_Venue(std::span<const VenueRow> rows) {
    std::vector<VenueProblem> problems;
    // A row adds either Unreadable or Not_Configured, or its own checks, never more than one of
    // these.
    for (const VenueRow& row : rows) {
        if (!row.Is_Readable())
            problems.push_back({VenueRule::Unreadable, {row.Name}, {}, std::nullopt, row.Error});
        else if (!row.Configured)
            problems.push_back({VenueRule::Not_Configured, {row.Name}, {}, std::nullopt, {}});
        else
            Check_Row(row, problems);
    }
    Check_Addresses(rows, problems);
    // Sorting and removing repeated names keeps Projects sorted, which the sort below relies on
    // when it compares first names.
    for (VenueProblem& problem : problems) {
        std::sort(problem.Projects.begin(), problem.Projects.end());
        problem.Projects.erase(std::unique(problem.Projects.begin(), problem.Projects.end()),
                               problem.Projects.end());
    }
    // Errors come before warnings, then problems follow rule order, then the first project's name.
    // Every problem names at least one project, so front() always has an element, and ties keep
    // their earlier order.
    std::stable_sort(problems.begin(), problems.end(), [](const VenueProblem& a, const VenueProblem& b) {
        const auto key = [](const VenueProblem& p) {
            return std::make_pair(Rule_Severity(p.Rule) == Severity::Warning, static_cast<int>(p.Rule));
        };
        if (key(a) != key(b))
            return key(a) < key(b);
        return a.Projects.front() < b.Projects.front();
    });
    return problems;
}

// True when any problem has error severity; warnings alone give false.
bool Has_Errors(std::span<const VenueProblem> problems) {
    return std::any_of(problems.begin(), problems.end(),
                       [](const VenueProblem& p) { return Rule_Severity(p.Rule) == Severity::Error; });
}

std::string Field_Text(ParGenEdit field, const StringTable& strings) {
    // The octet number is the field's distance from the first octet plus one: GAT3 gives the
    // gateway's name followed by " 3".
    const auto octet = [&](int name, ParGenEdit first) {
        return strings[name] + " " +
               std::to_string(static_cast<int>(field) - static_cast<int>(first) + 1);
    };
    switch (field) {
    case ParGenEdit::DMX_Num_Channels:
        return strings[Str_Channels];
    case ParGenEdit::IP1:
    case ParGenEdit::IP2:
    case ParGenEdit::IP3:
    case ParGenEdit::IP4:
        return octet(Str_Address, ParGenEdit::IP1);
    case ParGenEdit::SM1:
    case ParGenEdit::SM2:
    case ParGenEdit::SM3:
    case ParGenEdit::SM4:
        return octet(Str_Mask, ParGenEdit::SM1);
    case ParGenEdit::GAT1:
    case ParGenEdit::GAT2:
    case ParGenEdit::GAT3:
    case ParGenEdit::GAT4:
        return octet(Str_Gateway, ParGenEdit::GAT1);
    case ParGenEdit::Port:
        return strings[Str_Port];
    }
    // Reached only for a value outside the listed edits, which gives an empty name.
    return {};
}

std::string Problem_Text(const VenueProblem& problem, const StringTable& strings) {
    std::string text;
    // The project names are joined with ", ", then ": " and the rule's sentence follow.
    for (const std::string& name : problem.Projects)
        text += (text.empty() ? "" : ", ") + name;
    text += ": " + strings[Info(problem.Rule).Message];
    // The detail after the sentence depends on the rule. An invalid setting shows its field and
    // failing text, and an unreadable project shows its reason. Any other rule shows the address,
    // which is empty for rules that are not about one.
    if (problem.Rule == VenueRule::Invalid_Setting && problem.Field)
        text += Field_Text(*problem.Field, strings) + " = \"" + problem.Reason + "\"";
    else if (problem.Rule == VenueRule::Unreadable)
        text += problem.Reason;
    else
        text += problem.Address;
    return text;
}

} // namespace ordinor

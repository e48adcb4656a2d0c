/*
 * Applies one typed cell of the venue sheet to a project's settings texts, checking it first.
 * Apply_Dotted handles the three four-octet fields, and the other fields are checked and set
 * directly.
 */
#include "VenueEdits.h"

#include "core/common/TextConv.h"
#include "Ipv4.h"

#include <vector>

namespace ordinor {

namespace {

// "1..2" splits into "1", "" and "2"; an empty text gives one empty part.
std::vector<std::string> Split_Dots(const std::string& text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::optional<int> Apply_Dotted(ParGenSettings& settings, ParGenEdit first, const std::string& text) {
    const auto start = static_cast<std::size_t>(first);
    // Each octet first, so that "192.168.300.1" gets the message of the third one, as in Set Communication.
    const std::vector<std::string> parts = Split_Dots(text);
    // Only a text of exactly four parts gets the octet checks; any other shape goes straight to
    // Parse_Ipv4. Each octet's edit is start + i, which relies on the four octets being
    // consecutive in ParGenEdit.
    if (parts.size() == 4) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (auto message =
                    Check_ParGen_Edit(static_cast<ParGenEdit>(start + i), Trim_Text(parts[i]), true))
                return message;
        }
    }
    const std::optional<Ipv4> address = Parse_Ipv4(text);
    if (!address)
        return Venue_Not_Address_Text;
    // The octets are written only after every check passes, and from the parsed values, so the
    // stored texts are plain decimal numbers.
    for (std::size_t i = 0; i < 4; ++i)
        settings.Edits[start + i] = std::to_string(address->Octets[i]);
    return std::nullopt;
}

} // namespace

std::optional<int> Apply_Venue_Edit(ParGenSettings& settings, VenueField field, const std::string& typed) {
    const std::string text = Trim_Text(typed);
    switch (field) {
    case VenueField::Address:
        return Apply_Dotted(settings, ParGenEdit::IP1, text);
    case VenueField::Mask:
        return Apply_Dotted(settings, ParGenEdit::SM1, text);
    case VenueField::Gateway: {
        if (text.empty()) {
            settings.EN_GAT = false;
            return std::nullopt;
        }
        // Working on a copy means a refused gateway leaves both the octets and EN_GAT as they
        // were.
        ParGenSettings changed = settings;
        if (auto message = Apply_Dotted(changed, ParGenEdit::GAT1, text))
            return message;
        changed.EN_GAT = true;
        settings = changed;
        return std::nullopt;
    }
    case VenueField::Port:
    case VenueField::Channels: {
        const ParGenEdit edit = field == VenueField::Port ? ParGenEdit::Port : ParGenEdit::DMX_Num_Channels;
        // The check uses the row's current gateway flag.
        if (auto message = Check_ParGen_Edit(edit, text, settings.EN_GAT))
            return message;
        settings.Edit(edit) = text;
        return std::nullopt;
    }
    case VenueField::Direction:
        // Only the exact text IN selects input; every other text selects output.
        settings.DMX_DMX = text == "IN" ? DMX_In : DMX_Out;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ordinor

// CSV import of the venue sheet: any text gives entries or one refusal; the entries made into rows,
// exported and imported again carry the same values.
#include "FuzzSupport.h"
#include "core/venue/VenueChanges.h"
#include "core/venue/VenueCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    // The whole input is the sheet text, with no leading bytes taken for parameters.
    const VenueCsvImport imported = Venue_From_Csv(fuzz::As_Text(data, size));
    if (imported.Refusal) {
        fuzz::Check(imported.Entries.empty(), "entries returned with a refusal");
        return 0;
    }
    // An import that is not refused must give at least one entry.
    fuzz::Check(!imported.Entries.empty(), "an import without entries and without a refusal");
    std::vector<VenueRow> rows;
    for (const VenueCsvEntry& entry : imported.Entries) {
        fuzz::Check(Is_Portable_Project_Name(entry.Name), "a name that not every system keeps");
        fuzz::Check(Is_Valid_Mask(entry.Mask), "an invalid mask passed");
        VenueRow row;
        row.Name = entry.Name;
        // Each entry starts from the default settings, so every field it does not carry has the
        // same fixed value before the row is built.
        ParGenSettings settings = Default_ParGen_Settings();
        settings.DMX_DMX = entry.Direction_In ? DMX_In : DMX_Out;
        settings.Edit(ParGenEdit::DMX_Num_Channels) = entry.Channels;
        settings.Edit(ParGenEdit::Port) = entry.Port;
        // Each of the four octets goes as decimal text into consecutive edit slots from IP1, SM1
        // and GAT1, so an octet of 192 becomes "192".
        for (std::size_t i = 0; i < 4; ++i) {
            settings.Edits[static_cast<std::size_t>(ParGenEdit::IP1) + i] = std::to_string(entry.Address.Octets[i]);
            settings.Edits[static_cast<std::size_t>(ParGenEdit::SM1) + i] = std::to_string(entry.Mask.Octets[i]);
            // Without a gateway its slots keep their defaults, and EN_GAT below records that none
            // was given.
            if (entry.Gateway)
                settings.Edits[static_cast<std::size_t>(ParGenEdit::GAT1) + i] =
                    std::to_string(entry.Gateway->Octets[i]);
        }
        settings.EN_GAT = entry.Gateway.has_value();
        settings.DMX_Map = entry.Map;
        // Apply_Settings fills row.Values, which the comparison after the round trip reads.
        Apply_Settings(row, settings);
        rows.push_back(std::move(row));
    }
    // The rows are exported and imported again, and the second import must be accepted.
    const VenueCsvImport again = Venue_From_Csv(Venue_To_Csv(rows));
    fuzz::Check(!again.Refusal, "an exported sheet is refused on import");
    fuzz::Check(again.Entries.size() == rows.size(), "an exported sheet lost rows");
    // The i-th entry is matched to the i-th row, so the round trip must keep the rows in their
    // order.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const VenueCsvEntry& entry = again.Entries[i];
        const VenueValues& values = rows[i].Values;
        fuzz::Check(entry.Name == rows[i].Name, "a name changed by export and import");
        // The comparison covers address, mask, optional gateway, direction and map.
        fuzz::Check(entry.Address == values.Address && entry.Mask == values.Mask && entry.Gateway == values.Gateway &&
                        entry.Direction_In == values.Direction_In && entry.Map == values.Map,
                    "a value changed by export and import");
    }
    return 0;
}

/*
 * Opens the venue window modally and, once it closes, returns the project chosen there.
 */
#include "VenueEntries.h"

#include "core/app/SharedState.h"
#include "gui/venue/UVenue.h"

namespace ordinor {

std::string Show_Venue(QWidget* parent, const SharedState& state) {
    TFVenue venue(state.Folders, state.Strings, parent);
    venue.exec();
    return venue.Chosen_Project();
}

} // namespace ordinor

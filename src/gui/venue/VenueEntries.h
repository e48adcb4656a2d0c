#pragma once
// The way into the venue, for the main window.
#include <string>

class QWidget;

namespace ordinor {

struct SharedState;

// Shows the venue of the PROJECTS folder modally; the name of the project chosen there to become the
// active one, or an empty text when it was only closed.
std::string Show_Venue(QWidget* parent, const SharedState& state);

} // namespace ordinor

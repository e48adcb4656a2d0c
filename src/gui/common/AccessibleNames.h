#pragma once

namespace ordinor {

// What a screen reader (Narrator, Orca) reads of a control is its accessible name. A control whose text
// says what it is (a button's caption) is read by that text; every other control (a picture button, an
// edit, a list, a grid) is named here by its hint, and renamed whenever its hint changes, as it does on a
// change of language. The hint stays the control's description. Installed once for the application:
// every window and every control made later is covered.
void Keep_Accessible_Names();

} // namespace ordinor

#pragma once
// The one rule for names that every supported system keeps as they are written. Windows drops blanks
// and dots at the end of a name ("Hall A " becomes "Hall A"), refuses some characters, and takes the
// names of its devices (NUL, CON, COM1...) for the device, whatever folder they are joined to.
#include <string_view>

namespace ordinor {

// A name that Windows reads as one of its devices: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9,
// LPT0-LPT9 (and COM and LPT with a superscript 1, 2 or 3), in any case, with any extension, blanks
// before the extension ignored ("nul", "Nul.txt", "aux .x").
bool Is_Windows_Device_Name(std::string_view name);

// A name that every supported system keeps as it is: a plain folder name (see Is_Plain_Name), valid
// UTF-8, no control character or DEL, none of < > : " | ? * \ /, no blank or dot at the end, and not a
// device name of Windows. The venue asks it of every project it makes, on every system, so a venue
// moves between systems whole; on Windows it is also what a new project's name must be.
bool Is_Portable_Project_Name(std::string_view name);

} // namespace ordinor

#pragma once
class QWidget;

namespace ordinor {

// Makes a window no larger than the free area of its screen (less its frame), as at 200 % scaling on a
// small screen. A window with a layout shrinks and its scrolling parts take up the difference. A window
// whose controls stand at fixed places gets them inside a scroll area; its button band P_Button, when it
// runs along the bottom edge, stays below the scroll area and so in view. A window that fits keeps its
// size.
void Fit_To_Screen(QWidget* window);

// Moves the window's frame to the middle of the free area of its screen, and wholly into it.
void Place_Within_Screen(QWidget* window);

} // namespace ordinor

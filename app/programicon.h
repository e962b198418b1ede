#pragma once
#include <QIcon>

// The program's icon (app/artwork/quarvex.svg rendered in the icon theme's
// sizes) for its windows, from the built-in pictures.
QIcon ProgramIcon();

// The menu entry's name without ".desktop"; desktops match the program's
// windows with its menu entry and icon by it.
QString DesktopFileName();

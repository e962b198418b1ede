// Steps of the main window's start-up, shut-down and measuring sequences that
// belong to other areas. Each stays empty here until its area is built; that area then
// defines it in its own source file and removes it from this one.
#include "app/form1.h"

void TForm1::OpenStartupFile() {}



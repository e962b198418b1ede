#pragma once
// quarvex-cli hands a drawing command to quarvex-cli-draw, so that programs
// that draw nothing never load Qt Gui.

// Replaces this process by quarvex-cli-draw with the same arguments. It is
// looked for next to this program (the build tree), then at its installed
// place relative to this program's folder. Returns only when it cannot run:
// after an error text on standard error, with status 1.
int HandOverToDrawProgram(char** argv);

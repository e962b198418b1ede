#pragma once
// The results of an equivalent-circuit fit as captioned lines of text, with
// units and digits fit for reading: for the fit's window and its "Copy".

#include "evaluation/bvdfit.h"

#include <string>
#include <vector>

struct FitLine {
    std::string Caption; // with its unit, "R1 [Ohm]"
    std::string Value;   // "---" when there is none
};

std::vector<FitLine> FitLines(const BvdFit& fit, VibrationMode mode, double poisson);

// Caption, tab, value, one line each (LF), for the clipboard.
std::string FitText(const BvdFit& fit, VibrationMode mode, double poisson, double fromKHz, double toKHz);

// A number with `significant` digits (at least 0 decimals), "." as decimal point.
std::string FormatSignificant(double value, int significant);

#pragma once
// The label texts of the printed report, German (language 0) and English
// (language 1). Every report is printed in English.

#include <QString>

constexpr int kPrintLabelCount = 24;
constexpr int kPrintGerman = 0;
constexpr int kPrintEnglish = 1;
constexpr int kPrintLanguage = kPrintEnglish;

// Row 0 .. 23 in the language 0 or 1; throws std::out_of_range otherwise.
QString PrintLabel(int row, int language);

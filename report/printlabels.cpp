/*
 * Looks up the report's fixed texts in a constant table, one row per text and one column per
 * language, and hands them out as QString. Callers name a text by its row number, so the table's
 * order is part of the contract.
 */
#include "report/printlabels.h"

#include <array>
#include <stdexcept>

namespace {

struct LabelRow {
    const char* German;
    const char* English;
};

// LayoutReport passes these positions as plain numbers (0 the title, 13 the capacitance heading,
// 23 the verdict heading), so a moved or inserted row would print wrong labels.
constexpr std::array<LabelRow, kPrintLabelCount> kLabels{{
    {"Kleinsignalimpedanzmessung", "Low Field Impedance Analysis"},
    {"Material", "Material"},
    {"Probenbezeichnung", "Sample Description"},
    {"Anmerkungen", "Notes"},
    {"Bearbeiter/in", "Measured by"},
    {"Datum / Zeit", "Date / Time"},
    {"Probe", "Sample"},
    {"Elektrodenabstand [mm]", "Electrode-Distance [mm]"},
    {"Elektrodenfläche [mm²]", "Electrode-Area [mm²]"},
    {"Meßbedingungen", "Measurement Conditions"},
    {"Averaging", "Averaging"},
    {"Spannungslevel [V]", "Voltage [V]"},
    {"Biasspannung [V]", "Bias-Voltage [V]"},
    {"Ergebnisse Kapazitätsmessung", "Capacitance Measurement"},
    {"Meßfrequenz [kHz]", "Frequency [kHz]"},
    {"Kapazität [nF]", "Capacitance [nF]"},
    {"tand [1e-4]", "tand [1e-4]"},
    {"eps(rel)", "eps(rel)"},
    {"Ergebnisse Koppelfaktormessung", "Coupling Factor"},
    {"f(min)[kHz]", "f(min)[kHz]"},
    {"f(max)[kHz]", "f(max)[kHz]"},
    {"Q(mech)", "Q(mech)"},
    {"keff [%]", "keff [%]"},
    {"Qualitätskontrolle", "Quality Control"},
}};

} // namespace

QString PrintLabel(int row, int language) {
    // Checked before the cast below, which would turn a negative row into a huge index.
    if (row < 0 || row >= kPrintLabelCount || (language != kPrintGerman && language != kPrintEnglish))
        throw std::out_of_range("no print label " + std::to_string(row) + "/" + std::to_string(language));
    const LabelRow& r = kLabels[static_cast<std::size_t>(row)];
    return QString::fromUtf8(language == kPrintGerman ? r.German : r.English);
}

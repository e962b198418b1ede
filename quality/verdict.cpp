/*
 * Compares a value with a tolerance band and turns the verdict into the label's text, its colour
 * and a warning. A missing value skips the comparison.
 */
#include "quality/verdict.h"

Verdict Judge(double value, double nominal, double tolerance) {
    Verdict v = Verdict::Defect;
    if (nominal - tolerance < value && value < nominal + tolerance) v = Verdict::OK;
    // Tested last so that a zero nominal overrides either result. A NaN value fails both
    // comparisons above and stays Defect when the nominal is not 0.
    if (nominal == 0) v = Verdict::NotJudged;
    return v;
}

Verdict Judge(std::optional<double> value, double nominal, double tolerance) {
    return value ? Judge(*value, nominal, tolerance) : Verdict::NotJudged;
}

QString VerdictText(Verdict v) {
    switch (v) {
    case Verdict::OK:
        return QStringLiteral("OK");
    case Verdict::Defect:
        return QStringLiteral("DEFECT");
    case Verdict::NotJudged:
        break;
    }
    return QStringLiteral("---");
}

std::uint32_t VerdictColor(Verdict v) {
    switch (v) {
    case Verdict::OK:
        return 0x00FF00; // lime
    case Verdict::Defect:
        return 0x0000FF; // red
    case Verdict::NotJudged:
        break;
    }
    return 0x000000;
}

QString NonComplianceWarning(const QString& typeName) {
    return QStringLiteral("The Sample does not comply with the qualitystandard\nfor the sampletype: ") +
           typeName + QStringLiteral(" !");
}

#pragma once
// The tolerance check of one quantity against the selected sample type.

#include <QString>
#include <cstdint>
#include <optional>

enum class Verdict { NotJudged, OK, Defect };

// OK strictly inside nominal ± tolerance (tolerance absolute, in the
// quantity's unit); DEFECT outside or exactly on a limit; not judged when
// the nominal is 0, whatever the tolerance.
Verdict Judge(double value, double nominal, double tolerance);
// A result that is not there ("---") is not judged.
Verdict Judge(std::optional<double> value, double nominal, double tolerance);

// "---", "OK", "DEFECT"
QString VerdictText(Verdict v);

// Font colour 0x00BBGGRR: black, lime (0, 255, 0), red.
std::uint32_t VerdictColor(Verdict v);

// The warning shown when "Aggressive Quality Control (Popup)" is ticked and a
// quantity is DEFECT; the type name as it stands in the type field.
QString NonComplianceWarning(const QString& typeName);

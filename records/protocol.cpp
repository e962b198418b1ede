/*
 * Builds the tab-separated lines of the protocol and reads a protocol file back as one text.
 * ColumnHeading and DataLine list the same nine columns in the same order, so a change to one
 * needs the same change in the other.
 */
#include "records/protocol.h"

#include "base/misc.h"
#include "base/textfile.h"

namespace {

// Only the length goes through std::string, as a row of x, so "ü" counts as one character and not
// as two UTF-8 bytes.
QString Pad(const QString& text, int width) {
    return text + QString(PadToMultiple(std::string(text.size(), 'x'), width).size() - text.size(), u' ');
}

} // namespace

QString ColumnHeading(const ProtocolFields& f) {
    return QStringList{Pad(QStringLiteral("Sample"), static_cast<int>(f.SampleName.size())),
                       QStringLiteral("f(min)[kHz]"),
                       QStringLiteral("f(max)[kHz]"),
                       "C(" + f.SpotKHz + "kHz)[nF]",
                       QStringLiteral("tand"),
                       QStringLiteral("eps(rel)"),
                       QStringLiteral("k(eff)[%]"),
                       f.ModeName.left(4) + "[%]",
                       QString::fromUtf8("Güte(M)")}
        .join(u'\t');
}

// The widths are the lengths of the headings: "f(min)[kHz]" has 11 characters, and the capacity's
// 15 fit a spot frequency of five characters (2 + 5 + 8).
QString DataLine(const ProtocolFields& f) {
    return QStringList{f.SampleName,        Pad(f.FMin, 11),       Pad(f.FMax, 11),
                       Pad(f.Capacity, 15), Pad(f.LossTangent, 4), Pad(f.Permittivity, 8),
                       Pad(f.KEff, 9),      Pad(f.KMode, 7),       Pad(f.QMech, 7)}
        .join(u'\t');
}

QStringList HeaderLines(const QString& material, const QString& sampleName, const QString& notes,
                        const QString& date, const QString& time, const QString& operatorName) {
    return {QStringLiteral(" "), "Material         : " + material, "Sample Name      : " + sampleName,
            "Notes            : " + notes, "Measurement on " + date + " at " + time + " by " + operatorName};
}

std::optional<QString> ReadProtocolText(const QString& fileName) {
    if (FileSizeKB(fileName.toStdString()) > kMaxProtocolKB) return std::nullopt;
    return ReadTextLines(fileName).join(u'\n');
}

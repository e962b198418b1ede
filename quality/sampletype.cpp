/*
 * Turns the catalogue's bytes into records and records back into lines. Parsing checks the lines
 * of each group of eight before building its record, so a damaged group delivers nothing while the
 * groups before it stay. CatalogueLines checks nothing itself, so texts have to pass
 * IsStorableLine first if they are to be read back the same.
 */
#include "quality/sampletype.h"

#include "base/textfile.h"

#include <algorithm>

namespace {

// Only codes below 0x20 count, so 0x7F passes.
bool IsControl(QChar c) {
    return c.unicode() < 0x20 && c != u'\t';
}

QString LineDamage(const QString& line, qsizetype number) {
    if (line.size() > kMaxLineLength)
        return QStringLiteral("line %1 is longer than %2 characters").arg(number).arg(kMaxLineLength);
    if (std::any_of(line.begin(), line.end(), IsControl))
        return QStringLiteral("line %1 holds a control character").arg(number);
    return {};
}

SampleType FromLines(const QStringList& lines, qsizetype first) {
    return SampleType{lines[first],     lines[first + 1], lines[first + 2], lines[first + 3],
                      lines[first + 4], lines[first + 5], lines[first + 6], lines[first + 7]};
}

} // namespace

CatalogueText ParseCatalogue(QByteArrayView bytes) {
    const QStringList lines = SplitWin1252Lines(bytes);
    CatalogueText text;
    for (qsizetype first = 0; first < lines.size(); first += kRecordLines) {
        const qsizetype count = std::min<qsizetype>(kRecordLines, lines.size() - first);
        for (qsizetype i = first; i < first + count; ++i) {
            text.Damage = LineDamage(lines[i], i + 1);
            if (!text.Damage.isEmpty()) return text;
        }
        // Nineteen lines give two records; the third group starts at index 16 with count 3 and is
        // reported as damage.
        if (count < kRecordLines) {
            text.Damage =
                QStringLiteral("the last record ends after %1 of its %2 lines").arg(count).arg(kRecordLines);
            return text;
        }
        text.Records.push_back(FromLines(lines, first));
    }
    return text;
}

QStringList CatalogueLines(const std::vector<SampleType>& records) {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(records.size()) * kRecordLines);
    for (const SampleType& r : records)
        lines << r.Name << r.CapNominal << r.CapTol << r.TanNominal << r.TanTol << r.KNominal << r.KTol
              << r.HullCurveFile;
    return lines;
}

bool IsStorableLine(const QString& text) {
    // A character that Windows-1252 cannot hold comes back changed, which this comparison detects.
    return text.size() <= kMaxLineLength && std::none_of(text.begin(), text.end(), IsControl) &&
           FromWin1252(ToWin1252(text)) == text;
}

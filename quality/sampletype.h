#pragma once
// A sample type of the catalogue QC.txt: eight lines, one after the other,
// kept as the texts of the "Quality Control" fields. The numbers are read
// with the fields' reader (FieldReal) when a type is selected; the file holds
// the texts as they stood when the record was written.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

struct SampleType {
    QString Name;
    QString CapNominal; // nF
    QString CapTol;
    QString TanNominal; // 1e-4
    QString TanTol;
    QString KNominal; // %
    QString KTol;
    QString HullCurveFile; // usually empty

    bool operator==(const SampleType&) const = default;
};

constexpr int kRecordLines = 8;
// Longer lines are damage (and are never written): no field holds that much.
constexpr qsizetype kMaxLineLength = 4096;

// The records of a catalogue's bytes (Windows-1252; CR, LF or CR LF line
// ends). Reading stops at the first damage — a line with a control character
// (tab excepted), a line longer than kMaxLineLength, or a last record of
// fewer than eight lines — and Records then holds the whole records before it.
struct CatalogueText {
    std::vector<SampleType> Records;
    QString Damage; // empty when the whole text was read
    bool Whole() const { return Damage.isEmpty(); }
};
CatalogueText ParseCatalogue(QByteArrayView bytes);

// The eight lines of each record, in order, for the text file writer.
QStringList CatalogueLines(const std::vector<SampleType>& records);

// Whether a text can be stored as one line of the catalogue and read back
// the same: no line break or other control character (tab excepted), at
// most kMaxLineLength characters, nothing outside Windows-1252.
bool IsStorableLine(const QString& text);

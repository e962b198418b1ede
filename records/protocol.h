#pragma once
// The measurement protocol's lines: the header block, the column heading and
// the data line of a measured sample, built from what the window shows.

#include <QString>
#include <QStringList>
#include <optional>

// The texts of the window that a heading or data line is built from.
struct ProtocolFields {
    QString SampleName; // "Sample Name"
    QString SpotKHz;    // the spot frequency as typed
    QString ModeName;   // the first four characters of the mode's caption
    QString FMin, FMax, Capacity, LossTangent, Permittivity, KEff, KMode, QMech; // result captions
};

// "Sample" padded to the sample name's length, then the eight result columns,
// joined by tabs.
QString ColumnHeading(const ProtocolFields& f);

// The sample name and the eight captions, each padded to its column, joined
// by tabs.
QString DataLine(const ProtocolFields& f);

// The five lines before the heading: a blank, material, sample name, notes,
// and "Measurement on <date> at <time> by <operator>".
QStringList HeaderLines(const QString& material, const QString& sampleName, const QString& notes,
                        const QString& date, const QString& time, const QString& operatorName);

// Protocol files above this size are not loaded (30 KiB and more).
constexpr qint64 kMaxProtocolKB = 30;

// The text a protocol file shows on the protocol page: its lines joined by
// line feeds, or nothing when the file is larger than kMaxProtocolKB. Throws
// EInOutError when the file cannot be read.
std::optional<QString> ReadProtocolText(const QString& fileName);

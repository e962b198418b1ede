#pragma once
// The binary diagram file (".dia", tag "FG1.0f"): the complete state of a
// ChartModel. Little-endian, no padding: a 523-byte fixed part (tag, title,
// chart settings, three 106-byte axis blocks, 25 point counts), a section of
// 62 + 16 x count bytes for each series with points, then the comment lines.
// ChartModel::SaveToFile and LoadFromFile are built on the two functions here.

#include <QByteArray>
#include <QString>

class QIODevice;
class ChartModel;

namespace diagram {

constexpr int kFixedPartSize = 523;
constexpr int kAxisBlockSize = 106;
constexpr int kSectionHeaderSize = 62;
constexpr int kPointSize = 16;
constexpr int kTagLength = 6;
constexpr int kTitleLength = 80;
constexpr int kCommentLength = 200;

// Writes the chart to `out`. Throws EInOutError (naming `fileName`) when a
// write fails.
void Write(const ChartModel& chart, QIODevice& out, const QString& fileName);

// Reads a diagram from `in` into the chart, field by field: header and axis
// fields are stored directly (no setters, no repaint), series with a section
// get their attributes, stored extents and points appended, comment lines are
// appended to Comments. The caller clears the series first. A file that ends
// early throws EInOutError ("Read beyond end of file"); what was read before
// stays in the chart. Length bytes above a string's maximum read as the
// maximum; memory grows only with the data actually present.
void Read(ChartModel& chart, QIODevice& in, const QString& fileName);

// The same on bytes in memory (a stored record's spectrum): the chart as a
// diagram file's bytes, and bytes read into a chart whose series are cleared
// first. `name` names them in messages.
QByteArray ToBytes(const ChartModel& chart, const QString& name);
void FromBytes(ChartModel& chart, const QByteArray& bytes, const QString& name);

} // namespace diagram

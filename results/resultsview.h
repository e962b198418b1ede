#pragma once
// What the Results page shows of the database, without a window: its table
// columns and cell texts, the statistics' rows, the tolerance band of a
// catalogue type, and a record as the sample header that opens it on the
// Measurement page. Numbers are written with "." whatever the locale.

#include "records/datatable.h"
#include "results/resultquantity.h"
#include "results/resultrecord.h"
#include "results/resultstats.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct ResultsColumn {
    const char* Key;   // an order key (IsResultsOrderKey): "time", "verdict" or a record field
    const char* Title; // the header
    int Decimals = -1; // a number's decimals, as the result labels show it; -1 for a text
};
// Time, sample, type, material, operator, station, the eight results, the verdict.
const std::vector<ResultsColumn>& ResultsColumns();
// The index of the verdict column.
int ResultsVerdictColumn();

// A cell's text: local time "yyyy-MM-dd HH:mm:ss", a text as it is, a number
// with the column's decimals, "---" for a missing number or verdict.
QString ResultsCellText(const ResultRecord& r, const ResultsColumn& column);

// The statistics table: the row titles, and the values' texts in that order
// ("---" for a figure that is not there; the share in percent).
const QStringList& ResultsStatsTitles();
QStringList ResultsStatsTexts(const ResultStats& s);

#pragma once
// One value of a quantity in the results database, with the time and id of
// its record: the points of the Results page's control chart and histogram.

#include <QString>
#include <QtGlobal>

struct ResultPoint {
    qint64 TimeMs = 0; // the record's time, milliseconds since 1970, UTC
    double Value = 0;  // in the quantity's unit (as the record keeps it)
    QString Id;        // the record's id
};

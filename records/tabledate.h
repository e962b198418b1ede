#pragma once
// The date and time in a data table's header line ("Impedance Measurement on
// DATE at TIME by ..."), read whatever desktop locale wrote them and whatever
// this one is: the window writes the desktop's short date and long time
// ("18.12.26" and "09:26:53 MEZ" on a German desktop, "12/18/26" and
// "9:26:53 AM UTC" on a US one), the Results page ISO dates.

#include <QDateTime>
#include <QString>
#include <optional>

// The local date and time; none when either cannot be read. A date with "/"
// is read day first when the desktop writes day first and month first
// otherwise, unless only the other order gives a date; a two-digit year is of
// 1970 to 2069.
std::optional<QDateTime> ReadTableDateTime(const QString& date, const QString& time);

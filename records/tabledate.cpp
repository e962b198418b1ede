/*
 * Turns the date and time texts of a table header into one local date and time, or into none if
 * either half cannot be read. Both texts are first freed of no-break spaces and outer blanks,
 * since the patterns must match the whole text. The date is tried against the numeric shapes first
 * and then against the short formats of the system and C locales; the time has a single pattern.
 * The desktop's locale matters only for dates with slashes and for that last attempt.
 */
#include "records/tabledate.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

int FullYear(const QString& digits) {
    const int y = digits.toInt();
    // Longer years are taken as written; of two digits, "69" becomes 2069 and "70" becomes 1970.
    if (digits.size() > 2) return y;
    return y < 70 ? 2000 + y : 1900 + y;
}

// Whether the desktop's short date puts the day before the month.
bool DayFirst() {
    // "dd.MM.yy" has d at 0 and M at 3, so the day is first; "M/d/yy" has them at 2 and 0, so it
    // is not. A format lacking either letter counts as month first.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf('d'), m = format.indexOf('M');
    return d >= 0 && m >= 0 && d < m;
}

std::optional<QDate> ReadDate(const QString& text) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[.-](\\d{1,2})[.-](\\d{2}|\\d{4})\\.?$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    for (const QRegularExpression* re : {&iso, &yearFirst}) {
        const auto m = re->match(text);
        if (m.hasMatch()) {
            const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // A text of the right shape but with an impossible date, such as "2026-02-30", ends
            // here with none; no other reading is tried.
            return d.isValid() ? std::optional(d) : std::nullopt;
        }
    }
    if (const auto m = dayFirst.match(text); m.hasMatch()) {
        const QDate d(FullYear(m.captured(3)), m.captured(2).toInt(), m.captured(1).toInt());
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    if (const auto m = slashed.match(text); m.hasMatch()) {
        const int year = FullYear(m.captured(3)), a = m.captured(1).toInt(), b = m.captured(2).toInt();
        // "12/18/26" gives no valid day-first date, as there is no month 18, so it is read as 18
        // December on any desktop. "03/04/26" is valid both ways, and the desktop's order decides.
        const QDate dayMonth(year, b, a), monthDay(year, a, b);
        const QDate first = DayFirst() ? dayMonth : monthDay, other = DayFirst() ? monthDay : dayMonth;
        if (first.isValid()) return first;
        if (other.isValid()) return other;
        return std::nullopt;
    }
    // a short form with the month's name ("18 Dec 2026" of the C locale)
    for (const QLocale& locale : {QLocale::system(), QLocale::c()}) {
        const QDate d = locale.toDate(text, QLocale::ShortFormat);
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// "9:26:53", "09:26", "9:26:53 AM", "21:26:53 MEZ": the zone's name is left
// aside (the time is the desktop's local time).
std::optional<QTime> ReadTime(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp])\\.?\\s*[Mm]\\.?)?(?:\\s+\\S.*)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int h = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (h < 1 || h > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 9 PM gives 21.
        h = h % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    const QTime t(h, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    return t.isValid() ? std::optional(t) : std::nullopt;
}

// Spaces as plain ones: locale data put a no-break or narrow no-break space
// before "AM"/"PM" and the zone.
QString Plain(QString text) {
    text.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ');
    return text.trimmed();
}

} // namespace

std::optional<QDateTime> ReadTableDateTime(const QString& date, const QString& time) {
    const std::optional<QDate> d = ReadDate(Plain(date));
    const std::optional<QTime> t = ReadTime(Plain(time));
    if (!d || !t) return std::nullopt;
    return QDateTime(*d, *t);
}

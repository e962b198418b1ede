// The date and time of a data table's header, read under any desktop locale:
// the forms the window writes under several locales, the Results page's ISO
// form, and texts that are no date. Runs under C.UTF-8 and de_DE.UTF-8.
#include "records/tabledate.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QDateTime kWhen(QDate(2026, 12, 18), QTime(21, 4, 5));

TEST(TableDate, WhatTheWindowWritesUnderAnyLocaleReadsBack) {
    // the day (18) tells day from month in every one of them; locales whose
    // times a Windows-1252 file cannot hold ("21時04分05秒") are left out
    for (const char* name : {"C", "de_DE", "en_US", "en_GB", "fr_FR", "nl_NL", "ru_RU", "it_IT", "es_ES"}) {
        const QLocale locale(QString::fromLatin1(name));
        const QString date = locale.toString(kWhen.date(), QLocale::ShortFormat);
        const QString time = locale.toString(kWhen.time(), QLocale::LongFormat);
        const auto read = ReadTableDateTime(date, time);
        ASSERT_TRUE(read) << name << ": \"" << date.toStdString() << "\" \"" << time.toStdString() << "\"";
        EXPECT_EQ(*read, kWhen) << name << ": " << date.toStdString() << " " << time.toStdString();
    }
    // this desktop's own writing of an ambiguous day
    const QLocale system = QLocale::system();
    const QDateTime june(QDate(2026, 6, 5), QTime(7, 8, 9));
    EXPECT_EQ(ReadTableDateTime(system.toString(june.date(), QLocale::ShortFormat),
                                system.toString(june.time(), QLocale::LongFormat)),
              june);
}

TEST(TableDate, FixedForms) {
    const struct {
        const char* date;
        const char* time;
        std::optional<QDateTime> want;
    } cases[] = {
        {"18.12.26", "21:04:05", kWhen},
        {"18.12.2026", "21:04:05 MEZ", kWhen},
        {"2026-12-18", "21:04:05", kWhen},
        {" 18.12.26 ", " 21:04:05 ", kWhen},
        {"12/18/26", "9:04:05 PM", kWhen},
        {"12/18/2026", "9:04:05\u202fPM Coordinated Universal Time", kWhen},
        {"18/12/2026", "21:04:05", kWhen},
        {"2026/12/18", "21:04:05", kWhen},
        {"18-12-2026", "21:04", QDateTime(QDate(2026, 12, 18), QTime(21, 4))},
        {"1.2.99", "12:00:00 AM", QDateTime(QDate(1999, 2, 1), QTime(0, 0))},
        {"31.02.26", "21:04:05", std::nullopt},
        {"18.12.26", "25:04:05", std::nullopt},
        {"18.12.26", "13:04:05 PM", std::nullopt},
        {"yesterday", "21:04:05", std::nullopt},
        {"18.12.26", "", std::nullopt},
        {"", "21:04:05", std::nullopt},
        {"18.12.26.", "21:04:05", kWhen},
    };
    for (const auto& c : cases) {
        const auto read = ReadTableDateTime(QString::fromUtf8(c.date), QString::fromUtf8(c.time));
        EXPECT_EQ(read, c.want) << c.date << " " << c.time;
    }
}

} // namespace

/*
 * Reads the clock, converts it to local time and formats its fields as sortable text.
 */
#include "base/timestamp.h"

#include <cstdio>

std::string TimeStampOf(const std::tm& t) {
    char buf[48];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give 202401.
    std::snprintf(buf, sizeof buf, "%d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills our own struct, unlike localtime's shared static one.
    localtime_r(&now, &local);
    return TimeStampOf(local);
}

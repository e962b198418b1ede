#pragma once
#include <ctime>
#include <string>

// Local date and time as YYYYMMDD-hhmmss, for backup file names.
std::string TimeStamp();
std::string TimeStampOf(const std::tm& local);

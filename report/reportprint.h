#pragma once
// Drawing the report and the protocol onto a printer (a real one or a PDF
// file). Both throw std::runtime_error when the printer cannot start the job;
// a job that fails part-way is aborted. A PDF file is drawn in memory and
// replaces the file only when it is complete; EInOutError with the system's
// reason when it cannot be written, and an existing file stays as it was.

#include "report/reportpage.h"
#include "report/resultsreport.h"

#include <QStringList>

class QPrinter;
class ChartModel;

// The report of the measurement in the chart, one page in the printer's
// orientation. The chart is drawn at the printer's resolution with its X axis
// title in the report's language; the title it had before is given back.
void PrintReportPage(QPrinter& printer, const ReportFields& fields, ChartModel& chart, int language);

// Each line after a tab, in "Courier New" 8 pt, as many pages as it takes.
void PrintTextLines(QPrinter& printer, const QStringList& lines);

// The Results page's statistics report (resultsreport.h), one page.
void PrintResultsReport(QPrinter& printer, const ResultsReportData& data);

#pragma once
// quarvex-cli results ...: records of measured samples in the results
// database (SQLite by default, PostgreSQL by URL), and measure --record.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CliArgs;
class QTextStream;

int ResultsAddCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
int ResultsImportCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
int ResultsQueryCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
int ResultsStatsCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
int ResultsExportCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
int ResultsOpenCommand(const CliArgs& args, QTextStream& out, QTextStream& err);

// results import stores this many files' records in one transaction: fast
// (measured: 250 imports 7-25 % faster than 100), and another writer waits no
// longer than such a batch takes to store (about 0.1 s).
constexpr int kImportBatch = 250;

class ResultsDb;
struct Measurement;
struct SampleType;

// What an import did: files stored, files whose content was there already,
// damaged files (each named through `skipped`, in the order given).
struct ImportCounts {
    int Imported = 0, There = 0, Skipped = 0;
};
// Imports the files in batches of kImportBatch, one transaction each;
// worker threads (one for each core, at least two) read and evaluate the
// next batch while this one is stored.
// skipped: why a file was not stored; noted: a file stored with its
// modification time because its date cannot be read.
ImportCounts ImportFiles(ResultsDb& db, const QStringList& files,
                         const std::function<void(const QString&)>& skipped,
                         const std::function<void(const QString&)>& noted = {});

// Stores the measurement just saved to `fileName` as a record with the
// texts of args, the analyzer settings it ran with and the sample type
// looked up before measuring, if any (measure --record).
int RecordMeasurement(const CliArgs& args, const QString& fileName, const Measurement& measured,
                      const std::optional<SampleType>& type, QTextStream& out, QTextStream& err);

// Whether the text is a date (YYYY-MM-DD) or a local date and time (YYYY-MM-DDTHH:MM[:SS]).
bool IsResultsDate(const QString& text);
// The names of results stats --quantity: keff, c, tand, eps, fmin, fmax, kmode, qm.
bool IsResultsQuantity(const QString& text);

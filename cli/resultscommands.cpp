#include "cli/resultscommands.h"

#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "cli/measure.h"
#include "cli/resultrecordfile.h"
#include "cli/resulttype.h"
#include "measurement/datatablechart.h"
#include "measurement/measurementload.h"
#include "records/datatablefile.h"
#include "results/catalogueband.h"
#include "results/recordbuilder.h"
#include "results/resultquantity.h"
#include "results/resultscsv.h"
#include "results/resultsdb.h"
#include "results/resultsstore.h"
#include "results/resultstats.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <deque>
#include <future>
#include <map>
#include <thread>

namespace {

// A date is the whole local day; a date and time is that moment.
std::optional<QDateTime> ParseDate(const QString& text) {
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid() && text.size() == 10) return day.startOfDay();
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (t.isValid() && t.timeSpec() == Qt::LocalTime) return t;
    return std::nullopt;
}

ResultsFilter FilterOf(const CliArgs& args) {
    ResultsFilter f;
    f.Type = args.Text("type");
    f.Operator = args.Text("operator");
    f.Station = args.Text("station");
    f.SampleText = args.Text("sample");
    if (args.Has("since")) f.SinceMs = ParseDate(args.Text("since"))->toMSecsSinceEpoch();
    if (args.Has("until")) {
        const QString until = args.Text("until");
        const QDateTime end = ParseDate(until)->addDays(until.size() == 10 ? 1 : 0); // a date counts whole
        f.UntilMs = end.toMSecsSinceEpoch() + (until.size() == 10 ? 0 : 1);
    }
    if (args.Has("verdict")) f.Verdict = VerdictFromName(args.Text("verdict"));
    return f;
}

QJsonObject JsonRecord(const ResultRecord& r) {
    QJsonObject o{{"id", r.Id}, {"time", RecordLocalTime(r.TimeMs)}};
    for (const RecordField& f : RecordFields())
        o[f.Key] = RecordValue(r, f);
    o["source"] = r.Source;
    return o;
}

// A stored text on one line of the plain listing: line breaks, tabs and
// other control characters as escapes, so that no text can break the
// listing into false lines or send the terminal commands.
QString OneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n')
            line += QLatin1String("\\n");
        else if (u == '\r')
            line += QLatin1String("\\r");
        else if (u == '\t')
            line += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            line += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QChar('0'));
        else
            line += c;
    }
    return line;
}

QString ValueText(const std::optional<double>& v) {
    return v ? QString::number(*v, 'g', 6) : QStringLiteral("---");
}

RecordTexts TextsOf(const CliArgs& args) {
    RecordTexts t;
    for (const auto& [name, text] : {std::pair{"sample", &t.Sample},
                                     {"type", &t.Type},
                                     {"material", &t.Material},
                                     {"operator", &t.Operator},
                                     {"notes", &t.Notes}})
        if (args.Has(name)) *text = args.Text(name);
    return t;
}

int Store(const CliArgs& args, const ResultRecord& r, QTextStream& out, QTextStream& err) {
    ResultsStore store(ChooseResultsLocation(args.Text("db")));
    const StoreOutcome o = store.Add(r);
    if (o.Delivered) err << "quarvex-cli: " << o.Delivered << " waiting records delivered\n";
    if (o.SetAside)
        err << "quarvex-cli: the server refused the record: " << o.Refusal
            << "; it is set aside in the local outbox (" << o.SetAsideCount << " set aside)\n";
    else if (o.Waiting)
        err << "quarvex-cli: " << o.Problem << "; the record waits in the local outbox (" << o.WaitingCount
            << " waiting)\n";
    if (const int others = o.Refused - (o.SetAside ? 1 : 0); others > 0)
        err << "quarvex-cli: the server refused " << others << " waiting records: " << o.Refusal
            << "; they are set aside in the local outbox (" << o.SetAsideCount << " set aside)\n";
    if (!o.Waiting && !o.Problem.isEmpty())
        err << "quarvex-cli: " << o.WaitingCount << " records still wait in the local outbox: " << o.Problem
            << "\n";
    if (o.ElsewhereCount > 0)
        err << "quarvex-cli: " << o.ElsewhereCount
            << " records in the local outbox wait for other databases\n";
    if (!o.Added) err << "quarvex-cli: the database holds this record already\n";
    out << r.Id << "\n";
    // kept, but the server will not take it as it is
    return o.SetAside ? kCliFailed : kCliOk;
}

} // namespace

bool IsResultsDate(const QString& text) {
    return ParseDate(text).has_value();
}

bool IsResultsQuantity(const QString& text) {
    return FindResultQuantity(text) != nullptr;
}

int ResultsAddCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    const std::optional<SampleType> type = RecordTypeOf(args);
    QString timeNote;
    ResultRecord r = RecordFromFile(args.Files[0], TextsOf(args), &timeNote); // measured when the file says
    if (!timeNote.isEmpty()) err << "quarvex-cli: " << timeNote << "\n";
    if (type) ApplyRecordType(r, *type);
    r.SourceHash.clear(); // a record added on purpose is one, even of a file imported before
    return Store(args, r, out, err);
}

int RecordMeasurement(const CliArgs& args, const QString& fileName, const Measurement& measured,
                      const std::optional<SampleType>& type, QTextStream& out, QTextStream& err) {
    ResultRecord r = RecordFromFile(fileName, TextsOf(args));
    if (type) ApplyRecordType(r, *type);
    // what the analyzer measured under, which the diagram does not carry
    r.Averaging = measured.Conditions.Averaging;
    r.OscLevelV = measured.Conditions.OscLevelV;
    r.BiasV = measured.Conditions.BiasV;
    r.SourceHash.clear();
    r.Source.clear();
    r.TimeMs = QDateTime::currentMSecsSinceEpoch();
    return Store(args, r, out, err);
}

ImportCounts ImportFiles(ResultsDb& db, const QStringList& files,
                         const std::function<void(const QString&)>& skipped,
                         const std::function<void(const QString&)>& noted) {
    // a file's record, or why it was skipped; what there is to say of its time
    struct Read {
        std::optional<ResultRecord> Record;
        QString Problem;
        QString TimeNote;
    };
    // Reading and evaluating a file costs more than storing it: the files of
    // a batch are shared out among threads for every core (at least two).
    const qsizetype readers = std::max(2u, std::thread::hardware_concurrency());
    using Part = std::future<std::vector<Read>>;
    const auto readBatch = [&files, readers](qsizetype from) {
        const qsizetype end = std::min(files.size(), from + kImportBatch);
        const qsizetype share = (end - from + readers - 1) / readers;
        std::vector<Part> parts;
        for (qsizetype first = from; first < end; first += share)
            parts.push_back(
                std::async(std::launch::async, [&files, first, last = std::min(end, first + share)] {
                    std::vector<Read> part;
                    for (qsizetype i = first; i < last; ++i) {
                        try {
                            QString note;
                            ResultRecord r = RecordFromFile(files[i], {}, &note);
                            part.push_back({std::move(r), {}, note});
                        } catch (const RecordFileError& e) {
                            part.push_back({std::nullopt, QString::fromStdString(e.what())});
                        }
                    }
                    return part;
                }));
        return parts;
    };
#ifdef __GLIBC__
    // A file costs some 200 kB of buffers (its bytes, its chart, its
    // spectrum), freed batch by batch. glibc gave the free top of each
    // thread's heap back to the system and the next files faulted it in again,
    // page by page, which cost as much as the reading: up to 64 MB stay.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // A batch's statements with PostgreSQL are texts of some MB (the spectra
    // as hex, then as UTF-16 and UTF-8): kept on the heap too, rather than
    // mapped afresh for each statement and faulted in page by page.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
    ImportCounts counts;
    // Two batches are read ahead, so that the readers never wait for a store
    // nor the store for the slowest reader of a batch.
    constexpr qsizetype kAhead = 2;
    std::deque<std::vector<Part>> ahead;
    for (qsizetype k = 0; k < kAhead && k * kImportBatch < files.size(); ++k)
        ahead.push_back(readBatch(k * kImportBatch));
    for (qsizetype from = 0; from < files.size(); from += kImportBatch) {
        std::vector<Read> batch;
        for (Part& part : ahead.front())
            for (Read& r : part.get())
                batch.push_back(std::move(r));
        ahead.pop_front();
        if (from + kAhead * kImportBatch < files.size())
            ahead.push_back(readBatch(from + kAhead * kImportBatch));
        db.Begin();
        try {
            std::vector<const ResultRecord*> records;
            for (const Read& r : batch)
                if (r.Record) records.push_back(&*r.Record);
            for (const bool added : db.InsertAll(records))
                ++(added ? counts.Imported : counts.There);
            counts.Skipped += static_cast<int>(batch.size() - records.size());
            db.Commit();
        } catch (...) {
            db.Rollback();
            throw;
        }
        for (const Read& r : batch) {
            if (!r.Record) skipped(r.Problem);
            if (!r.TimeNote.isEmpty() && noted) noted(r.TimeNote);
        }
    }
    return counts;
}

int ResultsImportCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    ResultsDb db(ChooseResultsLocation(args.Text("db")));
    const ImportCounts n = ImportFiles(
        db, args.Files,
        [&err](const QString& problem) { err << "quarvex-cli: " << problem << "; skipped\n"; },
        [&err](const QString& note) { err << "quarvex-cli: " << note << "\n"; });
    out << n.Imported << " imported, " << n.There << " there already, " << n.Skipped << " skipped\n";
    return n.Skipped ? kCliFailed : kCliOk;
}

int ResultsQueryCommand(const CliArgs& args, QTextStream& out, QTextStream& /*err*/) {
    if (args.Has("csv") && args.Has("json")) throw CliUsageError("--csv and --json exclude each other");
    ResultsDb db(ChooseResultsLocation(args.Text("db")));
    const ResultsFilter f = FilterOf(args);
    const int limit = args.Has("limit") ? static_cast<int>(*args.Number("limit")) : 100;
    const qint64 offset = args.Has("offset") ? static_cast<qint64>(*args.Number("offset")) : 0;
    const std::vector<ResultRecord> page = db.Query(f, limit, offset);
    if (args.Has("json")) {
        QJsonArray a;
        for (const ResultRecord& r : page)
            a.append(JsonRecord(r));
        out << QJsonDocument(a).toJson(QJsonDocument::Indented);
    } else if (args.Has("csv")) {
        out << ResultsCsvHeader();
        for (const ResultRecord& r : page)
            out << ResultsCsvRow(r);
    } else {
        for (const ResultRecord& r : page) {
            const auto v = OverallVerdict(r);
            out << RecordLocalTime(r.TimeMs) << "  " << r.Id << "  " << OneLine(r.Type) << "  "
                << OneLine(r.Sample) << "  keff " << ValueText(r.KEffPercent) << " %  "
                << (v ? VerdictName(*v) : QStringLiteral("---")) << "\n";
        }
    }
    return kCliOk;
}

int ResultsStatsCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    ResultsDb db(ChooseResultsLocation(args.Text("db")));
    const ResultsFilter f = FilterOf(args);
    const ResultQuantity& q = *FindResultQuantity(args.Text("quantity"));
    // the tolerance of the type as the catalogue holds it now, as the Results page takes it
    std::optional<ToleranceBand> band;
    if (args.Has("type") && q.Nominal) {
        try {
            band = CatalogueBand(FindRecordType(RecordCatalogue(args), args.Text("type")), q);
        } catch (const RecordTypeError& e) {
            err << "quarvex-cli: " << e.what() << ": no Cp, Cpk or share out of tolerance\n";
        }
    }
    const ResultStats s = db.Stats(f, *FindRecordField(q.Field), band);
    const std::vector<std::pair<const char*, std::optional<double>>> figures{
        {"mean", s.Mean},
        {"sd", s.Sd},
        {"min", s.Min},
        {"max", s.Max},
        {"cp", s.Cp},
        {"cpk", s.Cpk},
        {"out_of_tolerance", s.OutShare}};
    if (args.Has("json")) {
        QJsonObject o{{"quantity", q.Field}, {"n", s.N}};
        if (band) {
            o["nominal"] = band->Nominal;
            o["tolerance"] = band->Tolerance;
        }
        for (const auto& [name, v] : figures)
            o[name] = v ? QJsonValue(*v) : QJsonValue();
        out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        return kCliOk;
    }
    out << q.Field << "\nn " << s.N << "\n";
    if (band) out << "tolerance " << band->Nominal << " +- " << band->Tolerance << "\n";
    for (const auto& [name, v] : figures)
        out << name << " " << (v ? QString::number(*v, 'g', 8) : QStringLiteral("---")) << "\n";
    return kCliOk;
}

int ResultsExportCommand(const CliArgs& args, QTextStream& out, QTextStream& /*err*/) {
    ResultsDb db(ChooseResultsLocation(args.Text("db")));
    QSaveFile file(args.Text("csv"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error((args.Text("csv") + ": " + file.errorString()).toStdString());
    const qint64 n = WriteResultsCsv(db, FilterOf(args), ResultsOrder{}, file);
    if (!file.commit())
        throw std::runtime_error((args.Text("csv") + ": " + file.errorString()).toStdString());
    out << n << " records written\n";
    return kCliOk;
}

int ResultsOpenCommand(const CliArgs& args, QTextStream& /*out*/, QTextStream& err) {
    ResultsDb db(ChooseResultsLocation(args.Text("db")));
    const auto r = db.Find(args.Files[0]);
    if (!r) {
        err << "quarvex-cli: no record " << args.Files[0] << "\n";
        return kCliFailed;
    }
    if (r->Spectrum.isEmpty()) {
        err << "quarvex-cli: record " << r->Id << " holds no spectrum\n";
        return kCliFailed;
    }
    if (MeasurementKindOf(args.Files[1]) == MeasurementKind::DataTable) {
        // a data table, as the Results page opens the record: its header, the spectrum's rows
        ChartModel chart;
        diagram::FromBytes(chart, r->Spectrum, r->Id);
        DataTableHeader h = RecordSampleHeader(*r);
        h.YTitle = chart.YAxis.Title;
        h.Y2Title = chart.Y2Axis.Title;
        WriteDataTableFile(args.Files[1], h, DataTableRowsOf(chart, false));
        return kCliOk;
    }
    QSaveFile file(args.Files[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(r->Spectrum) != r->Spectrum.size() || !file.commit())
        throw std::runtime_error((args.Files[1] + ": " + file.errorString()).toStdString());
    return kCliOk;
}

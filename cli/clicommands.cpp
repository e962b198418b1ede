#include "cli/clicommands.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/diagramjson.h"
#include "cli/measure.h"
#include "cli/resultscommands.h"
#include "cli/resulttype.h"
#include "measurement/measurementload.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>
#include <atomic>
#include <csignal>

namespace {

constexpr int kMaxSide = 16384;

} // namespace

int InfoCommand(const CliArgs& args, QTextStream& out, QTextStream& /*err*/) {
    const bool points = args.Has("points");
    const QStringList& files = args.Files;
    ChartModel chart;
    LoadMeasurementFile(chart, files[0]);
    out << QJsonDocument(DiagramToJson(chart, points)).toJson(QJsonDocument::Indented);
    return kCliOk;
}

namespace {

// Set by the signal handler, read by the measurement: lock-free atomics are
// safe to touch in a handler.
std::atomic<bool> interrupted{false};
std::atomic<int> interruptSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    interruptSignal = signal;
    interrupted = true;
}

} // namespace

// Ctrl-C (SIGINT) and SIGTERM stop the measurement as "Stop" does; the exit
// status then tells which signal it was (128 + its number).
int MeasureCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    interrupted = false;
    interruptSignal = 0;
    // the handlers before, back in place however the measurement ends
    struct Handlers {
        struct sigaction Int {
        }, Term{};
        ~Handlers() {
            sigaction(SIGINT, &Int, nullptr);
            sigaction(SIGTERM, &Term, nullptr);
        }
    } previous;
    struct sigaction on {};
    on.sa_handler = OnInterrupt;
    sigemptyset(&on.sa_mask);
    sigaction(SIGINT, &on, &previous.Int);
    sigaction(SIGTERM, &on, &previous.Term);
    const bool record = args.Has("record");
    if (!record)
        for (const char* text : {"sample", "type", "catalogue", "material", "operator", "notes"})
            if (args.Has(text))
                throw CliUsageError(QString("--%1 is for the record: only with --record").arg(text));
    // an unknown type ends the command before anything is measured
    const std::optional<SampleType> type = record ? RecordTypeOf(args) : std::nullopt;
    Measurement measured;
    const int rc = Measure(args, out, err, interrupted, record ? &measured : nullptr);
    if (rc == kCliStopped && interruptSignal != 0) return 128 + interruptSignal;
    if (rc == kCliOk && record) return RecordMeasurement(args, args.Text("out"), measured, type, out, err);
    return rc;
}

int ConvertCommand(const CliArgs& args, QTextStream& /*out*/, QTextStream& /*err*/) {
    ChartModel chart;
    chart.LoadFromFile(args.Files[0]);
    chart.SaveToFile(args.Files[1]);
    return kCliOk;
}

std::optional<QSize> ParsePictureSize(const QString& text) {
    static const QRegularExpression pattern("^(\\d{1,5})x(\\d{1,5})$");
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    return QSize(w, h);
}

int FinishOutput(int status, QTextStream& out, QTextStream& err) {
    out.flush();
    auto* file = qobject_cast<QFileDevice*>(out.device());
    // a FILE* stream keeps what it was given until fflush: its failure shows there
    const bool flushed = !file || file->flush();
    if (out.status() == QTextStream::Ok && flushed && (!file || file->error() == QFileDevice::NoError))
        return status;
    err << kCliProgram << ": standard output: "
        << (file && !file->errorString().isEmpty() ? file->errorString() : QStringLiteral("write failed"))
        << "\n";
    err.flush();
    return status == kCliOk ? kCliFailed : status;
}

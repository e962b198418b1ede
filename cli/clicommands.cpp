#include "cli/clicommands.h"

#include "app/errors.h"
#include "chart/chartexport.h"
#include "chart/chartmodel.h"
#include "cli/datatablecommands.h"
#include "cli/diagramjson.h"
#include "cli/evaluatecommand.h"
#include "cli/fitcommand.h"
#include "cli/measure.h"
#include "cli/measurementload.h"
#include "cli/reportcommand.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <exception>

namespace {

constexpr QSize kDefaultSize(655, 446);
constexpr int kMaxSide = 16384;

const char* const kUsage =
    "usage: quarvex-cli info FILE [--points]                 (FILE: .dia, or a .txt data table)\n"
    "       quarvex-cli export FILE OUT [--size WxH]   (OUT: .emf, .wmf, .bmp, .jpg)\n"
    "       quarvex-cli convert IN.dia OUT.dia\n"
    "       quarvex-cli totext FILE.dia OUT.txt [--sample S] [--operator S] [--material S]\n"
    "                   [--notes S] [--visible]\n"
    "       quarvex-cli fromtext FILE.txt OUT.dia\n"
    "       quarvex-cli evaluate FILE [--from KHZ --to KHZ] [--mode k31|k33|kt|k15|kp]\n"
    "                   [--spot KHZ] [--distance MM --area MM2]\n"
    "       quarvex-cli fit FILE [--from KHZ --to KHZ] [--mode k31|k33|kt|k15|kp] [--poisson R]\n"
    "       quarvex-cli measure --connect ADDRESS [--from KHZ --to KHZ] [--average N] [--more]\n"
    "                   [--spot KHZ] --out FILE.dia\n"
    "       quarvex-cli report FILE OUT.pdf [--landscape] [--material TEXT] [--sample TEXT]\n"
    "                   [--notes TEXT] [--operator TEXT] [--averaging N] [--voltage V] [--bias V]\n";

// --help; also the source of the manual page (help2man).
const char* const kHelp = "Usage: quarvex-cli COMMAND [ARGUMENTS]\n"
                          "Work on Quarvex diagram files (.dia) and data tables (.txt) without the\n"
                          "window: read their fields, draw their chart into a picture, convert between\n"
                          "them, evaluate them. Where FILE is asked for, a name ending in .txt is read as\n"
                          "a data table (its x range is its lowest to its highest frequency), any other\n"
                          "as a diagram.\n"
                          "\n"
                          "Commands:\n"
                          "  info FILE [--points]              print the diagram's fields as JSON: format\n"
                          "                                    tag, title, colours, the three axes, every\n"
                          "                                    series with its attributes, extents and\n"
                          "                                    point count, and the comment lines; with\n"
                          "                                    --points also the points as [x, y] pairs\n"
                          "                                    (numbers JSON cannot hold become null)\n"
                          "  export FILE OUT [--size WxH]      draw the chart into a picture whose type\n"
                          "                                    follows OUT's extension: .emf or .wmf\n"
                          "                                    (enhanced metafile), .bmp (24-bit bitmap),\n"
                          "                                    .jpg (JPEG); --size gives the chart's size\n"
                          "                                    in pixels (each side 1 to 16384, 655x446\n"
                          "                                    unless given)\n"
                          "  convert IN.dia OUT.dia            load a diagram and save it again\n"
                          "  totext FILE.dia OUT.txt [OPTIONS] write the diagram's measurement (series 1\n"
                          "                                    and 2) as a data table, as \"Save...\" does\n"
                          "    --sample S --operator S         the sample name (the diagram's title unless\n"
                          "    --material S --notes S          given), operator, material and notes; the\n"
                          "                                    other fields stay empty\n"
                          "    --visible                       only the points inside the x range\n"
                          "  fromtext FILE.txt OUT.dia         read a data table as \"Open...\" does and\n"
                          "                                    save the chart as a diagram\n"
                          "  evaluate FILE [OPTIONS]           evaluate the measurement as \"Coupling\n"
                          "                                    Factor\" does in the window and print\n"
                          "                                    JSON: f(min), f(max), |Z|min, keff, the\n"
                          "                                    mode's coupling factor and Q(mech), and C\n"
                          "                                    and tan delta from the spot point (eps\n"
                          "                                    with --distance and --area)\n"
                          "    --from KHZ --to KHZ             the window searched (the x range the\n"
                          "                                    diagram was saved with unless given)\n"
                          "    --mode k31|k33|kt|k15|kp        the vibration mode (kt unless given)\n"
                          "    --spot KHZ                      the spot frequency (1 unless given)\n"
                          "    --distance MM --area MM2        electrode distance and area\n"
                          "  fit FILE [OPTIONS]                fit the equivalent circuit C0 || (R1 L1\n"
                          "                                    C1) to |Z| and theta of one resonance and\n"
                          "                                    print JSON: the elements, fs, fp, fm, fn,\n"
                          "                                    Qm, keff and the mode's coupling factor\n"
                          "    --from KHZ --to KHZ             the window fitted (the saved x range\n"
                          "                                    unless given)\n"
                          "    --mode k31|k33|kt|k15|kp        the vibration mode (kt unless given)\n"
                          "    --poisson R                     Poisson ratio for kp (0.31 unless given)\n"
                          "  measure --connect ADDRESS [--from KHZ --to KHZ] [--average N] [--more]\n"
                          "          [--spot KHZ] --out FILE.dia\n"
                          "                                    read a new spectrum from the analyzer as\n"
                          "                                    \"Read New Spectrum\" does, its spot point\n"
                          "                                    (at 1 kHz unless --spot says otherwise)\n"
                          "                                    included, and save it as a\n"
                          "                                    diagram. ADDRESS as in the window: sim0,\n"
                          "                                    host:port, lan[host]:gpib0,17,\n"
                          "                                    adapter[host], gpib0,17 (GPIB address 17\n"
                          "                                    unless given after the last comma).\n"
                          "                                    --from/--to set the shown range as the\n"
                          "                                    range fields do; --more reads 401 more\n"
                          "                                    points in it; --average sets the point\n"
                          "                                    averaging first. No fixture compensation.\n"
                          "                                    Progress goes to standard error when it\n"
                          "                                    is a terminal; Ctrl-C or SIGTERM stops\n"
                          "                                    the measurement and writes nothing\n"
                          "  report FILE OUT.pdf [OPTIONS]     print the window's one-page report of a\n"
                          "                                    diagram (.dia) or data table (.txt) to a\n"
                          "                                    PDF file on A4: the chart with the sample,\n"
                          "                                    conditions and results a data table\n"
                          "                                    carries (a diagram carries none); fields\n"
                          "                                    the file does not carry stay empty\n"
                          "    --landscape                     landscape instead of portrait\n"
                          "    --material, --sample, --notes, --operator TEXT\n"
                          "                                    the sample's description\n"
                          "    --averaging N --voltage V --bias V\n"
                          "                                    the measurement conditions\n"
                          "  --help                            print this text\n"
                          "  --version                         print the version\n"
                          "\n"
                          "Numbers use the decimal point \".\" whatever the locale.\n"
                          "\n"
                          "Exit status:\n"
                          "  0  success\n"
                          "  1  a file could not be read or written, the evaluation was refused, or\n"
                          "     the analyzer did not answer or sent a damaged trace (the reason on\n"
                          "     standard error)\n"
                          "  2  unknown command or wrong arguments\n"
                          "  130  the measurement was stopped by Ctrl-C\n"
                          "  143  the measurement was stopped by SIGTERM\n";

int Usage(QTextStream& err, const QString& problem = {}) {
    if (!problem.isEmpty()) err << "quarvex-cli: " << problem << "\n";
    err << kUsage;
    return kCliUsage;
}

int Info(const QStringList& args, QTextStream& out, QTextStream& err) {
    bool points = false;
    QStringList files;
    for (const QString& a : args) {
        if (a == "--points")
            points = true;
        else if (a.startsWith("--"))
            return Usage(err, "unknown option " + a);
        else
            files << a;
    }
    if (files.size() != 1) return Usage(err, "info takes one diagram or data table file");
    ChartModel chart;
    LoadMeasurement(chart, files[0]);
    out << QJsonDocument(DiagramToJson(chart, points)).toJson(QJsonDocument::Indented);
    return kCliOk;
}

int Export(const QStringList& args, QTextStream& err) {
    QStringList rest = args;
    QSize size = kDefaultSize;
    const qsizetype option = rest.indexOf("--size");
    if (option >= 0) {
        const auto parsed = option + 1 < rest.size() ? ParsePictureSize(rest[option + 1]) : std::nullopt;
        if (!parsed) return Usage(err, "--size needs WIDTHxHEIGHT, each 1 to 16384");
        size = *parsed;
        rest.remove(option, 2);
    }
    if (rest.size() != 2) return Usage(err, "export takes a diagram or data table file and a picture file");
    const QString suffix = QFileInfo(rest[1]).suffix().toLower();
    if (suffix != "emf" && suffix != "wmf" && suffix != "bmp" && suffix != "jpg" && suffix != "jpeg")
        return Usage(err, "the picture file must end in .emf, .wmf, .bmp or .jpg");

    ChartModel chart;
    LoadMeasurement(chart, rest[0]);
    if (suffix == "emf" || suffix == "wmf")
        SaveChartToMetafile(chart, rest[1], size);
    else if (suffix == "bmp")
        SaveChartToBitmap(chart, rest[1], size);
    else
        SaveChartToJpeg(chart, rest[1], size);
    return kCliOk;
}

// Set by the signal handler, read by the measurement: lock-free atomics are
// safe to touch in a handler.
std::atomic<bool> interrupted{false};
std::atomic<int> interruptSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    interruptSignal = signal;
    interrupted = true;
}

// Ctrl-C (SIGINT) and SIGTERM stop the measurement as "Stop" does; the exit
// status then tells which signal it was (128 + its number).
int MeasureStoppable(const QStringList& args, QTextStream& out, QTextStream& err) {
    interrupted = false;
    interruptSignal = 0;
    struct sigaction on {
    }, previousInt{}, previousTerm{};
    on.sa_handler = OnInterrupt;
    sigemptyset(&on.sa_mask);
    sigaction(SIGINT, &on, &previousInt);
    sigaction(SIGTERM, &on, &previousTerm);
    int rc = Measure(args, out, err, interrupted);
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    if (rc == kCliStopped && interruptSignal != 0) rc = 128 + interruptSignal;
    return rc;
}

int Convert(const QStringList& args, QTextStream& err) {
    if (args.size() != 2) return Usage(err, "convert takes two diagram files");
    ChartModel chart;
    chart.LoadFromFile(args[0]);
    chart.SaveToFile(args[1]);
    return kCliOk;
}

} // namespace

std::optional<QSize> ParsePictureSize(const QString& text) {
    static const QRegularExpression pattern("^(\\d{1,5})x(\\d{1,5})$");
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    return QSize(w, h);
}

int RunCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty()) return Usage(err);
    const QString command = args[0];
    const QStringList rest = args.mid(1);
    try {
        if (command == "info") return Info(rest, out, err);
        if (command == "export") return Export(rest, err);
        if (command == "convert") return Convert(rest, err);
        if (command == "totext") return ToTextCommand(rest, err);
        if (command == "fromtext") return FromTextCommand(rest, err);
        if (command == "evaluate") return EvaluateCommand(rest, out, err);
        if (command == "fit") return FitCommand(rest, out, err);
        if (command == "measure") return MeasureStoppable(rest, out, err);
        if (command == "report") return ReportCommand(rest, err);
        if (command == "--help" || command == "-h" || command == "help") {
            out << kHelp;
            return kCliOk;
        }
        if (command == "--version") {
            out << "quarvex-cli " << QUARVEX_VERSION << "\n";
            return kCliOk;
        }
    } catch (const std::exception& e) {
        err << "quarvex-cli: " << QString::fromStdString(e.what()) << "\n";
        return kCliFailed;
    }
    return Usage(err, "unknown command \"" + command + "\"");
}

// The commands of quarvex-cli in one table, and the one place that runs
// them: help, usage, errors and exit statuses.
#include "cli/clitable.h"

#include "cli/clicommands.h"
#include "cli/constantscommand.h"
#include "cli/datatablecommands.h"
#include "cli/evaluatecommand.h"
#include "cli/fitcommand.h"
#include "cli/resultscommands.h"

#include <QTextStream>
#include <exception>

namespace {

// Refuses an empty value, such as --db "" from an unset shell variable; a value of blanks still
// passes. It says nothing about whether the URL, address or file name can be used.
bool IsNotEmpty(const QString& text) {
    return !text.isEmpty();
}

// Accepts just what ParsePictureSize can parse, so the limits of a side belong to that parser. The
// Needs text and help of export repeat them by hand and have to follow a change.
bool IsPictureSize(const QString& text) {
    return ParsePictureSize(text).has_value();
}

// Tests v before reading it, so a text that is no number is refused and not dereferenced. The
// range is half open: 0 and 0.31 pass, 0.5 is refused, as the option's Needs text says with "up to
// 0.5".
bool IsPoissonRatio(const QString& text) {
    const auto v = CliNumber(text);
    return v && *v >= 0 && *v < 0.5;
}

// Zero is refused along with negative values, so measure's --spot 1.000 passes and --spot 0 does
// not. The --spot of evaluate is a plain Number without this test.
bool IsPositiveNumber(const QString& text) {
    const auto v = CliNumber(text);
    return v && *v > 0;
}

// Whole numbers are recognised by truncation: 16 equals its int value and passes, 16.5 becomes 16
// and differs, so it is refused. Both ends count, so 1 and 256 are accepted.
bool IsAveraging(const QString& text) {
    const auto v = CliNumber(text);
    return v && *v == static_cast<int>(*v) && *v >= 1 && *v <= 256;
}

// A sweep's points as analyzers take them: 2 to 1601.
bool IsSweepPoints(const QString& text) {
    const auto v = CliNumber(text);
    // 401 equals its truncated value and passes, 401.5 does not. The limit of a particular
    // analyzer, such as the 801 points named in the help of measure, is not tested here.
    return v && *v == static_cast<int>(*v) && *v >= 2 && *v <= 1601;
}

// Both bounds are inclusive and come from shared constants, while the Needs text and help of
// constants spell out 1000 to 20000 by hand. Whoever changes the constants has to change those
// texts too.
bool IsDensity(const QString& text) {
    const auto v = CliNumber(text);
    return v && *v >= kMinDensity && *v <= kMaxDensity;
}

// Builds one of the resonator options of constants. No Accepts is set, so this table does not
// check the FILE:KEY=VALUE form; valueName only shows the user which keys the shape takes.
CliOption Resonator(const char* name, const char* valueName) {
    return {.Name = name, .ValueName = valueName, .Needs = "needs FILE:KEY=VALUE,..."};
}

// The comparison is exact and case-sensitive: OK passes, ok and Defect are refused.
bool IsVerdict(const QString& text) {
    return text == "OK" || text == "DEFECT";
}

// Takes 0 and whole numbers up to 1e12. A double holds each whole number in that range exactly,
// since 1e12 is far below 2 to the power 53, so the comparison with the truncated value is not
// blurred by rounding.
bool IsCount(const QString& text) {
    const auto v = CliNumber(text);
    return v && *v == static_cast<qint64>(*v) && *v >= 0 && *v <= 1e12;
}

// The records one query prints at most.
constexpr double kMaxQueryLimit = 1e6;
// IsCount has to come first: it is false when CliNumber gives no value, and the && then skips the
// dereference of a missing value. 1000000 passes and 1000001 is refused; 0 is a valid limit.
bool IsQueryLimit(const QString& text) {
    return IsCount(text) && *CliNumber(text) <= kMaxQueryLimit;
}

constexpr const char* kNumber = "needs a number (with \".\" as decimal point)";
// The modes stand here for the message, in kModeValue for the value's name and again in the
// synopsis and help of evaluate and fit, while CliIsMode decides. A new mode has to be added to
// all of them.
constexpr const char* kModes = "takes k31, k33, kt, k15 or kp";
constexpr const char* kModeValue = "k31|k33|kt|k15|kp";

// No Accepts is set, so the table itself puts no condition on the value. The averaging, voltage
// and bias of report are such texts too: they are not tested as numbers here.
CliOption Text(const char* name, const char* valueName) {
    return {.Name = name, .ValueName = valueName, .Needs = "needs a text"};
}

CliOption Number(const char* name, const char* valueName) {
    return {.Name = name, .ValueName = valueName, .Needs = kNumber, .Accepts = CliIsNumber};
}

// Sets no ValueName, Needs or Accepts, for an option that stands alone. The same name can differ
// between commands: points is a switch in info and takes a number in measure.
CliOption Switch(const char* name) {
    return {.Name = name};
}

// Copied into the options of evaluate and fit, so both accept the same modes with the same
// message. In measure the name is only reserved.
const CliOption kMode{.Name = "mode", .ValueName = kModeValue, .Needs = kModes, .Accepts = CliIsMode};

// Checks for an empty text only; the form of the URL is not looked at here. Filters adds it for
// results query, stats and export, the other commands that take it list it themselves.
const CliOption kDb{.Name = "db", .ValueName = "URL", .Needs = "needs a database URL", .Accepts = IsNotEmpty};

const CliOption kCatalogue{
    .Name = "catalogue", .ValueName = "FILE", .Needs = "needs a file name", .Accepts = IsNotEmpty};

// The help of the searches, in the help of each command that takes them.
#define RESULTS_FILTER_HELP                                                                                  \
    "    --type T --operator O --station S   records of that sample type, operator,\n"                       \
    "                                    station (host name)\n"                                              \
    "    --since DATE --until DATE       from, up to and with that day (YYYY-MM-DD,\n"                       \
    "                                    local time; also YYYY-MM-DDTHH:MM:SS)\n"                            \
    "    --verdict OK|DEFECT             DEFECT: a verdict DEFECT; OK: judged, none\n"                       \
    "                                    DEFECT\n"                                                           \
    "    --sample TEXT                   the sample name contains TEXT\n"                                    \
    "    --db URL                        the results database\n"

// The searches of results query, stats and export.
std::vector<CliOption> Filters(std::vector<CliOption> more) {
    // The searches common to the three commands, with kDb among them, so callers do not pass db in
    // more. Options whose meaning differs stay out: csv is a switch for query but takes a file for
    // export. RESULTS_FILTER_HELP describes these same options and has to change with this list.
    std::vector<CliOption> o{
        Text("type", "T"),
        {.Name = "since", .ValueName = "DATE", .Needs = "needs a date YYYY-MM-DD", .Accepts = IsResultsDate},
        {.Name = "until", .ValueName = "DATE", .Needs = "needs a date YYYY-MM-DD", .Accepts = IsResultsDate},
        {.Name = "verdict", .ValueName = "OK|DEFECT", .Needs = "takes OK or DEFECT", .Accepts = IsVerdict},
        Text("operator", "O"),
        Text("station", "S"),
        Text("sample", "TEXT"),
        kDb};
    o.insert(o.end(), more.begin(), more.end());
    return o;
}

// Ends with the Commands heading because CliHelp puts the Help texts of the table directly behind
// it.
const char* const kHelpStart =
    "Usage: quarvex-cli COMMAND [ARGUMENTS]\n"
    "Work on Quarvex diagram files (.dia) and data tables (.txt) without the\n"
    "window: read their fields, draw their chart into a picture, convert between\n"
    "them, evaluate them. Where FILE is asked for, a name ending in .txt is read as\n"
    "a data table (its x range is its lowest to its highest frequency), any other\n"
    "as a diagram.\n"
    "\n"
    "Commands:\n";

// Follows the last command's Help. help and --version have no entry in the table, since RunCliWith
// answers them before it looks up a command, so they are described here by hand. The exit statuses
// are plain text as well and have to agree with kCliOk, kCliFailed and kCliUsage.
const char* const kHelpEnd =
    "  help COMMAND, COMMAND --help      print the usage and options of one command\n"
    "  --help                            print this text\n"
    "  --version                         print the version\n"
    "\n"
    "Numbers use the decimal point \".\" whatever the locale.\n"
    "\n"
    "The results commands and measure --record use the results database given by\n"
    "--db URL, else by the environment's QUARVEX_RESULTS_DB, else the file\n"
    "results.sqlite in the user's data folder (~/.local/share/quarvex). URL:\n"
    "sqlite:/path/file.sqlite or postgresql://user@host:port/database; the\n"
    "password comes from ~/.pgpass. A record the PostgreSQL server cannot take\n"
    "waits in the local file's outbox and is delivered with the next record.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  a file could not be read or written, the evaluation was refused, or\n"
    "     the analyzer did not answer or sent a damaged trace (the reason on\n"
    "     standard error)\n"
    "  2  unknown command or wrong arguments\n"
    "  130  the measurement was stopped by Ctrl-C\n"
    "  143  the measurement was stopped by SIGTERM\n";

// The usage lines' indent: under the command's name.
const QString kIndent(19, ' ');

// The indent is 19 because "usage: quarvex-cli " has 19 characters, 7 for "usage: " and 12 for
// "quarvex-cli ". Further synopsis lines thus start under the command's name, as in measure with
// its three lines. The result ends in a newline, so callers add none for it.
QString SynopsisLines(const CliCommand& c) {
    return c.Synopsis.join("\n" + kIndent) + "\n";
}

// For mistakes in the arguments of a known command, so only that command's usage follows the
// problem. Returning the status lets RunCliWith report and leave in one statement.
int Refuse(QTextStream& err, const CliCommand& c, const QString& problem) {
    err << "quarvex-cli: " << problem << "\n" << CliCommandUsage(c);
    return kCliUsage;
}

// For calls that settle on no single command to run, so the usage of the whole table is printed.
// With no problem given, as when the program is started without arguments, the usage stands alone
// without an error line.
int RefuseAll(QTextStream& err, const QString& problem = {}) {
    if (!problem.isEmpty()) err << "quarvex-cli: " << problem << "\n";
    err << CliUsage();
    return kCliUsage;
}

// The commands of a group ("results add", ... for "results"); none when the
// name is no group's.
std::vector<const CliCommand*> GroupCommands(const QString& group) {
    // The space behind the group's name makes it a whole word: results finds "results add", but
    // neither res nor an empty name finds anything. The pointers lead into the static table and
    // stay valid while the program runs.
    std::vector<const CliCommand*> commands;
    for (const CliCommand& c : CliCommandTable())
        if (QLatin1String(c.Name).startsWith(group + ' ')) commands.push_back(&c);
    return commands;
}

// A group's name without one of its commands: which commands it has.
int RefuseGroup(QTextStream& err, const QStringList& args, const std::vector<const CliCommand*>& commands) {
    // Relies on the caller for a first argument and a non-empty list; RunCliWith comes here only
    // after GroupCommands has found something for args[0].
    const QString& group = args[0];
    QStringList names;
    // Cuts the group and its space from the name: for "results add" mid(8) leaves "add".
    for (const CliCommand* c : commands)
        names << QString(c->Name).mid(group.size() + 1);
    // A second word that is no option was meant as a command and is named as unknown: "results
    // foo" gets this line and the next ones, while "results" alone or "results --json" gets only
    // the list of commands.
    if (args.size() > 1 && !args[1].startsWith('-'))
        err << "quarvex-cli: unknown command \"" << group << ' ' << args[1] << "\"\n";
    err << "quarvex-cli: " << group << " takes one of the commands " << names.join(", ") << "\n"
        << "usage: quarvex-cli " << group << " " << names.join("|") << " ...\n"
        << "See \"quarvex-cli help " << group << "\" for their options.\n";
    return kCliUsage;
}

} // namespace

// The static is built at the first call and then left unchanged, so the pointers from
// FindCliCommand and GroupCommands stay valid. Its order is the order of the usage and help texts.
// A name has one word, or two with one space between; FindCliCommandIn tries no more than two.
const std::vector<CliCommand>& CliCommandTable() {
    // An entry with Draws has no Run: RunCliWith gets its function from the drawing argument.
    // CliCommandDraws names these commands again, export and report, and must be kept equal.
    // Synopsis, Help and Options are written separately, so a changed option touches all three.
    // constants does not mark density as Required, because its second form, --card, goes without
    // it. evaluate pairs only distance with area, whereas fit and measure pair from with to.
    static const std::vector<CliCommand> table{
        {.Name = "info",
         .Synopsis = {"info FILE [--points]                 (FILE: .dia, or a .txt data table)"},
         .Help = "  info FILE [--points]              print the diagram's fields as JSON: format\n"
                 "                                    tag, title, colours, the three axes, every\n"
                 "                                    series with its attributes, extents and\n"
                 "                                    point count, and the comment lines; with\n"
                 "                                    --points also the points as [x, y] pairs\n"
                 "                                    (numbers JSON cannot hold become null)\n",
         .Options = {Switch("points")},
         .Files = {"FILE"},
         .FilesProblem = "info takes one diagram or data table file",
         .Run = InfoCommand},
        {.Name = "export",
         .Synopsis = {"export FILE OUT [--size WxH]   (OUT: .emf, .wmf, .bmp, .jpg)"},
         .Help = "  export FILE OUT [--size WxH]      draw the chart into a picture whose type\n"
                 "                                    follows OUT's extension: .emf or .wmf\n"
                 "                                    (enhanced metafile), .bmp (24-bit bitmap),\n"
                 "                                    .jpg (JPEG); --size gives the chart's size\n"
                 "                                    in pixels (each side 1 to 16384, 655x446\n"
                 "                                    unless given)\n",
         .Options = {{.Name = "size",
                      .ValueName = "WxH",
                      .Needs = "needs WIDTHxHEIGHT, each 1 to 16384",
                      .Accepts = IsPictureSize}},
         .Files = {"FILE", "OUT"},
         .FilesProblem = "export takes a diagram or data table file and a picture file",
         .Draws = true},
        {.Name = "convert",
         .Synopsis = {"convert IN.dia OUT.dia"},
         .Help = "  convert IN.dia OUT.dia            load a diagram and save it again\n",
         .Files = {"IN.dia", "OUT.dia"},
         .FilesProblem = "convert takes two diagram files",
         .Run = ConvertCommand},
        {.Name = "totext",
         .Synopsis = {"totext FILE.dia OUT.txt [--sample S] [--operator S] [--material S]",
                      "[--notes S] [--visible]"},
         .Help = "  totext FILE.dia OUT.txt [OPTIONS] write the diagram's measurement (series 1\n"
                 "                                    and 2) as a data table, as \"Save...\" does\n"
                 "    --sample S --operator S         the sample name (the diagram's title unless\n"
                 "    --material S --notes S          given), operator, material and notes; the\n"
                 "                                    other fields stay empty\n"
                 "    --visible                       only the points inside the x range\n",
         .Options = {Text("sample", "S"), Text("operator", "S"), Text("material", "S"), Text("notes", "S"),
                     Switch("visible")},
         .Files = {"FILE.dia", "OUT.txt"},
         .FilesProblem = "totext takes a diagram file and a data table file",
         .Run = ToTextCommand},
        {.Name = "fromtext",
         .Synopsis = {"fromtext FILE.txt OUT.dia"},
         .Help = "  fromtext FILE.txt OUT.dia         read a data table as \"Open...\" does and\n"
                 "                                    save the chart as a diagram\n",
         .Files = {"FILE.txt", "OUT.dia"},
         .FilesProblem = "fromtext takes a data table file and a diagram file",
         .Run = FromTextCommand},
        {.Name = "evaluate",
         .Synopsis = {"evaluate FILE [--from KHZ --to KHZ] [--mode k31|k33|kt|k15|kp]",
                      "[--spot KHZ] [--distance MM --area MM2]"},
         .Help = "  evaluate FILE [OPTIONS]           evaluate the measurement as \"Coupling\n"
                 "                                    Factor\" does in the window and print\n"
                 "                                    JSON: f(min), f(max), |Z|min, keff, the\n"
                 "                                    mode's coupling factor and Q(mech), and C\n"
                 "                                    and tan delta from the spot point (eps\n"
                 "                                    with --distance and --area)\n"
                 "    --from KHZ --to KHZ             the window searched (the x range the\n"
                 "                                    diagram was saved with unless given)\n"
                 "    --mode k31|k33|kt|k15|kp        the vibration mode (kt unless given)\n"
                 "    --spot KHZ                      the spot frequency (1 unless given)\n"
                 "    --distance MM --area MM2        electrode distance and area\n",
         // --from or --to alone: the other end is the diagram's
         .Options = {Number("from", "KHZ"), Number("to", "KHZ"), kMode, Number("spot", "KHZ"),
                     Number("distance", "MM"), Number("area", "MM2")},
         .Files = {"FILE"},
         .FilesProblem = "evaluate takes one diagram or data table file",
         .Pairs = {{"distance", "area"}},
         .Run = EvaluateCommand},
        {.Name = "fit",
         .Synopsis = {"fit FILE [--from KHZ --to KHZ] [--mode k31|k33|kt|k15|kp] [--poisson R]"},
         .Help = "  fit FILE [OPTIONS]                fit the equivalent circuit C0 || (R1 L1\n"
                 "                                    C1) to |Z| and theta of one resonance and\n"
                 "                                    print JSON: the elements, fs, fp, fm, fn,\n"
                 "                                    Qm, keff and the mode's coupling factor\n"
                 "    --from KHZ --to KHZ             the window fitted (the saved x range\n"
                 "                                    unless given)\n"
                 "    --mode k31|k33|kt|k15|kp        the vibration mode (kt unless given)\n"
                 "    --poisson R                     Poisson ratio for kp (0.31 unless given)\n",
         .Options = {Number("from", "KHZ"),
                     Number("to", "KHZ"),
                     kMode,
                     {.Name = "poisson",
                      .ValueName = "R",
                      .Needs =
                          "needs a number from 0 up to 0.5 (a Poisson ratio, with \".\" as decimal point)",
                      .Accepts = IsPoissonRatio}},
         .Files = {"FILE"},
         .FilesProblem = "fit takes one diagram or data table file",
         .Pairs = {{"from", "to"}},
         .Run = FitCommand},
        {.Name = "constants",
         .Synopsis = {"constants --density KG_M3 [--material NAME] [--disc FILE:D=MM,t=MM[,sigma=R]]",
                      "[--bar FILE:l=MM,w=MM,t=MM] [--rod FILE:l=MM,d=MM] [--plate FILE:t=MM,A=MM2]",
                      "[--shear FILE:t=MM,l=MM,w=MM,eps11=E] [--csv] [--save CARD.json]",
                      "constants --card CARD.json [--csv] [--save CARD.json]"},
         .Help = "  constants --density KG_M3 [RESONATORS] [--material NAME] [--csv]\n"
                 "                                    material constants from standard\n"
                 "                                    resonators (IEEE 176 / EN 50324-2): each\n"
                 "                                    FILE is evaluated (fs and fp from the\n"
                 "                                    equivalent-circuit fit when it converges,\n"
                 "                                    else f(min) and f(max); C and tan delta\n"
                 "                                    at the spot frequency), and JSON lists\n"
                 "                                    each resonator and the combined card,\n"
                 "                                    every constant in SI base units under its\n"
                 "                                    symbol (kp, k31, s11E, d31, eps33T, ...)\n"
                 "                                    with its unit beside it; permittivities\n"
                 "                                    relative to eps0; d31 and g31 negative\n"
                 "    --density KG_M3                 the material's density, 1000 to 20000\n"
                 "    --disc FILE:D=MM,t=MM[,sigma=R] disc, radial mode: kp, s11E, Np, eps33T,\n"
                 "                                    d31, g31; sigma from the first radial\n"
                 "                                    overtone when the spectrum holds it and\n"
                 "                                    sigma is not given, else 0.31\n"
                 "    --bar FILE:l=MM,w=MM,t=MM       bar, length mode: k31, s11E, s11D, N31,\n"
                 "                                    eps33T, d31, g31\n"
                 "    --rod FILE:l=MM,d=MM (or A=MM2) rod, length mode along the poling: k33,\n"
                 "                                    s33E, s33D, N33, eps33T, d33, g33\n"
                 "    --plate FILE:t=MM,A=MM2 (or D=MM)\n"
                 "                                    thickness mode: kt, c33D, Nt, eps33T\n"
                 "    --shear FILE:t=MM,l=MM,w=MM,eps11=E\n"
                 "                                    thickness shear: k15, s55E, c55D, N15,\n"
                 "                                    d15, g15 (eps11 = eps11T / eps0)\n"
                 "                                    Each also takes from=KHZ,to=KHZ (the\n"
                 "                                    window searched) and spot=KHZ (1 unless\n"
                 "                                    given), and gives Qm and tan_delta\n"
                 "    --material NAME                 the material's name in the JSON\n"
                 "    --csv                           CSV instead: resonator, file, frequency\n"
                 "                                    source, symbol, value, unit, spread in %\n"
                 "                                    of the card's constants given twice\n"
                 "    --save CARD.json                also save the material card: material,\n"
                 "                                    density, each resonator with its\n"
                 "                                    dimensions and spectrum, and the results\n"
                 "    --card CARD.json                evaluate a saved card anew\n",
         .Options = {{.Name = "density",
                      .ValueName = "KG_M3",
                      .Needs = "needs a density from 1000 to 20000 (kg/m³, with \".\" as decimal point)",
                      .Accepts = IsDensity},
                     Text("material", "NAME"),
                     Resonator("disc", "FILE:D=MM,t=MM[,sigma=R]"),
                     Resonator("bar", "FILE:l=MM,w=MM,t=MM"),
                     Resonator("rod", "FILE:l=MM,d=MM"),
                     Resonator("plate", "FILE:t=MM,A=MM2"),
                     Resonator("shear", "FILE:t=MM,l=MM,w=MM,eps11=E"),
                     Switch("csv"),
                     {.Name = "save", .ValueName = "CARD.json", .Needs = "needs a file name"},
                     {.Name = "card", .ValueName = "CARD.json", .Needs = "needs a file name"}},
         .FilesProblem = "constants takes its files with --disc, --bar, --rod, --plate and --shear",
         .Run = ConstantsCommand},
        {.Name = "measure",
         .Synopsis = {"measure --connect ADDRESS [--from KHZ --to KHZ] [--average N] [--more]",
                      "[--points N] [--spot KHZ] --out FILE.dia [--record [--sample NAME] [--type T]",
                      "[--catalogue FILE] [--material M] [--operator O] [--notes TEXT] [--db URL]]"},
         .Help = "  measure --connect ADDRESS [--from KHZ --to KHZ] [--average N] [--more]\n"
                 "          [--points N] [--spot KHZ] --out FILE.dia\n"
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
                 "                                    averaging first; --points N sweeps N\n"
                 "                                    points instead of 401 (as many as the\n"
                 "                                    analyzer takes: the 4294A up to 801).\n"
                 "                                    No fixture compensation.\n"
                 "                                    Progress goes to standard error when it\n"
                 "                                    is a terminal; Ctrl-C or SIGTERM stops\n"
                 "                                    the measurement and writes nothing\n"
                 "    --record [--db URL]             also store the sample's record in the\n"
                 "                                    results database, with the averaging,\n"
                 "                                    oscillator level and bias it ran with\n"
                 "    --sample NAME --type T --material M --operator O --notes TEXT\n"
                 "                                    the record's texts (with --record); the\n"
                 "                                    type's tolerances and verdicts come from\n"
                 "                                    the catalogue QC.txt of the program\n"
                 "                                    folder, or --catalogue FILE\n",
         .Options = {{.Name = "connect",
                      .ValueName = "ADDRESS",
                      .Needs = "needs an address",
                      .Accepts = IsNotEmpty,
                      .Required = true},
                     {.Name = "from",
                      .ValueName = "KHZ",
                      .Needs = "needs a frequency in kHz, e.g. 150.5",
                      .Accepts = CliIsNumber},
                     {.Name = "to",
                      .ValueName = "KHZ",
                      .Needs = "needs a frequency in kHz, e.g. 150.5",
                      .Accepts = CliIsNumber},
                     {.Name = "average",
                      .ValueName = "N",
                      .Needs = "needs a whole number 1 to 256",
                      .Accepts = IsAveraging},
                     Switch("more"),
                     {.Name = "points",
                      .ValueName = "N",
                      .Needs = "needs a whole number 2 to 1601",
                      .Accepts = IsSweepPoints},
                     {.Name = "spot",
                      .ValueName = "KHZ",
                      .Needs = "needs a frequency in kHz above 0, e.g. 1.000",
                      .Accepts = IsPositiveNumber},
                     {.Name = "out", .ValueName = "FILE.dia", .Needs = "needs a file name", .Required = true},
                     Switch("record"),
                     Text("sample", "NAME"),
                     Text("type", "T"),
                     Text("material", "M"),
                     Text("operator", "O"),
                     Text("notes", "TEXT"),
                     kCatalogue,
                     kDb,
                     {.Name = "evaluate", .Reserved = true},
                     {.Name = "mode", .Reserved = true}},
         .FilesProblem = "",
         .Pairs = {{"from", "to"}},
         .Run = MeasureCommand},
        {.Name = "results add",
         .Synopsis = {"results add FILE [--sample NAME] [--type T] [--catalogue FILE] [--material M]",
                      "[--operator O] [--notes TEXT] [--db URL]"},
         .Help = "  results add FILE [OPTIONS]        store the sample measured in FILE (diagram\n"
                 "                                    or data table) as a record of the results\n"
                 "                                    database and print its id; a data table's\n"
                 "                                    header gives the sample and its results,\n"
                 "                                    what it lacks is evaluated as evaluate does\n"
                 "    --sample NAME --type T --material M --operator O --notes TEXT\n"
                 "                                    instead of what the file says\n"
                 "    --catalogue FILE                where --type's tolerances are (default:\n"
                 "                                    QC.txt of the program folder); the\n"
                 "                                    verdicts are judged against them\n"
                 "    --db URL                        the results database\n",
         .Options = {Text("sample", "NAME"), Text("type", "T"), Text("material", "M"), Text("operator", "O"),
                     Text("notes", "TEXT"), kCatalogue, kDb},
         .Files = {"FILE"},
         .FilesProblem = "results add takes one diagram or data table file",
         .Run = ResultsAddCommand},
        {.Name = "results import",
         .Synopsis = {"results import FILES... [--db URL]"},
         .Help = "  results import FILES... [--db URL]\n"
                 "                                    store each diagram and data table as a\n"
                 "                                    record; a file imported before (same\n"
                 "                                    content) is kept once; a damaged file is\n"
                 "                                    named with its line and skipped\n",
         .Options = {kDb},
         .Files = {"FILES"},
         .MoreFiles = true,
         .FilesProblem = "results import takes one or more diagram or data table files",
         .Run = ResultsImportCommand},
        {.Name = "results query",
         .Synopsis = {"results query [--type T] [--since DATE] [--until DATE] [--verdict OK|DEFECT]",
                      "[--operator O] [--station S] [--sample TEXT] [--limit N] [--offset N]",
                      "[--csv|--json] [--db URL]"},
         .Help = "  results query [OPTIONS]           list the records, newest first\n"
                 "    --limit N --offset N            N records (100 unless given) after the\n"
                 "                                    first --offset ones\n"
                 "    --csv, --json                   as CSV, or as a JSON array whose keys name\n"
                 "                                    the quantities as evaluate does (null for a\n"
                 "                                    missing value)\n" RESULTS_FILTER_HELP,
         .Options = Filters(
             {{.Name = "limit",
               .ValueName = "N",
               .Needs = "needs a whole number from 0 to 1000000",
               .Accepts = IsQueryLimit},
              {.Name = "offset", .ValueName = "N", .Needs = "needs a whole number", .Accepts = IsCount},
              Switch("csv"),
              Switch("json")}),
         .Run = ResultsQueryCommand},
        {.Name = "results stats",
         .Synopsis = {"results stats --type T --quantity keff|c|tand|eps|fmin|fmax|kmode|qm",
                      "[--since DATE] [--until DATE] [--verdict OK|DEFECT] [--operator O]",
                      "[--station S] [--sample TEXT] [--catalogue FILE] [--json] [--db URL]"},
         .Help = "  results stats --type T --quantity keff|c|tand|eps|fmin|fmax|kmode|qm\n"
                 "                                    n, mean, standard deviation, min, max of\n"
                 "                                    one quantity, and for keff, c and tand Cp,\n"
                 "                                    Cpk and the share out of the tolerance of\n"
                 "                                    the type as the catalogue holds it now\n"
                 "                                    (none without --type), as the Results\n"
                 "                                    page shows them\n"
                 "    --catalogue FILE                where the type's tolerances are (default:\n"
                 "                                    QC.txt of the program folder)\n"
                 "    --json                          as JSON\n" RESULTS_FILTER_HELP,
         .Options = Filters({{.Name = "quantity",
                              .ValueName = "keff|c|tand|eps|fmin|fmax|kmode|qm",
                              .Needs = "takes keff, c, tand, eps, fmin, fmax, kmode or qm",
                              .Accepts = IsResultsQuantity,
                              .Required = true},
                             kCatalogue,
                             Switch("json")}),
         .Run = ResultsStatsCommand},
        {.Name = "results export",
         .Synopsis = {"results export --csv FILE [--type T] [--since DATE] [--until DATE]",
                      "[--verdict OK|DEFECT] [--operator O] [--station S] [--sample TEXT] [--db URL]"},
         .Help =
             "  results export --csv FILE [OPTIONS]\n"
             "                                    write the matching records to a CSV file\n"
             "                                    (UTF-8), with the searches of query\n" RESULTS_FILTER_HELP,
         .Options =
             Filters({{.Name = "csv", .ValueName = "FILE", .Needs = "needs a file name", .Required = true}}),
         .Run = ResultsExportCommand},
        {.Name = "results open",
         .Synopsis = {"results open ID OUT.dia|OUT.txt [--db URL]"},
         .Help = "  results open ID OUT.dia|OUT.txt [--db URL]\n"
                 "                                    save the spectrum of record ID as a\n"
                 "                                    diagram, or (.txt) as a data table with\n"
                 "                                    the record's sample and results\n",
         .Options = {kDb},
         .Files = {"ID", "OUT"},
         .FilesProblem = "results open takes a record id and a diagram or data table file",
         .Run = ResultsOpenCommand},
        {.Name = "report",
         .Synopsis = {"report FILE OUT.pdf [--landscape] [--material TEXT] [--sample TEXT]",
                      "[--notes TEXT] [--operator TEXT] [--averaging N] [--voltage V] [--bias V]"},
         .Help = "  report FILE OUT.pdf [OPTIONS]     print the window's one-page report of a\n"
                 "                                    diagram (.dia) or data table (.txt) to a\n"
                 "                                    PDF file on A4: the chart with the sample,\n"
                 "                                    conditions and results a data table\n"
                 "                                    carries (a diagram carries none); fields\n"
                 "                                    the file does not carry stay empty\n"
                 "    --landscape                     landscape instead of portrait\n"
                 "    --material, --sample, --notes, --operator TEXT\n"
                 "                                    the sample's description\n"
                 "    --averaging N --voltage V --bias V\n"
                 "                                    the measurement conditions\n",
         .Options = {Switch("landscape"), Text("material", "TEXT"), Text("sample", "TEXT"),
                     Text("notes", "TEXT"), Text("operator", "TEXT"), Text("averaging", "N"),
                     Text("voltage", "V"), Text("bias", "V")},
         .Files = {"FILE", "OUT.pdf"},
         .FilesProblem = "report takes a diagram or data table and a .pdf file",
         .Draws = true},
    };
    // Handed out by reference; with a copy, callers would be left with pointers into a table that
    // is gone.
    return table;
}

// A command's name: its first argument, or its first two ("results add").
static const CliCommand* FindCliCommandIn(const QStringList& args, qsizetype& words) {
    // The longer name is tried first. For "results add a.dia" the first round matches "results
    // add" with words at 2; for "info a.dia" it finds nothing and the second round matches info
    // with words at 1. words tells the caller where the arguments begin; without a match it ends
    // at 0.
    for (words = 2; words >= 1; --words)
        if (args.size() >= words)
            if (const CliCommand* c = FindCliCommand(args.mid(0, words).join(' '))) return c;
    return nullptr;
}

// An exact, case-sensitive search. A group's bare name such as results matches nothing and gives
// nullptr, which is what sends RunCliWith on to GroupCommands.
const CliCommand* FindCliCommand(const QString& name) {
    for (const CliCommand& c : CliCommandTable())
        if (name == QLatin1String(c.Name)) return &c;
    return nullptr;
}

QString CliUsage() {
    QString text;
    // text is empty only before the first entry, so that one gets "usage: " and the others 7
    // spaces in its place. Either start is 19 characters long, which is the indent SynopsisLines
    // gives to further lines.
    for (const CliCommand& c : CliCommandTable())
        text += (text.isEmpty() ? "usage: quarvex-cli " : "       quarvex-cli ") + SynopsisLines(c);
    return text;
}

QString CliCommandUsage(const CliCommand& command) {
    return "usage: quarvex-cli " + SynopsisLines(command);
}

// Joins the texts with nothing between them, which works because kHelpStart and each Help end in a
// newline. A new entry whose Help lacks one would run into the next command's first line.
QString CliHelp() {
    QString text = kHelpStart;
    for (const CliCommand& c : CliCommandTable())
        text += c.Help;
    return text + kHelpEnd;
}

// Serves both "help COMMAND" and "COMMAND --help", so the two print the same text: the synopsis,
// an empty line and the command's part of the full help.
QString CliCommandHelp(const CliCommand& command) {
    return "Usage: quarvex-cli " + SynopsisLines(command) + "\n" + command.Help;
}

// Answers from the Draws field of the table and so needs no list of its own. "help export" gives
// false, since help is no entry of the table, while "export --help" gives true because only the
// command's name is looked at. No arguments or an unknown command give false.
bool CommandDraws(const QStringList& args) {
    qsizetype words = 0;
    const CliCommand* c = FindCliCommandIn(args, words);
    return c && c->Draws;
}

// Runs one call of the program and returns its exit status. Requests for help and the version are
// answered first, then the command is looked up, its arguments are parsed, and only then does it
// run. Help and version texts go to out with kCliOk, error messages and the usage behind them to
// err. drawing supplies the function of a command marked Draws; it may be null in a program that
// cannot draw.
int RunCliWith(const QStringList& args, QTextStream& out, QTextStream& err,
               CliRun (*drawing)(const QString& name)) {
    // Has to stand before args[0] is read. A bare call counts as wrong usage, so its text goes to
    // err and the status is kCliUsage, unlike with --help.
    if (args.isEmpty()) return RefuseAll(err);
    const QString name = args[0];
    // These words are taken before the table is searched, so a command of that name would not be
    // reached. All three behave alike: "--help fit" prints the same as "help fit".
    if (name == "--help" || name == "-h" || name == "help") {
        if (args.size() == 1) {
            out << CliHelp();
            return kCliOk;
        }
        qsizetype words = 0;
        const CliCommand* c = FindCliCommandIn(args.mid(1), words);
        // A group's name is no command, but "help results" prints the help of its commands one
        // after the other. This holds for one word only; "help results foo" passes on and is
        // refused below as the unknown command "results foo".
        if (!c && args.size() == 2) {
            const auto group = GroupCommands(args[1]);
            if (!group.empty()) {
                for (const CliCommand* g : group)
                    out << CliCommandHelp(*g) << "\n";
                return kCliOk;
            }
        }
        if (!c) return RefuseAll(err, "unknown command \"" + args.mid(1).join(' ') + "\"");
        // 1 stands for the help word itself and words for the command's name. "help results add"
        // has 3 arguments and passes with 1 + 2; "help fit x" has 3 as well, but 1 + 1 is 2, so it
        // is refused.
        if (args.size() > 1 + words) return RefuseAll(err, "help takes one command name");
        out << CliCommandHelp(*c);
        return kCliOk;
    }
    // Looked at only as the first argument; what follows it is ignored. Behind a command's name
    // the word goes to ParseCliArgs like the other arguments.
    if (name == "--version") {
        out << "quarvex-cli " << QUARVEX_VERSION << "\n";
        return kCliOk;
    }
    qsizetype words = 0;
    const CliCommand* c = FindCliCommandIn(args, words);
    if (!c) {
        // Tells an incomplete call from a wrong one. "results" or "results foo" belongs to a group
        // and gets the list of its commands; "foo bar" belongs to none, and the message names just
        // foo, with the usage of all commands.
        const auto group = GroupCommands(name);
        if (!group.empty()) return RefuseGroup(err, args, group);
        return RefuseAll(err, "unknown command \"" + name + "\"");
    }
    // Drops the name by its word count, so ParseCliArgs sees only what follows: for "results add
    // a.dia --db URL" mid(2) leaves a.dia, --db and URL.
    const CliParse parse = ParseCliArgs(*c, args.mid(words));
    if (parse.What == CliParse::Help) {
        out << CliCommandHelp(*c);
        return kCliOk;
    }
    // Comes before the choice of a function, so wrong arguments of a drawing command are reported
    // with its usage and kCliUsage even in a program that cannot draw.
    if (parse.What == CliParse::Refused) return Refuse(err, *c, parse.Problem);
    // For a command that draws, run is null when no drawing function was passed in or when that
    // function returns none for the name. Commands without Draws take their Run from the table and
    // do not ask drawing.
    const CliRun run = c->Draws ? (drawing ? drawing(c->Name) : nullptr) : c->Run;
    // The arguments were right but this program cannot carry them out, so the status is kCliFailed
    // and no usage is printed; the message names the program that can.
    if (!run) {
        err << "quarvex-cli: " << c->Name << " draws and runs in " << kCliDrawProgram << " only\n";
        return kCliFailed;
    }
    // A command may throw instead of returning a status; CliUsageError and std::exception are
    // turned into a message and a status here. Exceptions of other types pass through to the
    // caller.
    try {
        // The command's status is passed on unchanged, so it can return values RunCliWith does not
        // use itself, such as the 130 and 143 that the help text lists for a stopped measurement.
        return run(parse.Args, out, err);
    } catch (const CliUsageError& e) {
        // For arguments that pass the parser but are refused by the command itself. They get the
        // same answer as a parser error. Handlers are tried in order, so this one stands before
        // the general one.
        return Refuse(err, *c, QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        // The failure is not about how the command was called, so only the reason is printed,
        // without the usage. fromStdString reads the text as UTF-8, so exception texts have to be
        // in that encoding.
        err << "quarvex-cli: " << QString::fromStdString(e.what()) << "\n";
        return kCliFailed;
    }
}

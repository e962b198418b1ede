#pragma once
// The commands of quarvex-cli, callable without a process. Each is declared
// once, with its options, help and usage, in the table in cli/clitable.cpp:
//   info FILE [--points]            the diagram's fields as JSON
//   export FILE OUT [--size WxH]    the chart as EMF (.emf, .wmf), BMP or JPEG
//   convert IN.dia OUT.dia          load and save
//   totext / fromtext               diagram to data table and back
//   evaluate FILE ...               the evaluation as JSON
//   fit FILE ...                    the equivalent circuit as JSON
//   constants --density ... --disc FILE:D=10,t=1 ...
//                                   material constants of standard resonators
// FILE: a diagram, or a data table (.txt).
//   measure --connect ADDRESS ...   a new spectrum from the analyzer as a diagram
//   report FILE OUT.pdf [...]       the printed report of a diagram or data table
// Drawing commands (export, report) need Qt Gui and a QGuiApplication: they
// run in quarvex-cli-draw (library qv_cli), which quarvex-cli hands them to;
// all others run on a QCoreApplication in quarvex-cli (library qv_clicore).

#include "cli/cliargs.h"

#include <QSize>
#include <QStringList>
#include <optional>

class CliArgs;
class QTextStream;

// Exit statuses.
constexpr int kCliOk = 0;
constexpr int kCliFailed = 1; // a file could not be read or written
constexpr int kCliUsage = 2;  // unknown command or arguments

// The program names of the two halves.
constexpr const char* kCliProgram = "quarvex-cli";
constexpr const char* kCliDrawProgram = "quarvex-cli-draw";

// `args` without the program name. Results go to `out`, error texts to `err`.
// Every command, the drawing ones included (cli/drawcommands.cpp, qv_cli).
int RunCli(const QStringList& args, QTextStream& out, QTextStream& err);
// The same with the drawing commands' runners named by `drawing` (null, or
// null for a name: that command fails with status 1).
int RunCliWith(const QStringList& args, QTextStream& out, QTextStream& err,
               CliRun (*drawing)(const QString& name));

// The status once `out` is written out: a write that failed (a full disk,
// a closed pipe, /dev/full) is said on `err` with the system's reason and
// turns success into kCliFailed, so that a cut output never reads as whole.
int FinishOutput(int status, QTextStream& out, QTextStream& err);

// Whether the command `args` names draws (a picture, a PDF page) and so
// runs in quarvex-cli-draw; `args` without the program name.
bool CommandDraws(const QStringList& args);

// "655x446" as a size; nothing for malformed or unreasonable sizes.
std::optional<QSize> ParsePictureSize(const QString& text);

// The commands of this file, as the table runs them.
int InfoCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
// In cli/exportcommand.cpp (qv_cli).
int ExportCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
int ConvertCommand(const CliArgs& args, QTextStream& out, QTextStream& err);
// measure, stopped by Ctrl-C (SIGINT) and SIGTERM.
int MeasureCommand(const CliArgs& args, QTextStream& out, QTextStream& err);

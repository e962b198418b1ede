#pragma once
// How quarvex-cli reads a command's arguments: each command declares its
// options and files (cli/clitable.cpp), QCommandLineParser splits the
// arguments, and ParseCliArgs turns every kind of mistake into one problem
// text. The commands then read the values, all of them already checked.
#include "evaluation/coupling.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

class QTextStream;

// A number as typed on the command line: decimal point, whatever the locale;
// nothing for other text and for infinities.
std::optional<double> CliNumber(const QString& text);

// The vibration modes by their names on the command line: k31, k33, kt, k15, kp.
const std::map<QString, VibrationMode>& CliModes();

// Checks of an option's value, for CliOption::Accepts.
bool CliIsNumber(const QString& text);
bool CliIsMode(const QString& text);

// One option of a command, written --Name.
struct CliOption {
    const char* Name;
    // What the value stands for in the usage ("KHZ"); empty for a switch.
    const char* ValueName = "";
    // The problem when the value is missing or not accepted, after the
    // option's name: "needs a text".
    const char* Needs = "";
    // Whether the value will do; null takes any text.
    bool (*Accepts)(const QString&) = nullptr;
    bool Required = false;
    // Known, but refused as "not available yet".
    bool Reserved = false;
};

struct CliCommand;
struct CliParse;

// The checked arguments a command runs on.
class CliArgs {
  public:
    QStringList Files; // the positional arguments, in order
    bool Has(const QString& name) const { return values_.count(name) > 0; }
    // The value given last; empty when the option was not given.
    QString Text(const QString& name) const;
    // The value as a number; nothing when the option was not given.
    std::optional<double> Number(const QString& name) const;

  private:
    friend CliParse ParseCliArgs(const CliCommand& command, const QStringList& args);
    std::map<QString, QString> values_; // a switch given maps to ""
};

// The function that runs a command.
using CliRun = int (*)(const CliArgs& args, QTextStream& out, QTextStream& err);

// One command: its name, what --help and the usage say of it, what it
// takes, and the function that runs it.
struct CliCommand {
    const char* Name = "";
    // After "quarvex-cli " in the usage; lines after the first are indented
    // under the command's name.
    QStringList Synopsis{};
    // Its part of --help: the command in the left column, the description
    // in the right one, then its options.
    const char* Help = "";
    std::vector<CliOption> Options{};
    // The positional arguments by name ("FILE", "OUT"); exactly these many,
    // or with MoreFiles the last one repeated as often as given.
    QStringList Files{};
    bool MoreFiles = false;
    // The problem when their count is wrong.
    const char* FilesProblem = "";
    // Options given only together: "--from and --to go together".
    std::vector<std::pair<const char*, const char*>> Pairs{};
    // Null for a drawing command: quarvex-cli-draw names its runner (cli/drawcommands.cpp).
    CliRun Run = nullptr;
    // Whether it draws (a picture, a PDF page): it then needs Qt Gui and runs in
    // quarvex-cli-draw, which quarvex-cli hands it to.
    bool Draws = false;
};

// What the arguments of one command ask for.
struct CliParse {
    enum { Run, Help, Refused } What = Run;
    CliArgs Args;
    QString Problem; // for Refused: "unknown option --x"
};

// Reads `args` (after the command's name) as `command` declares them. Every
// command also takes --help (-h), which wins over any mistake.
CliParse ParseCliArgs(const CliCommand& command, const QStringList& args);

// A command's refusal of its arguments past what the table checks (e.g. a
// file type it cannot write): RunCli shows the problem and the command's usage.
class CliUsageError : public std::runtime_error {
  public:
    explicit CliUsageError(const QString& problem) : std::runtime_error(problem.toStdString()) {}
};

// The drawing commands' runners, for quarvex-cli-draw and the tests: RunCli
// with every command of the table.
#include "cli/clicommands.h"
#include "cli/reportcommand.h"

#include <QString>

namespace {

CliRun DrawingCommand(const QString& name) {
    if (name == QLatin1String("export")) return ExportCommand;
    if (name == QLatin1String("report")) return ReportCommand;
    return nullptr;
}

} // namespace

int RunCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    return RunCliWith(args, out, err, DrawingCommand);
}

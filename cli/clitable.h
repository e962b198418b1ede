#pragma once
// The table of quarvex-cli's commands (cli/clitable.cpp) and the texts made
// from it. RunCli and CommandDraws (cli/clicommands.h) read it too.
#include "cli/cliargs.h"

#include <QString>
#include <vector>

// Every command, in the order --help and the usage list them.
const std::vector<CliCommand>& CliCommandTable();
// The command of that name; null for none.
const CliCommand* FindCliCommand(const QString& name);

// "usage: quarvex-cli ..." with every command's synopsis; shown after an
// unknown command.
QString CliUsage();
// One command's synopsis, shown after a mistake in its arguments.
QString CliCommandUsage(const CliCommand& command);
// --help: the whole text, also the source of the manual page (help2man).
QString CliHelp();
// help COMMAND, COMMAND --help.
QString CliCommandHelp(const CliCommand& command);

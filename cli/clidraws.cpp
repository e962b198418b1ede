/*
 * Tells by the first argument alone whether a command draws.
 */
#include "cli/clidraws.h"

bool CliCommandDraws(const QStringList& args) {
    static const QStringList drawing{QStringLiteral("export"), QStringLiteral("report")};
    return !args.isEmpty() && drawing.contains(args[0]);
}

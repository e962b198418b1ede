#pragma once
// Runs quarvex-cli's commands in the test's process, keeping what they wrote.
#include "cli/clicommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

struct CliRun {
    int operator()(const QStringList& args) {
        out.clear();
        err.clear();
        QTextStream outStream(&out), errStream(&err);
        const int status = RunCli(args, outStream, errStream);
        outStream.flush();
        errStream.flush();
        return status;
    }
    QString out, err;
};

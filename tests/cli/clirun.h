#pragma once
// Runs quarvex-cli's commands in the test's process, in a temporary folder,
// keeping what they wrote.
#include "cli/clicommands.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

class CliFixture : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    int Run(const QStringList& args) {
        out_.clear();
        err_.clear();
        QTextStream out(&out_), err(&err_);
        const int status = RunCli(args, out, err);
        out.flush();
        err.flush();
        return status;
    }

    QTemporaryDir dir_;
    QString out_, err_;
};

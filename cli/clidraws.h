#pragma once
// Which quarvex-cli commands draw: those render a chart or a PDF page and need
// a QGuiApplication (with fonts and the off-screen platform); all others run
// on a QCoreApplication.

#include <QStringList>

// `args` without the program name.
bool CliCommandDraws(const QStringList& args);

#pragma once
// quarvex-cli report: the window's printed report of a diagram or data table,
// as a PDF file.

class CliArgs;
class QTextStream;

int ReportCommand(const CliArgs& args, QTextStream& out, QTextStream& err);

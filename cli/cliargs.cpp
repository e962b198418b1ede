#include "cli/cliargs.h"

#include "cli/clicommands.h"

#include <QTextStream>
#include <charconv>
#include <cmath>
#include <string>

std::optional<double> CliNumber(const QString& text) {
    const std::string s = text.toStdString();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

const std::map<QString, VibrationMode>& CliModes() {
    static const std::map<QString, VibrationMode> modes = {{"k31", VibrationMode::k31},
                                                           {"k33", VibrationMode::k33},
                                                           {"kt", VibrationMode::kt},
                                                           {"k15", VibrationMode::k15},
                                                           {"kp", VibrationMode::kp}};
    return modes;
}

int CliRefuse(QTextStream& err, const QString& problem) {
    err << "quarvex-cli: " << problem << "\n";
    return kCliUsage;
}

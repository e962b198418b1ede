#include "cli/fitcommand.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "cli/measurementload.h"
#include "evaluation/bvdfit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <charconv>
#include <cmath>
#include <map>

namespace {

QJsonValue OrNull(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

int FitCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    BvdFitRequest request;
    std::optional<double> from, to;
    QString modeName = "kt";
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith("--")) {
            files << a;
            continue;
        }
        if (i + 1 >= args.size()) return CliRefuse(err, a + " needs a value");
        const QString value = args[++i];
        if (a == "--mode") {
            if (!CliModes().count(value)) return CliRefuse(err, "--mode takes k31, k33, kt, k15 or kp");
            modeName = value;
            request.Mode = CliModes().at(value);
            continue;
        }
        const auto v = CliNumber(value);
        if (!v)
            return CliRefuse(err, a + " needs a number (with \".\" as decimal point), not \"" + value + "\"");
        if (a == "--from")
            from = v;
        else if (a == "--to")
            to = v;
        else if (a == "--poisson") {
            if (!(*v >= 0 && *v < 0.5))
                return CliRefuse(err, "--poisson takes a Poisson ratio from 0 up to 0.5");
            request.Poisson = *v;
        } else
            return CliRefuse(err, "unknown option " + a);
    }
    if (files.size() != 1) return CliRefuse(err, "fit takes one diagram or data table file");
    if (from.has_value() != to.has_value()) return CliRefuse(err, "--from and --to go together");
    if (from && !(*from < *to)) return CliRefuse(err, "--from must be below --to");

    ChartModel chart;
    LoadMeasurement(chart, files[0]);
    request.FromKHz = from ? *from : chart.XAxis.Min;
    request.ToKHz = to ? *to : chart.XAxis.Max;
    BvdFit fit;
    try {
        fit = FitBvd(chart.Series[3].Points, chart.Series[4].Points, request);
    } catch (const BvdFitRefused& refused) {
        err << "quarvex-cli: " << files[0] << ": " << refused.what() << "\n";
        return kCliFailed;
    }
    QJsonObject o{
        {"from_kHz", request.FromKHz},
        {"to_kHz", request.ToKHz},
        {"mode", modeName},
        {"points", fit.Points},
        {"r1_ohm", fit.Circuit.R1},
        {"l1_H", fit.Circuit.L1},
        {"c1_F", fit.Circuit.C1},
        {"c0_F", fit.Circuit.C0},
        {"c0_tan_delta", fit.Circuit.TanDelta},
        {"fs_kHz", fit.FsKHz},
        {"fp_kHz", fit.FpKHz},
        {"fm_kHz", fit.FmKHz},
        {"fn_kHz", fit.FnKHz},
        {"zm_ohm", fit.ZmOhm},
        {"zn_ohm", fit.ZnOhm},
        {"qm", fit.QmModel},
        {"qm_bandwidth", OrNull(fit.QmBandwidth)},
        {"keff_percent", fit.KEffPercent},
        {"kmode_percent", OrNull(fit.KModePercent)},
        {"relative_rms", fit.RelativeRms},
    };
    if (request.Mode == VibrationMode::kp) {
        o["poisson"] = request.Poisson;
        o["kp_251_percent"] = OrNull(fit.KpApproxPercent);
    }
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return kCliOk;
}

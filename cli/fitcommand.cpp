/*
 * Settles the mode and the frequency range, fits the equivalent circuit to the loaded measurement
 * and prints the circuit, its characteristic frequencies and the derived figures as JSON. The
 * range can be completed only after loading, because missing limits come from the file. A refused
 * fit gives an error line and no JSON.
 */
#include "cli/fitcommand.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "evaluation/bvdfit.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Keeps the key in the output with null when the fit has no such value, so readers find the same
// keys either way.
QJsonValue OrNull(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

int FitCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    BvdFitRequest request;
    const QString modeName = args.Has("mode") ? args.Text("mode") : "kt";
    request.Mode = CliModes().at(modeName);
    if (args.Has("poisson")) request.Poisson = *args.Number("poisson");
    const std::optional<double> from = args.Number("from"), to = args.Number("to");
    const QStringList& files = args.Files;
    // Written as a negated "below", so equal limits are refused as well: 200 to 200 is no range.
    if (from && !(*from < *to)) throw CliUsageError("--from must be below --to");

    ChartModel chart;
    const Measurement m = LoadMeasurementFile(chart, files[0]);
    // as evaluate searches: a diagram's shown range, a table's whole spectrum
    const SearchWindow window = FileSearchWindow(chart, files[0]);
    // Each limit is taken from the option, else from the file's window, else from the end of the
    // measured spectrum. The results go back into the request, so the JSON reports the range
    // really used.
    request.FromKHz = from ? *from : window.FromKHz.value_or(m.MinKHz());
    request.ToKHz = to ? *to : window.ToKHz.value_or(m.MaxKHz());
    BvdFit fit;
    try {
        fit = FitBvd(m, request);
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
    // The Poisson ratio and the approximate kp are reported for the kp mode only; for other modes
    // both keys are absent.
    if (request.Mode == VibrationMode::kp) {
        o["poisson"] = request.Poisson;
        o["kp_251_percent"] = OrNull(fit.KpApproxPercent);
    }
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return kCliOk;
}

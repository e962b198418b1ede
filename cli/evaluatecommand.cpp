/*
 * Fills an evaluation request from the options, loads the file, completes the search range from it
 * and prints the evaluation as JSON. The spot frequency must be settled before loading, since the
 * loader takes it too. A refused evaluation leaves only an error line and the failure status.
 */
#include "cli/evaluatecommand.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "evaluation/chartevaluation.h"
#include "measurement/measurementload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int EvaluateCommand(const CliArgs& args, QTextStream& out, QTextStream& err) {
    ChartEvaluationRequest request;
    if (args.Has("mode")) request.Mode = CliModes().at(args.Text("mode"));
    request.SpotKHz = args.Number("spot").value_or(request.SpotKHz);
    request.DistanceMM = args.Number("distance");
    request.AreaMM2 = args.Number("area");
    const QStringList& files = args.Files;

    ChartModel chart;
    const Measurement m = LoadMeasurementFile(chart, files[0], request.SpotKHz);
    const SearchWindow window = FileSearchWindow(chart, files[0]);
    // Each limit falls back to the file's window on its own, so --from alone still takes the upper
    // limit from the file.
    request.FromKHz = args.Number("from") ? args.Number("from") : window.FromKHz;
    request.ToKHz = args.Number("to") ? args.Number("to") : window.ToKHz;
    ChartEvaluation e;
    try {
        e = EvaluateMeasurement(m, request);
    } catch (const EvaluationRefused& refused) {
        err << "quarvex-cli: " << files[0] << ": " << refused.what() << "\n";
        return kCliFailed;
    }
    QJsonObject o{
        {"from_kHz", e.FromKHz},
        {"to_kHz", e.ToKHz},
        {"mode", CliModes().begin()->first},
        {"fmin_kHz", e.Coupling.FMinKHz},
        {"fmax_kHz", e.Coupling.FMaxKHz},
        {"zmin_ohm", e.Search.MinY},
        {"points_between", e.Search.Distance},
        {"keff_percent", e.Coupling.KEffPercent},
        {"kmode_percent", *e.Coupling.KModePercent}, // an evaluation without it is refused
        {"qmech", e.Coupling.QMech},
    };
    // The request holds the mode as a value, so its name is looked up backwards in the table; this
    // also names the default mode when --mode is absent. The entry set above is only a starting
    // value.
    for (const auto& [name, mode] : CliModes())
        if (mode == request.Mode) o["mode"] = name;
    // The frequency comes from the loaded measurement's spot, not from the typed option.
    if (e.Spot) {
        o["spot_kHz"] = m.Spot->FrequencyKHz;
        o["c_nF"] = e.Spot->CapacitanceNF;
        o["tan_delta_e4"] = e.Spot->LossTangentE4;
    }
    if (e.PermittivityRel) o["eps_rel"] = *e.PermittivityRel;
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return kCliOk;
}

#include "cli/evaluatecommand.h"

#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "cli/measurementload.h"
#include "evaluation/chartevaluation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <charconv>
#include <cmath>
#include <map>

int EvaluateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    ChartEvaluationRequest request;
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
            request.Mode = CliModes().at(value);
            continue;
        }
        const auto v = CliNumber(value);
        if (!v)
            return CliRefuse(err, a + " needs a number (with \".\" as decimal point), not \"" + value + "\"");
        if (a == "--from")
            request.FromKHz = v;
        else if (a == "--to")
            request.ToKHz = v;
        else if (a == "--spot")
            request.SpotKHz = *v;
        else if (a == "--distance")
            request.DistanceMM = v;
        else if (a == "--area")
            request.AreaMM2 = v;
        else
            return CliRefuse(err, "unknown option " + a);
    }
    if (files.size() != 1) return CliRefuse(err, "evaluate takes one diagram or data table file");
    if (request.DistanceMM.has_value() != request.AreaMM2.has_value())
        return CliRefuse(err, "--distance and --area go together");

    ChartModel chart;
    LoadMeasurement(chart, files[0]);
    ChartEvaluation e;
    try {
        e = EvaluateChart(chart, request);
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
    for (const auto& [name, mode] : CliModes())
        if (mode == request.Mode) o["mode"] = name;
    if (e.Spot) {
        o["spot_kHz"] = request.SpotKHz;
        o["c_nF"] = e.Spot->CapacitanceNF;
        o["tan_delta_e4"] = e.Spot->LossTangentE4;
    }
    if (e.PermittivityRel) o["eps_rel"] = *e.PermittivityRel;
    out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    return kCliOk;
}

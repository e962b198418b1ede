#include "cli/resultrecordfile.h"

#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "chart/modeldesign.h"
#include "cli/cliargs.h"
#include "evaluation/chartevaluation.h"
#include "measurement/measurementchart.h"
#include "measurement/measurementload.h"
#include "records/tabledate.h"
#include "results/recordbuilder.h"
#include "results/resultscsv.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

QByteArray ReadAll(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw RecordFileError(fileName.toStdString() + ": " + f.errorString().toStdString());
    return f.readAll();
}

// The lines of a text, whatever its line ends.
qsizetype LineCount(const QByteArray& bytes) {
    qsizetype lines = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        if (bytes[i] == '\r' || bytes[i] == '\n') ++lines;
    }
    return lines + (!bytes.isEmpty() && bytes.back() != '\n' && bytes.back() != '\r');
}

} // namespace

ResultRecord RecordFromFile(const QString& fileName, const RecordTexts& texts, QString* timeNote) {
    const QFileInfo info(fileName);
    const QByteArray bytes = ReadAll(fileName); // read once: hashed, then loaded

    const MeasurementKind kind = MeasurementKindOf(fileName);
    ChartModel chart;
    if (kind == MeasurementKind::DataTable) {
        ApplyMeasurementChartDesign(chart);
        ApplyMeasurementChartStart(chart);
    }
    LoadedMeasurement loaded;
    try {
        loaded = LoadMeasurementBytes(chart, bytes, fileName, kind);
    } catch (const std::exception& e) {
        throw RecordFileError(fileName.toStdString() + ": " + e.what());
    }
    if (loaded.BadLine) throw RecordFileError(BadRowText(loaded, fileName));
    if (kind == MeasurementKind::DataTable && !ShowsSpectrum(chart))
        throw RecordFileError(fileName.toStdString() + ": no rows: the file ends at line " +
                              std::to_string(LineCount(bytes)));

    Measurement m = MeasurementOfLoaded(chart, loaded);
    ChartEvaluationRequest request;
    MeasurementValues v;
    v.Mode = QStringLiteral("kt");
    qint64 timeMs = info.lastModified().toMSecsSinceEpoch();
    if (kind == MeasurementKind::DataTable) {
        ShowTableRange(chart);
        // the results the window showed, as they stand
        const DataTableHeader& h = loaded.Header;
        v = ValuesOfHeader(h);
        if (CliModes().count(v.Mode))
            request.Mode = CliModes().at(v.Mode);
        else
            v.Mode.clear();
        if (const auto t = ReadTableDateTime(h.Date, h.Time))
            timeMs = t->toMSecsSinceEpoch();
        else if (timeNote)
            *timeNote = QStringLiteral("%1: the date \"%2 %3\" cannot be read: the file's time %4 is taken")
                            .arg(fileName, h.Date, h.Time, RecordLocalTime(timeMs));
        // |Z| at the table's f(min), as the window marks it on opening the table
        if (v.FMinKHz) v.ZMinOhm = ZNear(m, *v.FMinKHz);
    } else {
        // the title a new measurement's chart starts with names no sample
        ChartModel design;
        ApplyMeasurementChartDesign(design);
        if (chart.Title != design.Title) m.Sample.Name = chart.Title;
        request.FromKHz = chart.XAxis.Min;
        request.ToKHz = chart.XAxis.Max;
    }
    request.DistanceMM = m.Sample.DistanceMM;
    request.AreaMM2 = m.Sample.AreaMM2;
    if (!request.DistanceMM || !request.AreaMM2) request.DistanceMM = request.AreaMM2 = std::nullopt;
    // the spot values, as the window computes them on opening, also where
    // no resonance is found (a spectrum over the analyzer's whole range)
    MeasurementValues evaluated;
    const SpotEvaluation spot = EvaluateSpot(m, request);
    if (spot.Spot) {
        evaluated.CNF = spot.Spot->CapacitanceNF;
        evaluated.TanDeltaE4 = spot.Spot->LossTangentE4;
        evaluated.SpotKHz = m.Spot->FrequencyKHz;
    }
    evaluated.EpsRel = spot.PermittivityRel;
    try {
        const ChartEvaluation e = EvaluateMeasurement(m, request);
        evaluated.FMinKHz = e.Coupling.FMinKHz;
        evaluated.FMaxKHz = e.Coupling.FMaxKHz;
        evaluated.ZMinOhm = e.Search.MinY;
        evaluated.KEffPercent = e.Coupling.KEffPercent;
        evaluated.KModePercent = e.Coupling.KModePercent;
        evaluated.QMech = e.Coupling.QMech;
    } catch (const EvaluationRefused&) {
        // no resonance: its results stay missing
    }
    // what the file does not hold, as the window would show it evaluated
    evaluated = AsShown(evaluated);
    for (const auto member :
         {&MeasurementValues::SpotKHz, &MeasurementValues::CNF, &MeasurementValues::TanDeltaE4,
          &MeasurementValues::EpsRel, &MeasurementValues::FMinKHz, &MeasurementValues::FMaxKHz,
          &MeasurementValues::ZMinOhm, &MeasurementValues::KEffPercent, &MeasurementValues::KModePercent,
          &MeasurementValues::QMech})
        if (!(v.*member)) v.*member = evaluated.*member;

    ResultRecord r =
        RecordOf(m, v, kind == MeasurementKind::Diagram ? bytes : diagram::ToBytes(chart, fileName), timeMs,
                 StationName());
    r.Source = info.absoluteFilePath();
    r.SourceHash = ContentHash(bytes);
    for (const auto& [field, text] : {std::pair{&r.Sample, texts.Sample},
                                      {&r.Type, texts.Type},
                                      {&r.Material, texts.Material},
                                      {&r.Operator, texts.Operator},
                                      {&r.Notes, texts.Notes}})
        if (!text.isNull()) *field = text;
    // a damaged file's infinite C, a text with a line break: named here with the file
    if (const QString problem = RecordProblem(r); !problem.isEmpty())
        throw RecordFileError(fileName.toStdString() + ": " + problem.toStdString());
    return r;
}

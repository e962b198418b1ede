#include "cli/resultrecordfile.h"

#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "chart/modeldesign.h"
#include "cli/cliargs.h"
#include "evaluation/chartevaluation.h"
#include "instrument/measurechart.h"
#include "records/measurementload.h"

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

// The chart as a diagram file's bytes.
QByteArray DiagramBytes(const ChartModel& chart, const QString& fileName) {
    // room for the points (two doubles each) and the header at once: grown
    // step by step, the buffer was copied over and over
    qsizetype points = 0;
    for (int n = 1; n <= kSeriesCount; ++n)
        points += static_cast<qsizetype>(chart.Series[n].Points.size());
    QByteArray bytes;
    bytes.reserve(points * 2 * qsizetype(sizeof(double)) + 4096);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    diagram::Write(chart, buffer, fileName);
    buffer.close();
    return bytes;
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

// The table's date and time as the desktop wrote them; none when unreadable.
std::optional<qint64> TableTime(const DataTableHeader& h) {
    const QString text = h.Date.trimmed() + ' ' + h.Time.trimmed();
    const QLocale system = QLocale::system();
    const QStringList formats{system.dateFormat(QLocale::ShortFormat) + ' ' +
                                  system.timeFormat(QLocale::LongFormat),
                              "dd.MM.yyyy HH:mm:ss",
                              "d.M.yyyy H:mm:ss",
                              "yyyy-MM-dd HH:mm:ss",
                              "M/d/yyyy h:mm:ss AP",
                              "M/d/yy h:mm:ss AP",
                              "dd/MM/yyyy HH:mm:ss"};
    for (const QString& format : formats) {
        QString f = format;
        f.replace(" t", ""); // a time zone name in the long format
        QDateTime t = QDateTime::fromString(text.section(' ', 0, f.count(' ')), f);
        if (!t.isValid()) t = system.toDateTime(text, format);
        if (t.isValid()) {
            if (t.date().year() < 1970) t = t.addYears(100); // two-digit years
            return t.toMSecsSinceEpoch();
        }
    }
    return std::nullopt;
}

} // namespace

ResultRecord RecordFromFile(const QString& fileName, const RecordTexts& texts) {
    ResultRecord r;
    r.Id = NewRecordId();
    r.Station = StationName();
    const QFileInfo info(fileName);
    r.Source = info.absoluteFilePath();
    r.TimeMs = info.lastModified().toMSecsSinceEpoch();
    const QByteArray bytes = ReadAll(fileName); // read once: hashed, then loaded
    r.SourceHash = ContentHash(bytes);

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
    if (kind == MeasurementKind::DataTable && chart.Series[1].Points.empty())
        throw RecordFileError(fileName.toStdString() + ": no rows: the file ends at line " +
                              std::to_string(LineCount(bytes)));

    ChartEvaluationRequest request;
    if (kind == MeasurementKind::DataTable) {
        ShowTableRange(chart);
        const DataTableHeader& h = loaded.Header;
        r.Operator = h.Operator;
        r.Material = h.Material;
        r.Sample = h.SampleName;
        r.Notes = h.Notes;
        r.Shape = h.Geometry;
        r.DistanceMM = CaptionValue(h.DistanceMM);
        r.AreaMM2 = CaptionValue(h.AreaMM2);
        r.SpotKHz = CaptionValue(h.SpotKHz);
        r.CNF = CaptionValue(h.Capacity);
        r.TanDeltaE4 = CaptionValue(h.LossTangent);
        r.EpsRel = CaptionValue(h.Permittivity);
        r.FMinKHz = CaptionValue(h.FMin);
        r.FMaxKHz = CaptionValue(h.FMax);
        r.KEffPercent = CaptionValue(h.KEff);
        r.KModePercent = CaptionValue(h.KMode);
        r.QMech = RecordedQMech(CaptionValue(h.QMech));
        const QString mode = h.ModeName.trimmed();
        if (CliModes().count(mode)) {
            r.Mode = mode;
            request.Mode = CliModes().at(mode);
        }
        if (const auto t = TableTime(h)) r.TimeMs = *t;
    } else {
        // the title a new measurement's chart starts with names no sample
        ChartModel design;
        ApplyMeasurementChartDesign(design);
        if (chart.Title != design.Title) r.Sample = chart.Title;
        r.Mode = "kt";
    }
    request.DistanceMM = r.DistanceMM;
    request.AreaMM2 = r.AreaMM2;
    if (!request.DistanceMM || !request.AreaMM2) request.DistanceMM = request.AreaMM2 = std::nullopt;
    if (r.SpotKHz) request.SpotKHz = *r.SpotKHz;
    // the spot values, as the window computes them on opening, also where
    // no resonance is found (a spectrum over the analyzer's whole range)
    const SpotEvaluation spot = EvaluateSpot(chart, request);
    if (spot.Spot) {
        if (!r.CNF) r.CNF = spot.Spot->CapacitanceNF;
        if (!r.TanDeltaE4) r.TanDeltaE4 = spot.Spot->LossTangentE4;
        if (!r.SpotKHz) r.SpotKHz = request.SpotKHz;
    }
    if (!r.EpsRel) r.EpsRel = spot.PermittivityRel;
    try {
        const ChartEvaluation e = EvaluateChart(chart, request);
        if (!r.FMinKHz) r.FMinKHz = e.Coupling.FMinKHz;
        if (!r.FMaxKHz) r.FMaxKHz = e.Coupling.FMaxKHz;
        r.ZMinOhm = e.Search.MinY;
        if (!r.KEffPercent) r.KEffPercent = e.Coupling.KEffPercent;
        if (!r.KModePercent) r.KModePercent = e.Coupling.KModePercent;
        if (!r.QMech) r.QMech = RecordedQMech(e.Coupling.QMech);
    } catch (const EvaluationRefused&) {
        // no resonance: its results stay missing
    }
    r.Spectrum = kind == MeasurementKind::Diagram ? bytes : DiagramBytes(chart, fileName);

    for (const auto& [field, text] : {std::pair{&r.Sample, texts.Sample},
                                      {&r.Type, texts.Type},
                                      {&r.Material, texts.Material},
                                      {&r.Operator, texts.Operator},
                                      {&r.Notes, texts.Notes}})
        if (!text.isNull()) *field = text;
    return r;
}

// LoadMeasurement: a data table or a diagram into a chart model, as "Open...",
// the comparison set and quarvex-cli load them.
#include "base/errors.h"
#include "chart/chartmodel.h"
#include "measurement/measurementload.h"
#include "records/datatablefile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bitwise equality, so that NaN equals NaN.
bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

void ExpectSameSeries(const TFastSeries& got, const TFastSeries& want) {
    ASSERT_EQ(got.Points.size(), want.Points.size());
    for (std::size_t i = 0; i < want.Points.size(); ++i) {
        EXPECT_TRUE(Same(got.Points[i].X, want.Points[i].X)) << i;
        EXPECT_TRUE(Same(got.Points[i].Y, want.Points[i].Y)) << i;
    }
    EXPECT_TRUE(Same(got.XMin, want.XMin) && Same(got.XMax, want.XMax) && Same(got.XMinPos, want.XMinPos));
    EXPECT_TRUE(Same(got.YMin, want.YMin) && Same(got.YMax, want.YMax) && Same(got.YMinPos, want.YMinPos));
}

class MeasurementLoad : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// The rows land in series 1 to 4 with the extents that AddPoint of each row
// gives, NaN and values below zero included; the title and axis titles come
// from the header, which is handed over while the chart is still empty.
TEST_F(MeasurementLoad, TableRowsAsAddPointGivesThem) {
    const std::vector<DataTableRow> rows{{40, 1200, -80}, {45, kNaN, -85}, {50, 0.5, 0},
                                         {55, -3, 12},    {60, 800, kNaN}, {65, 2e6, -90}};
    DataTableHeader header;
    header.SampleName = "Disc 7";
    header.YTitle = "|Z| [Ohm]";
    header.Y2Title = "theta [°]";
    WriteDataTableFile(Path("t.txt"), header, rows);

    ChartModel chart;
    chart.AddPoint(3, 1, 1); // replaced
    bool emptyAtHeader = false;
    const LoadedMeasurement m =
        LoadMeasurement(chart, Path("t.txt"), MeasurementKind::DataTable, [&](const DataTableHeader& h) {
            EXPECT_EQ(h.SampleName, "Disc 7");
            emptyAtHeader = chart.Series[1].Points.empty() && chart.Series[3].Points.empty();
        });
    EXPECT_TRUE(emptyAtHeader);
    EXPECT_EQ(m.Kind, MeasurementKind::DataTable);
    EXPECT_FALSE(m.BadLine);
    EXPECT_EQ(chart.Title, "Disc 7");
    EXPECT_EQ(chart.YAxis.Title, "|Z| [Ohm]");
    EXPECT_EQ(chart.Y2Axis.Title, "theta [°]");

    ChartModel want;
    for (const DataTableRow& r : rows) {
        want.AddPoint(1, r.X, r.A);
        want.AddPoint(2, r.X, r.B);
        want.AddPoint(3, r.X, r.A);
        want.AddPoint(4, r.X, r.B);
    }
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ExpectSameSeries(chart.Series[n], want.Series[n]);
    }
    ShowTableRange(chart);
    EXPECT_EQ(chart.XAxis.Min, 40);
    EXPECT_EQ(chart.XAxis.Max, 65);
}

// A row that is not three numbers ends the rows; those before it are loaded
// and the result names the line.
TEST_F(MeasurementLoad, BadRowKeepsTheRowsBeforeIt) {
    WriteDataTableFile(Path("t.txt"), {}, {{40, 1, 2}, {50, 3, 4}});
    {
        QFile f(Path("t.txt"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("40 kHz\r\n 6.0000000E+0001\t 5.0000000E+0000\t 6.0000000E+0000\r\n");
    }
    ChartModel chart;
    const LoadedMeasurement m = LoadMeasurement(chart, Path("t.txt"), MeasurementKind::DataTable);
    ASSERT_TRUE(m.BadLine);
    EXPECT_EQ(*m.BadLine, 23);
    EXPECT_EQ(m.BadText, "40 kHz");
    EXPECT_EQ(chart.Series[1].Points.size(), 2u);
    EXPECT_EQ(BadRowText(m, "t.txt"), "'40 kHz' is not three numbers (line 23 of t.txt)");
}

// An empty table keeps the shown range; a diagram loads as saved; a missing
// file throws.
TEST_F(MeasurementLoad, EmptyTablesDiagramsAndMissingFiles) {
    WriteDataTableFile(Path("empty.txt"), {}, {});
    ChartModel chart;
    chart.XAxis.Min = 0.04;
    LoadMeasurement(chart, Path("empty.txt"), MeasurementKind::DataTable);
    ShowTableRange(chart);
    EXPECT_EQ(chart.XAxis.Min, 0.04);

    ChartModel saved;
    saved.Title = "saved";
    saved.AddPoint(3, 1.5, 100);
    saved.SaveToFile(Path("d.dia"));
    ChartModel loaded;
    EXPECT_EQ(LoadMeasurement(loaded, Path("d.dia"), MeasurementKindOf(Path("d.dia"))).Kind,
              MeasurementKind::Diagram);
    EXPECT_EQ(loaded.Title, "saved");
    EXPECT_EQ(loaded.Series[3].Points.size(), 1u);

    EXPECT_EQ(MeasurementKindOf("a.TXT"), MeasurementKind::DataTable);
    EXPECT_THROW(LoadMeasurement(loaded, Path("missing.txt"), MeasurementKind::DataTable), EInOutError);
    EXPECT_THROW(LoadMeasurement(loaded, Path("missing.dia"), MeasurementKind::Diagram), EInOutError);
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// An importer reads a file once and loads its bytes: they give the chart, the
// header and the bad row that loading the file gives, and a cut diagram fails
// with the same message naming the file.
TEST_F(MeasurementLoad, BytesLoadAsTheFileDoes) {
    DataTableHeader header;
    header.SampleName = "Disc 9";
    header.Operator = "O'Brien";
    WriteDataTableFile(Path("good.txt"), header, {{40, 1200, -80}, {45, kNaN, -85}, {50, 0.5, 0}});
    WriteDataTableFile(Path("bad.txt"), header, {{40, 1, 2}, {50, 3, 4}});
    {
        QFile f(Path("bad.txt"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("40 kHz\r\n");
    }
    WriteDataTableFile(Path("empty.txt"), {}, {});
    ChartModel saved;
    saved.Title = "saved";
    saved.AddPoint(1, 1.5, 100);
    saved.AddPoint(4, 2.5, kNaN);
    saved.SaveToFile(Path("d.dia"));
    QByteArray cut = Bytes(Path("d.dia"));
    cut.chop(5);
    {
        QFile f(Path("cut.dia"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cut);
    }

    for (const auto& [name, fails] : {std::pair{"good.txt", false},
                                      {"bad.txt", false},
                                      {"empty.txt", false},
                                      {"d.dia", false},
                                      {"cut.dia", true}}) {
        SCOPED_TRACE(name);
        const QString path = Path(name);
        const MeasurementKind kind = MeasurementKindOf(path);
        ChartModel fromFile, fromBytes;
        fromBytes.AddPoint(2, 7, 7); // replaced
        std::string fileError, bytesError;
        LoadedMeasurement a, b;
        try {
            a = LoadMeasurement(fromFile, path, kind);
        } catch (const EInOutError& e) {
            fileError = e.what();
        }
        try {
            b = LoadMeasurementBytes(fromBytes, Bytes(path), path, kind);
        } catch (const EInOutError& e) {
            bytesError = e.what();
        }
        EXPECT_EQ(bytesError, fileError);
        EXPECT_EQ(!fileError.empty(), fails);
        if (fails) {
            EXPECT_NE(fileError.find(path.toStdString()), std::string::npos) << fileError;
            continue;
        }
        EXPECT_EQ(b.Kind, a.Kind);
        EXPECT_EQ(b.BadLine.has_value(), std::string(name) == "bad.txt");
        EXPECT_EQ(b.BadLine, a.BadLine);
        EXPECT_EQ(b.BadText, a.BadText);
        EXPECT_EQ(b.Header.SampleName, a.Header.SampleName);
        EXPECT_EQ(b.Header.Operator, a.Header.Operator);
        EXPECT_EQ(fromBytes.Title, fromFile.Title);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            ExpectSameSeries(fromBytes.Series[n], fromFile.Series[n]);
        }
    }
}

} // namespace

// Writes a diagram file as the program saves a measured spectrum: the
// simulated analyzer's default sample (a soft PZT disc) around its planar
// resonance, |Z| and theta in the displayed and the raw series, with the
// measurement chart's design. The file-type and installed-copy checks open it.
//   make_sample_diagram OUT.dia
#include "chart/chartdesign.h"
#include "chart/fastgraph.h"
#include "simulator/samplemodel.h"

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: make_sample_diagram OUT.dia\n", stderr);
        return 2;
    }
    TFastGraph chart;
    ApplyMeasurementChartDesign(chart);
    chart.XAxis.Min = 150;
    chart.XAxis.Max = 300;
    for (const int series : {1, 2, 3, 4}) {
        chart.Series[series].Visible = series <= 2;
        chart.Series[series].Color = series % 2 ? clRed : clBlue;
        chart.Series[series].Axis = series % 2 ? 0 : 1;
        chart.Series[series].Width = 2;
    }
    const sim::Sample sample = sim::DefaultSample();
    for (int i = 0; i < 401; ++i) {
        const double kHz = 150 + 150.0 * i / 400;
        const sim::Complex z = sim::SampleImpedance(sample, kHz * 1000);
        const double theta = std::arg(z) * 180 / std::numbers::pi;
        for (const int series : {1, 3})
            chart.AddPoint(series, kHz, std::abs(z));
        for (const int series : {2, 4})
            chart.AddPoint(series, kHz, theta);
    }
    chart.Comments = QStringList{QStringLiteral("simulated soft PZT disc")};
    try {
        chart.SaveToFile(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_diagram: %s\n", e.what());
        return 1;
    }
    return 0;
}

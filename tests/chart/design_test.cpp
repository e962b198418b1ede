// The design-time settings of the three charts of the main window.
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/session.h"
#include "chart/chartdesign.h"
#include "chart/fastgraph.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QWidget>

namespace {

// A stand-in for the main window with the three charts by name.
struct ChartPages {
    // Owns the three charts as their parent and deletes them with itself. It must be declared
    // before them, because their initializers take its address.
    QWidget root;
    TFastGraph* fastgraph1 = new TFastGraph(&root);
    TFastGraph* qgraph = new TFastGraph(&root);
    TFastGraph* tmpgraph = new TFastGraph(&root);
    ChartPages() {
        // ApplyChartDesign receives just the root widget, so the charts have to be found through
        // their object names.
        fastgraph1->setObjectName("fastgraph1");
        qgraph->setObjectName("qgraph");
        tmpgraph->setObjectName("tmpgraph");
    }
};

// Shared by the tests with bare widgets and with the real main window, so both are held to the
// same values.
void ExpectMeasurementChart(const TFastGraph& g) {
    EXPECT_EQ(g.Title, "Coupling Factor");
    EXPECT_EQ(g.cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(g.XAxis.Title, "Frequency [kHz]");
    EXPECT_EQ(g.XAxis.Min, 0.04);
    EXPECT_EQ(g.XAxis.Max, 110000);
    EXPECT_FALSE(g.XAxis.Log || g.XAxis.Autoscale);
    EXPECT_EQ(g.YAxis.Title, "|Z|");
    EXPECT_TRUE(g.YAxis.Log && g.YAxis.Autoscale);
    EXPECT_EQ(g.Y2Axis.Title, QStringLiteral("theta [°]"));
    EXPECT_TRUE(g.Y2Axis.Autoscale);
    EXPECT_FALSE(g.Y2Axis.Log);
    EXPECT_TRUE(g.Y2Axis.Visible);
}

TEST(ChartDesign, ThreeChartsGetTheirSettings) {
    ChartPages pages;
    ApplyChartDesign(pages.root);
    ExpectMeasurementChart(*pages.fastgraph1);

    const TFastGraph& q = *pages.qgraph;
    EXPECT_EQ(q.Title, "Curve Comparison");
    EXPECT_EQ(q.XAxis.Title, "X-axis");
    EXPECT_EQ(q.XAxis.Min, 0.04);
    EXPECT_EQ(q.XAxis.Max, 110000);
    EXPECT_TRUE(q.YAxis.Log && q.YAxis.Autoscale);
    EXPECT_TRUE(q.Y2Axis.Autoscale);
    EXPECT_FALSE(q.Y2Axis.Visible);
    EXPECT_EQ(q.cursor().shape(), Qt::ArrowCursor);

    const TFastGraph& t = *pages.tmpgraph;
    EXPECT_EQ(t.Title, "FastGraph v1.0d");
    EXPECT_EQ(t.size(), QSize(129, 43));
    // isVisible would be false for each chart here, since root is not shown; isHidden looks at the
    // chart's own state.
    EXPECT_TRUE(t.isHidden());

    for (TFastGraph* g : {pages.fastgraph1, pages.qgraph, pages.tmpgraph}) {
        EXPECT_EQ(g->font().family(), "Arial");
        EXPECT_EQ(g->font().pointSize(), 10);
    }
}

TEST(ChartDesign, ArialIsDrawnWithAMetricCompatibleFont) {
    TFastGraph g;
    // QFont keeps answering with the requested name Arial; QFontInfo tells which font was really
    // found. The test therefore needs Liberation Sans on the machine.
    const QFontInfo info(g.font());
    EXPECT_EQ(info.family(), "Liberation Sans");
}

TEST(ChartDesign, MissingChartsAreSkipped) {
    QWidget root;
    auto* only = new TFastGraph(&root);
    only->setObjectName("fastgraph1");
    // Two of the three names are missing: they must neither crash nor keep the remaining chart
    // from its settings.
    ApplyChartDesign(root);
    ExpectMeasurementChart(*only);
}

TEST(ChartDesign, MainWindowCharts) {
    // Declared first and so destroyed last, after the form and the session.
    TempAppDir dir;
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{});
    auto* fastgraph1 = form.findChild<TFastGraph*>("fastgraph1");
    // Without fastgraph1 the test is skipped; once it exists, a missing tmpgraph or qgraph is a
    // failure.
    if (!fastgraph1) GTEST_SKIP() << "the main window has no charts yet";
    ExpectMeasurementChart(*fastgraph1);
    auto* tmpgraph = form.findChild<TFastGraph*>("tmpgraph");
    ASSERT_NE(tmpgraph, nullptr);
    EXPECT_TRUE(tmpgraph->isHidden());
    EXPECT_EQ(tmpgraph->size(), QSize(129, 43));
    ASSERT_NE(form.findChild<TFastGraph*>("qgraph"), nullptr);
}

} // namespace

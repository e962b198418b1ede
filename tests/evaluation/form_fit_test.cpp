// "Equivalent Circuit..." on the real window: the fit of a spectrum read from
// the simulated single-mode sample, its window, the dashed curve over the
// chart that diagram files leave out, the refusals and the copied text.
#include "app/session.h"
#include "base/misc.h"
#include "evaluation/fitdialog.h"
#include "simulator/samplemodel.h"
#include "tests/instrument/measuringform.h"

#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

namespace {

void SetRange(MeasuringForm& f, const QString& start, const QString& stop) {
    f.ui->Edit1->setText(start);
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText(stop);
    PressEnter(f.ui->Edit2);
}

// The single-mode bar (100 kHz, keff 0.35, Qm 300) read over 90 .. 115 kHz
// with 401 more points.
void ReadBar(MeasuringForm& f) {
    f.Connect("sim3");
    f.ui->Button6->click(); // "Read New Spectrum"
    SetRange(f, "90", "115");
    f.ui->Button7->click(); // "Read More Points"
    SetRange(f, "90", "115");
}

FitDialog* OpenFit(MeasuringForm& f) {
    f.ui->buttonFitCircuit->click();
    return f.form->findChild<FitDialog*>();
}

// Pixels of the fitted |Z| curve's colour (green) in a rendering of the chart.
int CurvePixels(TFastGraph& g) {
    QImage image(655, 446, QImage::Format_RGB32);
    QPainter p(&image);
    g.Render(p, 0, 0, image.width(), image.height());
    p.end();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0x80, 0)) ++n;
    return n;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(FitWindow, FitsTheReadSpectrumAndDrawsTheCurve) {
    MeasuringForm f;
    ReadBar(f);
    f.ui->ComboBox4->setCurrentIndex(0); // k31
    FitDialog* d = OpenFit(f);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->FromField()->text(), "90.000"); // the shown range
    EXPECT_EQ(d->ToField()->text(), "115.000");
    EXPECT_EQ(d->Value("fs [kHz]"), "---");
    EXPECT_EQ(CurvePixels(*f.graph), 0);
    const QString before = f.appDir.file("before.dia");
    f.graph->SaveToFile(before);

    d->FitButton()->click();
    ASSERT_TRUE(d->Result().has_value()) << d->Message().toStdString();
    const sim::Sample bar = sim::Preset("single-mode-bar");
    const sim::MotionalBranch truth = sim::BranchOf(bar, bar.Modes[0]);
    const BvdFit fit = *d->Result();
    // the compensated fixture leaves the sample alone
    EXPECT_NEAR(fit.Circuit.R1 / truth.R, 1, 1e-3);
    EXPECT_NEAR(fit.Circuit.C1 / truth.C, 1, 1e-3);
    EXPECT_NEAR(fit.FsKHz, 100, 1e-3);
    EXPECT_EQ(d->Value("fs [kHz]"), "100.0000");
    EXPECT_EQ(d->Value("keff [%]"), "35.00");
    EXPECT_EQ(d->Value("Qm (circuit)"), "300");
    EXPECT_FALSE(d->Value("k31 [%]").isEmpty());
    EXPECT_NE(d->Value("k31 [%]"), "---");
    EXPECT_TRUE(d->Message().isEmpty());

    // the dashed curves over |Z| and theta, on their axes
    ASSERT_EQ(f.graph->Overlays.size(), 2u);
    EXPECT_EQ(f.graph->Overlays[0].Curve.Style, psDash);
    EXPECT_EQ(f.graph->Overlays[1].Curve.Axis, f.graph->Series[2].Axis);
    EXPECT_GT(CurvePixels(*f.graph), 100);

    // a diagram saved now is the diagram without the fit
    const QString after = f.appDir.file("after.dia");
    f.graph->SaveToFile(after);
    EXPECT_EQ(Bytes(after), Bytes(before));
    TFastGraph loaded;
    loaded.LoadFromFile(after);
    EXPECT_TRUE(loaded.Overlays.empty());

    // "Copy as Text"
    ASSERT_TRUE(d->CopyButton()->isEnabled());
    d->CopyButton()->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, d->ResultText());
    EXPECT_TRUE(copied.contains("fs [kHz]\t100.0000\n")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("from 90.000 to 115.000 kHz")) << copied.toStdString();

    // new data: the fit of the old one is gone, the curve with it
    f.ui->Button6->click();
    EXPECT_EQ(CurvePixels(*f.graph), 0);
    EXPECT_FALSE(d->Result().has_value());
    EXPECT_EQ(d->Value("fs [kHz]"), "---");
    EXPECT_FALSE(d->CopyButton()->isEnabled());
    EXPECT_TRUE(d->ResultText().isEmpty());
    EXPECT_TRUE(d->Message().contains("Another measurement is shown")) << d->Message().toStdString();

    // closing the window takes the curve away
    SetRange(f, "90", "115");
    f.ui->Button7->click();
    SetRange(f, "90", "115");
    d->FitButton()->click();
    ASSERT_TRUE(d->Result().has_value()) << d->Message().toStdString();
    EXPECT_GT(CurvePixels(*f.graph), 0);
    // more points make another measurement too
    f.ui->Button7->click();
    EXPECT_FALSE(d->Result().has_value());
    EXPECT_EQ(CurvePixels(*f.graph), 0);
    d->FitButton()->click();
    ASSERT_TRUE(d->Result().has_value()) << d->Message().toStdString();
    EXPECT_TRUE(d->Message().isEmpty());
    d->close();
    EXPECT_TRUE(f.graph->Overlays.empty());
}

TEST(FitWindow, AroundTheFoundResonanceAndThePlanarMode) {
    MeasuringForm f;
    ReadBar(f);
    FitDialog* d = OpenFit(f);
    // before a search there is nothing to centre on
    EXPECT_FALSE(d->UseFoundResonance());
    f.dialogs.MessageAnswers = {ModalResult::mrIgnore};
    f.ui->Button10->click(); // "Coupling Factor"
    ASSERT_NE(f.session.results.FoundMin, f.session.results.FoundMax);
    ASSERT_TRUE(d->UseFoundResonance());
    const double lo = f.session.results.FoundMin, hi = f.session.results.FoundMax;
    EXPECT_EQ(d->FromField()->text().toStdString(), FormatFixed(1, 3, lo - 0.5 * (hi - lo)));
    EXPECT_EQ(d->ToField()->text().toStdString(), FormatFixed(1, 3, hi + 0.5 * (hi - lo)));

    f.ui->ComboBox4->setCurrentIndex(4); // kp
    d = OpenFit(f);
    d->PoissonField()->setText("0.30");
    d->FromField()->setText("95");
    d->ToField()->setText("112");
    d->FitButton()->click();
    ASSERT_TRUE(d->Result().has_value()) << d->Message().toStdString();
    EXPECT_NE(d->Value("kp, Poisson ratio 0.300 [%]"), "---");
    EXPECT_NE(d->Value("kp, 2.51 approximation [%]"), "---");
}

// A decimal comma in the fit window's fields reads as a point: the same fit.
TEST(FitWindow, DecimalCommaFitsAsPoint) {
    MeasuringForm f;
    ReadBar(f);
    FitDialog* d = OpenFit(f);
    d->SetMode(VibrationMode::kp);
    QStringList texts;
    for (const auto& [from, to, poisson] :
         {std::tuple{"90,5", "114,75", "0,31"}, {"90.5", "114.75", "0.31"}}) {
        d->FromField()->setText(from);
        d->ToField()->setText(to);
        d->PoissonField()->setText(poisson);
        d->FitButton()->click();
        ASSERT_TRUE(d->Result().has_value()) << from << ": " << d->Message().toStdString();
        texts << d->ResultText();
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_TRUE(texts[0].contains("from 90.500 to 114.750 kHz")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("0.310")) << texts[0].toStdString();
}

TEST(FitWindow, RefusalsShowAMessageAndNoNumbers) {
    MeasuringForm f;
    ReadBar(f);
    FitDialog* d = OpenFit(f);
    struct Case {
        const char* name;
        QString from, to, poisson;
        QString message;
    };
    // 401 points over 90 .. 115 kHz: 0.0625 kHz apart
    const Case cases[] = {
        {"five points", "99.9", "100.26", "0.31", kBvdTooFewPoints},
        {"no resonance below the mode", "90.1", "98", "0.31", kBvdNoResonance},
        {"no number", "90,5 kHz", "115", "0.31", "From and To need"},
        {"Poisson ratio no number", "90", "115", "0,3,1", "Poisson ratio"},
        {"from above to", "110", "95", "0.31", "From and To need"},
        {"Poisson ratio out of range", "90", "115", "0.6", "Poisson ratio"},
    };
    for (const Case& c : cases) {
        d->FromField()->setText(c.from);
        d->ToField()->setText(c.to);
        d->PoissonField()->setText(c.poisson);
        d->FitButton()->click();
        EXPECT_FALSE(d->Result().has_value()) << c.name;
        EXPECT_TRUE(d->Message().contains(c.message)) << c.name << ": " << d->Message().toStdString();
        EXPECT_FALSE(d->CopyButton()->isEnabled()) << c.name;
        EXPECT_TRUE(f.graph->Overlays.empty()) << c.name;
        for (const QLabel* label : d->findChildren<QLabel*>())
            EXPECT_FALSE(label->text().contains(
                QRegularExpression("\\bnan\\b|\\binf\\b", QRegularExpression::CaseInsensitiveOption)))
                << c.name;
    }
}

} // namespace

// Pictures of the "Measurement" page with the simulated analyzer, for looking
// at a measurement as the user sees it:
//   QT_QPA_PLATFORM=offscreen measuring_screenshots <folder>
// measure-before.png   connected, no spectrum yet
// measure-loading.png  the chart as shown while the analyzer sweeps
// measure-after.png    after "Read New Spectrum"
// measure-zoom.png     zoomed to 150 .. 250 kHz with the range fields
// measure-morepoints.png  then "Read More Points" (the view returns to the zoom entry)
// measure-morepoints-zoom.png  150 .. 250 kHz again, with the added points
// sample-after-connect.png  the page "Connect..." ends on
// options-log.png      the "Options" page with the log of the connection
// Not a test; ctest does not run it.
#include "tests/instrument/measuringform.h"

#include <QDir>
#include <cstdio>

namespace {

bool Save(QWidget& w, const QString& file) {
    QApplication::processEvents();
    const bool ok = w.grab().save(file);
    std::printf("%s\n", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    MeasuringForm f;
    f.form->show();
    f.Connect(QStringLiteral("sim0"));
    bool ok = true;
    ok = Save(*f.form, dir + "/sample-after-connect.png") && ok;
    f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet1);
    ok = Save(*f.form, dir + "/options-log.png") && ok;
    f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet3);
    ok = Save(*f.form, dir + "/measure-before.png") && ok;

    // the picture on screen right after the progress text was drawn
    QImage loading;
    const auto afterPaint = f.graph->OnAfterPaint;
    f.graph->OnAfterPaint = [&](TFastGraph* g) {
        afterPaint(g);
        if (f.session.graph.GraphMessage == QStringLiteral("Loading Overview..."))
            loading = g->Canvas().copy();
    };
    f.ui->Button6->click();
    f.graph->OnAfterPaint = afterPaint;
    ok = loading.save(dir + "/measure-loading.png") && ok;
    std::printf("%s\n", qPrintable(dir + "/measure-loading.png"));
    ok = Save(*f.form, dir + "/measure-after.png") && ok;

    f.ui->Edit1->setText(QStringLiteral("150"));
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText(QStringLiteral("250"));
    PressEnter(f.ui->Edit2);
    ok = Save(*f.form, dir + "/measure-zoom.png") && ok;
    f.ui->Button7->click();
    ok = Save(*f.form, dir + "/measure-morepoints.png") && ok;
    // the view is back at the zoom entry (the full range); the same span again
    f.ui->Edit1->setText(QStringLiteral("150"));
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText(QStringLiteral("250"));
    PressEnter(f.ui->Edit2);
    ok = Save(*f.form, dir + "/measure-morepoints-zoom.png") && ok;
    return ok ? 0 : 1;
}

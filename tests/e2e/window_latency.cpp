// How late the window's own timer fires while "Read New Spectrum" runs
// against quarvex-sim with long sweeps: a measure of how alive the window
// stays. Built, not run by ctest:
//   QT_QPA_PLATFORM=offscreen build/default/tests/e2e/e2e_window_latency [SWEEP_MS]
#include "tests/e2e/quarvexsim.h"
#include "tests/instrument/measuringform.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int sweepMs = argc > 1 ? std::atoi(argv[1]) : 3000;
    QuarvexSim sim(sweepMs);
    if (sim.Address().isEmpty()) {
        std::puts("quarvex-sim did not start");
        return 1;
    }
    MeasuringForm f;
    f.dialogs.MessageAnswers = {ModalResult::mrOK, ModalResult::mrOK};
    f.form->show();
    f.Connect(sim.Address());
    f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet3);
    QApplication::processEvents();

    constexpr int kPeriodMs = 10;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    qint64 sum = 0;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 late = std::max<qint64>(0, now - last - kPeriodMs);
        worst = std::max(worst, late);
        sum += late;
        ++ticks;
        last = now;
    });
    clock.start();
    last = clock.elapsed();
    timer.start(kPeriodMs);
    const qint64 t0 = clock.elapsed();
    f.ui->Button6->click();
    const qint64 took = clock.elapsed() - t0;
    // a timer held back by a blocked window fires now
    QApplication::processEvents(QEventLoop::AllEvents, 2 * kPeriodMs);
    timer.stop();
    std::printf("sweep time %d ms: \"Read New Spectrum\" took %lld ms, %d timer ticks, "
                "lateness worst %lld ms, mean %.1f ms, points %d\n",
                sweepMs, static_cast<long long>(took), ticks, static_cast<long long>(worst),
                ticks ? static_cast<double>(sum) / ticks : 0.0, f.Count(3));
    return 0;
}

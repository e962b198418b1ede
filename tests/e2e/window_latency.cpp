// How late the window's own timer fires while "Read New Spectrum" runs
// against quarvex-sim with long sweeps: a measure of how alive the window
// stays, and how much longer the spectrum takes in the window than through
// the engine alone. Built, not run by ctest:
//   QT_QPA_PLATFORM=offscreen build/default/tests/e2e/e2e_window_latency [SWEEP_MS]
#include "instrument/acquisition.h"
#include "instrument/siclobject.h"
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
    // the same spectrum through the engine alone, without the window
    qint64 engineMs = 0;
    {
        struct Quiet : acquisition::Host {
            void Log(const std::string&) override {}
            void Progress(const std::string&) override {}
            bool Confirm(const std::string&) override { return true; }
        } host;
        TSicl sicl(sim.Address().toStdString(), 2000);
        std::int32_t id = 0;
        sicl.OpenDevice(17, id);
        std::atomic<bool> stop{false};
        acquisition::Run run(host, stop, hp4294::Device{&sicl, id});
        const acquisition::Display display{1, true, false, 0.04, 110000, 0.04, 110000};
        QElapsedTimer t;
        t.start();
        acquisition::Execute(
            run, [&](acquisition::Run& r) { acquisition::NewSpectrum(r, 0.04, 110000, display); });
        engineMs = t.elapsed();
        sicl.CloseDevice(id);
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
    std::printf("sweep time %d ms: \"Read New Spectrum\" took %lld ms (the engine alone %lld ms, the window "
                "adds %.2f %%), %d timer ticks, lateness worst %lld ms, mean %.1f ms, points %d\n",
                sweepMs, static_cast<long long>(took), static_cast<long long>(engineMs),
                engineMs ? 100.0 * static_cast<double>(took - engineMs) / static_cast<double>(engineMs) : 0.0,
                ticks, static_cast<long long>(worst), ticks ? static_cast<double>(sum) / ticks : 0.0,
                f.Count(3));
    return 0;
}

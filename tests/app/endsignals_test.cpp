// The signals that end the program: caught and delivered on the event loop,
// and the real program ending on SIGTERM or SIGHUP with its backups written.
#include "base/endsignals.h"
#include "base/textfile.h"
#include "chart/chartdesign.h"
#include "chart/fastgraph.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <numbers>

namespace {

TEST(EndSignals, DeliveredOnTheEventLoopOnceListening) {
    EndSignals end({SIGTERM, SIGHUP});
    QList<int> received;
    QObject::connect(&end, &EndSignals::received, [&](int s) { received << s; });
    ASSERT_EQ(std::raise(SIGHUP), 0); // the process goes on: the signal is caught
    ASSERT_EQ(std::raise(SIGTERM), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty()); // they wait for Listen()
    end.Listen();
    const QDeadlineTimer deadline(5000);
    while (received.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(received, (QList<int>{SIGHUP, SIGTERM}));
}

// A diagram of four points, which the program opens at start when it is
// named on the command line.
void WriteDiagram(const QString& file) {
    TFastGraph chart;
    ApplyMeasurementChartDesign(chart);
    const double oneNanofaradAt1kHz = 1 / (2 * std::numbers::pi * 1000 * 1e-9);
    for (const double x : {0.5, 1.0, 50.0, 123.4567}) {
        chart.AddPoint(1, x, x == 1.0 ? oneNanofaradAt1kHz : 1000);
        chart.AddPoint(2, x, x == 1.0 ? -89.9 : -80);
    }
    chart.XAxis.Min = 0.5;
    chart.XAxis.Max = 123.4567;
    chart.SaveToFile(file);
}

TEST(EndSignals, TheProgramEndsWithItsBackups) {
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        QTemporaryDir appDir;
        const QString diagram = appDir.filePath("opened.dia");
        WriteDiagram(diagram);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUARVEX_NO_SPLASH", "1");
        env.insert("QUARVEX_APPDIR", appDir.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUARVEX_PATH), {diagram});
        ASSERT_TRUE(program.waitForStarted(10000));
        // the working folders exist once the window is being set up; the
        // signal waits until it is up
        const QDeadlineTimer deadline(30000);
        while (!QDir(appDir.filePath("data")).exists() && !deadline.hasExpired())
            QThread::msleep(20);
        ASSERT_TRUE(QDir(appDir.filePath("data")).exists());
        ::kill(static_cast<pid_t>(program.processId()), signalNumber);
        ASSERT_TRUE(program.waitForFinished(30000)) << "still running after signal " << signalNumber;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << signalNumber;
        EXPECT_EQ(program.exitCode(), 0) << signalNumber;
        const QStringList backups = QDir(appDir.filePath("backup")).entryList({"*_dia.txt"});
        ASSERT_EQ(backups.size(), 1) << signalNumber;
        EXPECT_EQ(ReadTextLines(appDir.filePath("backup/" + backups[0])).size(), 20 + 4) << signalNumber;
    }
}

} // namespace

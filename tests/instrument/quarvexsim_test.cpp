// quarvex-sim as a program: its help, and a session with it over a port it
// chose itself.
#include "instrument/siclobject.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(QuarvexSim, HelpExplainsPresetsAndFaults) {
    QProcess p;
    p.start(QUARVEX_SIM_PATH, {"--help"});
    // This also fails if the program could not be started, so the exit code below belongs to a
    // real run.
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"soft-pzt-disc", "hard-pzt-disc", "thickness-plate", "--fault-opc-delay",
                             "--fault-opc-missing", "--fault-short-trace", "--fault-garble", "--fault-drop",
                             "--sweep-time", "--adapter-port", "--vxi11-port"})
        EXPECT_TRUE(help.contains(word)) << word;
}

TEST(QuarvexSim, RefusesUnknownOptions) {
    QProcess p;
    p.start(QUARVEX_SIM_PATH, {"--preset", "quartz"});
    ASSERT_TRUE(p.waitForFinished(5000));
    // An unknown preset must end the program with code 2 instead of leaving it serving.
    EXPECT_EQ(p.exitCode(), 2);
}

TEST(QuarvexSim, AnswersOnTheAnnouncedPort) {
    QProcess p;
    // Port 0 lets the program pick a free port, and the other two listeners are off, so the test
    // needs no fixed port.
    p.start(QUARVEX_SIM_PATH, {"--port", "0", "--adapter-port", "off", "--vxi11-port", "off", "--sweep-time",
                               "0", "--preset", "hard-pzt-disc"});
    ASSERT_TRUE(p.waitForStarted(5000));
    QString out;
    // The line feed is part of the pattern, so an address that has only partly arrived is not
    // taken as complete.
    const QRegularExpression raw("raw socket (\\S+)\\n");
    QRegularExpressionMatch m;
    // Output may come in pieces, so each pass searches all the text so far, for about five seconds
    // at most.
    for (int i = 0; i < 50 && !(m = raw.match(out)).hasMatch(); ++i) {
        p.waitForReadyRead(100);
        out += QString::fromUtf8(p.readAllStandardOutput());
    }
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    EXPECT_TRUE(out.contains("sample hard-pzt-disc")) << out.toStdString();

    TSicl s(m.captured(1).toStdString(), 2000);
    std::int32_t id = 0;
    s.OpenDevice(17, id);
    ASSERT_NE(id, 0);
    std::string reply;
    s.WriteText(id, "*IDN?");
    // The first 27 characters end at the second comma; the rest of the identification is not
    // compared.
    EXPECT_EQ(s.ReadText(id, reply).substr(0, 27), "Agilent Technologies,4294A,");
    s.CloseDevice(id);
    p.terminate();
    EXPECT_TRUE(p.waitForFinished(5000));
    // Code 0 means the program handles the request to terminate and ends normally.
    EXPECT_EQ(p.exitCode(), 0);
}

} // namespace

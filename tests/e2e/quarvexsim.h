/*
 * Ties one simulator process to the object's lifetime: the constructor blocks until the simulator
 * has printed its address or the wait runs out, and the destructor ends it. Callers must check
 * Address() for empty before connecting.
 */
#pragma once
// quarvex-sim started as a program of its own, listening on a free loopback
// port for raw socket connections.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

class QuarvexSim {
  public:
    explicit QuarvexSim(int sweepTimeMs = 0, const QStringList& more = {}) {
        process_.start(QUARVEX_SIM_PATH, QStringList{"--port", "0", "--adapter-port", "off", "--vxi11-port",
                                                     "off", "--sweep-time", QString::number(sweepTimeMs),
                                                     "--preset", "soft-pzt-disc"} +
                                             more);
        if (!process_.waitForStarted(5000)) return;
        // The trailing newline keeps a port number cut off between two reads from matching as a
        // complete address.
        const QRegularExpression raw("raw socket (\\S+)\\n");
        QString out;
        // At most 50 waits of 100 ms, about 5 s; output accumulates because the line may arrive in
        // pieces.
        for (int i = 0; i < 50 && address_.isEmpty(); ++i) {
            process_.waitForReadyRead(100);
            out += QString::fromUtf8(process_.readAllStandardOutput());
            if (const auto m = raw.match(out); m.hasMatch()) address_ = m.captured(1);
        }
    }
    ~QuarvexSim() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    QuarvexSim(const QuarvexSim&) = delete;
    QuarvexSim& operator=(const QuarvexSim&) = delete;
    // "127.0.0.1:<port>", empty when it did not start
    QString Address() const { return address_; }

  private:
    QProcess process_;
    QString address_;
};

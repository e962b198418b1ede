// The analyzer traffic of a whole measurement over TCP against quarvex-sim,
// compared byte for byte with the record in fixtures/measurement_traffic.txt:
// connect with compensation, "Read New Spectrum", the span 150 .. 250 kHz in
// the range fields, "Read More Points". Every command line written is kept as
// it went out; the replies, whose division into reads varies, as their byte
// count and FNV-1a hash.
//
// To record it anew (only when the traffic is meant to change):
//   QUARVEX_RECORD_TRAFFIC=1 build/default/tests/e2e/e2e_transcript_golden_test
#include "tests/e2e/quarvexsim.h"
#include "tests/instrument/measuringform.h"

#include <QFile>
#include <cstdint>
#include <gtest/gtest.h>
#include <iostream>

namespace {

QString FixturePath() {
    return qEnvironmentVariable("QUARVEX_TEST_SOURCE_DIR") + "/tests/e2e/fixtures/measurement_traffic.txt";
}

std::string Escaped(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// One line per command written; one summary line of everything read.
std::string TrafficRecord() {
    std::string record;
    std::string received;
    for (const sicl::TranscriptEntry& e : sicl::Transcript::Global().Entries()) {
        if (e.Kind == '>') record += "> " + Escaped(e.Data) + "\n";
        if (e.Kind == '<') received += e.Data;
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : received) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    record += "< " + std::to_string(received.size()) + " bytes, fnv1a " + std::to_string(hash) + "\n";
    return record;
}

TEST(Traffic, MeasurementIsByteIdenticalToTheRecord) {
    QuarvexSim sim;
    ASSERT_FALSE(sim.Address().isEmpty());
    sicl::Transcript::Global().Clear();
    sicl::Transcript::Global().SetCapacity(100000);
    MeasuringForm f;
    f.form->show();
    f.Connect(sim.Address());
    f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet3);
    f.ui->Button6->click();
    f.ui->Edit1->setText("150");
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText("250");
    PressEnter(f.ui->Edit2);
    f.ui->Button7->click();
    ASSERT_EQ(f.Count(3), 803 + 401);
    std::string record = TrafficRecord();
    sicl::Transcript::Global().SetCapacity(sicl::Transcript::kDefaultCapacity);

    if (qEnvironmentVariableIsSet("QUARVEX_RECORD_TRAFFIC")) {
        QFile out(FixturePath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(record));
        GTEST_SKIP() << "recorded " << FixturePath().toStdString();
    }
    QFile in(FixturePath());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << FixturePath().toStdString();
    EXPECT_EQ(record, in.readAll().toStdString());
}

} // namespace

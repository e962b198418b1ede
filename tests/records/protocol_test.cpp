// The protocol's lines: column heading, data line and header block.
#include "records/protocol.h"

#include <gtest/gtest.h>

namespace {

// Only the sample name varies between the tests; the rest is fixed. The mode name carries two
// trailing blanks, which the heading keeps: "kt  " becomes "kt  [%]".
ProtocolFields Fields(const QString& sampleName) {
    ProtocolFields f;
    f.SampleName = sampleName;
    f.SpotKHz = "1.000";
    f.ModeName = "kt  ";
    f.FMin = "---";
    f.FMax = "227.075";
    f.Capacity = "1.300000";
    f.LossTangent = "1234";
    f.Permittivity = "---";
    f.KEff = "44.63";
    f.KMode = "51.09";
    f.QMech = "80";
    return f;
}

TEST(Protocol, HeadingPadsSampleToTheNamesLength) {
    const std::pair<QString, QString> cases[] = {
        {"sample01", "Sample  "}, // 8 characters like the name
        {"s1", "Sample  "},       // 8: the next multiple of 2 above 6
        {"", "Sample "},          // width 1: one blank
        {"longer sample name", "Sample            "},
    };
    for (const auto& [name, first] : cases)
        EXPECT_EQ(ColumnHeading(Fields(name)),
                  first +
                      "\tf(min)[kHz]\tf(max)[kHz]\tC(1.000kHz)[nF]\ttand\teps(rel)\tk(eff)[%]\tkt  [%]\t" +
                      QString::fromUtf8("Güte(M)"))
            << name.toStdString();
}

TEST(Protocol, DataLinePadsEachCaptionToItsColumn) {
    EXPECT_EQ(DataLine(Fields("s1")),
              "s1\t---        \t227.075    \t1.300000       \t1234    \t---     \t44.63    \t"
              "51.09  \t80     ");
    // The padding depends on the value's length, not only on the caption's: "1234" above is filled
    // up to 8 characters, while "150" gets a single blank and stays at 4. The tabs on both sides
    // in the check fix that width exactly.
    ProtocolFields three = Fields("s1");
    three.LossTangent = "150";
    EXPECT_TRUE(DataLine(three).contains("\t150 \t"));
}

TEST(Protocol, HeaderBlock) {
    // Date and time go in as finished text, so the result does not depend on the clock. The notes
    // contain a colon of their own, which must come through unchanged.
    EXPECT_EQ(
        HeaderLines("PZT", "s1", "batch: 7", "15.12.26", "21:04:05", "A. Smith"),
        (QStringList{" ", "Material         : PZT", "Sample Name      : s1", "Notes            : batch: 7",
                     "Measurement on 15.12.26 at 21:04:05 by A. Smith"}));
}

} // namespace

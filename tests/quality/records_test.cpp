// Records of the sample-type catalogue: eight lines each, read from and
// written as Windows-1252 text; damage stops the reading; adding, replacing
// and deleting with their questions.
#include "base/textfile.h"
#include "quality/catalogueedit.h"
#include "quality/sampletype.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::string_literals;

// Checks the catalogue's text form and its edits on lists in memory, without a window or a file.
// Records become bytes through Bytes and come back through ParseCatalogue, which hands over the
// records before any damage together with a text saying what the damage is. AddOrReplace and
// Remove take a list and a question callback and give a changed list or nothing. Asked plays the
// user there: it notes the records asked about and answers from a script.
const SampleType kPztA{"PZT-A",        "12.500000000", "1.250000000", "150.000000000",
                       "15.000000000", "60.000000000", "6.000000000", ""};

// Only the name and the nominal capacity vary, so records that share a name can still be told
// apart by the second argument.
SampleType Named(const QString& name, const QString& capNominal = "1") {
    return SampleType{name, capNominal, "0", "0", "0", "0", "0", ""};
}

// Every line gets its CR LF, the empty eighth one too, so a record with nothing in that line ends
// in two CR LF pairs.
QByteArray Bytes(const std::vector<SampleType>& records) {
    QByteArray bytes;
    for (const QString& line : CatalogueLines(records))
        bytes += ToWin1252(line) + "\r\n";
    return bytes;
}

TEST(CatalogueRecords, EightLinesOfAType) {
    EXPECT_EQ(Bytes({kPztA}), QByteArray("PZT-A\r\n12.500000000\r\n1.250000000\r\n150.000000000\r\n"
                                         "15.000000000\r\n60.000000000\r\n6.000000000\r\n\r\n"));
    const CatalogueText text = ParseCatalogue(Bytes({kPztA, Named("B")}));
    EXPECT_TRUE(text.Whole());
    EXPECT_EQ(text.Records, (std::vector<SampleType>{kPztA, Named("B")}));
}

TEST(CatalogueRecords, EmptyFileIsAnEmptyCatalogue) {
    const CatalogueText text = ParseCatalogue(QByteArray());
    EXPECT_TRUE(text.Whole());
    EXPECT_TRUE(text.Records.empty());
}

TEST(CatalogueRecords, LineEndsAndCodePage) {
    // CR, LF and CR LF; the last line may lack its end; bytes are Windows-1252
    const QByteArray bytes("Ger\xE4t \x80\r1\n2\r\n3\r4\n5\r\n6\rhull.txt");
    // The nine bytes or so of mixed line ends above still make exactly eight lines: a lone CR, a
    // lone LF and a CR LF pair each end one line, and "hull.txt" counts without an end.
    const CatalogueText text = ParseCatalogue(bytes);
    ASSERT_TRUE(text.Whole()) << text.Damage.toStdString();
    ASSERT_EQ(text.Records.size(), 1u);
    EXPECT_EQ(text.Records[0],
              (SampleType{QString::fromUtf8("Gerät €"), "1", "2", "3", "4", "5", "6", "hull.txt"}));
    EXPECT_EQ(Bytes(text.Records), QByteArray("Ger\xE4t \x80\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\nhull.txt\r\n"));
}

TEST(CatalogueRecords, DamageStopsTheReadingAfterTheWholeRecords) {
    const QByteArray two = Bytes({kPztA, Named("B")});
    struct Case {
        const char* what;
        QByteArray bytes;
        std::size_t records;
        const char* damage;
    };
    const Case cases[] = {
        {"last record without its empty eighth line", two.left(two.size() - 2), 1,
         "the last record ends after 7 of its 8 lines"},
        {"one line only", "PZT-A\r\n", 0, "the last record ends after 1 of its 8 lines"},
        {"an empty line too many", two + "\r\n", 2, "the last record ends after 1 of its 8 lines"},
        {"a NUL byte", QByteArray::fromStdString("A\r\n1\r\n2\0x\r\n3\r\n4\r\n5\r\n6\r\n\r\n"s), 0,
         "line 3 holds a control character"},
        {"binary junk in the second record", Bytes({kPztA}) + QByteArray("\x1b\x7f\xff\x01junk\n", 9), 1,
         "line 9 holds a control character"},
        {"an enormous line", Bytes({kPztA}) + QByteArray(kMaxLineLength + 1, 'x') + "\r\n", 1,
         "line 9 is longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        const CatalogueText text = ParseCatalogue(c.bytes);
        EXPECT_EQ(text.Damage.toStdString(), c.damage) << c.what;
        EXPECT_EQ(text.Records.size(), c.records) << c.what;
    }
}

TEST(CatalogueRecords, LongestLineAndTabsAreNoDamage) {
    // Exactly the longest length allowed; one character more is the damage case of the test above.
    // The tab shows that not every control character counts as damage.
    const SampleType longest{QString(kMaxLineLength, u'n'), "1\t2", "", "", "", "", "", ""};
    const CatalogueText text = ParseCatalogue(Bytes({longest}));
    EXPECT_TRUE(text.Whole()) << text.Damage.toStdString();
    EXPECT_EQ(text.Records, std::vector<SampleType>{longest});
}

// What may be stored has to match what can be read back. A line break inside a field would make
// two lines of it and shift all later fields, and the length limit is the reader's own.
TEST(CatalogueRecords, StorableLines) {
    const struct {
        QString text;
        bool storable;
    } cases[] = {
        {"PZT-A", true},
        {"", true},
        {" a\tb ", true},
        {QString::fromUtf8("Gerät €"), true},
        {QString(kMaxLineLength, u'x'), true},
        {QString(kMaxLineLength + 1, u'x'), false},
        {"a\nb", false},
        {"a\rb", false},
        {QString("a") + QChar(0) + "b", false},
        {QString::fromUtf8("\xCE\xA9"), false}, // Omega: not in Windows-1252, it would be stored as "?"
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsStorableLine(c.text), c.storable) << c.text.toStdString();
}

// ---- changes ----

struct Asked {
    std::vector<SampleType> records;
    std::vector<bool> answers; // consumed in order; missing answers say yes
    // The callback keeps a pointer to this object, so the object must outlive it. With the answers
    // {true, false} the first question gets yes and the second no; a third would get yes again,
    // because the list is used up by then.
    ConfirmRecord Confirm() {
        return [this](const SampleType& r) {
            records.push_back(r);
            const bool yes = answers.empty() || answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return yes;
        };
    }
};

TEST(CatalogueChanges, AddingAppendsWithoutAsking) {
    Asked asked;
    const auto change = AddOrReplace({Named("A"), Named("B")}, kPztA, asked.Confirm());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Records, (std::vector<SampleType>{Named("A"), Named("B"), kPztA}));
    // Matches counts the records that bore the name before the change, so 0 means the record was
    // appended.
    EXPECT_EQ(change->Matches, 0);
    EXPECT_TRUE(asked.records.empty());
}

TEST(CatalogueChanges, ReplacingKeepsThePositionAndAsksForEachRecord) {
    Asked asked;
    const SampleType newB = Named("B", "2");
    // The two records named "B" differ in their nominal, 0 and 1, so the order of the questions
    // can be checked. Both turn into newB: the result holds it twice, and duplicates are not
    // merged.
    const auto change = AddOrReplace({Named("B", "0"), Named("A"), Named("B", "1")}, newB, asked.Confirm());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Records, (std::vector<SampleType>{newB, Named("A"), newB}));
    EXPECT_EQ(change->Matches, 2);
    EXPECT_EQ(asked.records, (std::vector<SampleType>{Named("B", "0"), Named("B", "1")}));

    // no at the second question: nothing at all
    Asked abort{{}, {true, false}};
    EXPECT_FALSE(AddOrReplace({Named("B", "0"), Named("A"), Named("B", "1")}, newB, abort.Confirm()));
    EXPECT_EQ(abort.records.size(), 2u);
}

TEST(CatalogueChanges, NamesAreComparedExactly) {
    Asked asked;
    // The three names differ from "PZT-A" in case, by a blank behind and by a blank in front. None
    // of them matches, so the new record becomes the fourth and no question is asked.
    const std::vector<SampleType> records{Named("pzt-a"), Named("PZT-A "), Named(" PZT-A")};
    const auto change = AddOrReplace(records, kPztA, asked.Confirm());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Records.size(), 4u);
    EXPECT_TRUE(asked.records.empty());
    EXPECT_EQ(FindLast(records, "PZT-A"), nullptr);
}

TEST(CatalogueChanges, DeletingRemovesEveryRecordOfTheName) {
    Asked asked;
    const auto change = Remove({Named("A", "1"), Named("B"), Named("A", "2")}, "A", asked.Confirm());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Records, std::vector<SampleType>{Named("B")});
    EXPECT_EQ(change->Matches, 2);
    EXPECT_EQ(asked.records.size(), 2u);

    Asked abort{{}, {false}};
    EXPECT_FALSE(Remove({Named("A", "1"), Named("B"), Named("A", "2")}, "A", abort.Confirm()));
    // The first no ends the asking: the second record named "A" is not asked about any more.
    EXPECT_EQ(abort.records.size(), 1u);

    // a name without a record: the same catalogue, nothing asked
    Asked none;
    const auto same = Remove({Named("B")}, "A", none.Confirm());
    // A name that is not found still gives a result, with Matches 0. A refusal gives none, so
    // callers can tell the two apart.
    ASSERT_TRUE(same);
    EXPECT_EQ(same->Records, std::vector<SampleType>{Named("B")});
    EXPECT_EQ(same->Matches, 0);
    EXPECT_TRUE(none.records.empty());
}

TEST(CatalogueChanges, TheLastRecordOfANameWins) {
    const std::vector<SampleType> records{Named("A", "1"), Named("B"), Named("A", "2")};
    // Two records bear the name "A", with nominals 1 and 2; the 2 expected below belongs to the
    // later one.
    const SampleType* found = FindLast(records, "A");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->CapNominal, "2");
    EXPECT_EQ(FindLast(records, "C"), nullptr);
}

} // namespace

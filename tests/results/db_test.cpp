// The results database against each back end: every field stored and read
// back, texts verbatim, the schema's version, searches, and the outbox.
#include "backends.h"
#include "sample_records.h"
#include "schema_v1.h"
#include "tests/support/ordinaryuser.h"

#include "results/resultsdb.h"
#include "results/resultsstore.h"
#include "results/resultstats.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <gmock/gmock.h>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

namespace {

// Fixture of every TEST_P here: googletest builds a new object for each test and each back end, so
// a test starts with a TestDatabase of its own. Tests that lay down the version 1 schema with
// plain CREATE statements depend on it holding no tables yet; a ResultsDb opened on it creates or
// migrates the schema.
class ResultsDbTest : public testing::TestWithParam<Backend> {
  protected:
    // GetParam() can be called in a member initializer because googletest sets the parameter
    // before it constructs the fixture.
    TestDatabase test{GetParam()};
};

// Runs each TEST_P of the fixture once per entry of TestBackends(), with BackendName supplying the
// suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, ResultsDbTest, testing::ValuesIn(TestBackends()), BackendName);

// Makes a missing server a failure instead of a silent gap where the variable is exactly "1"; with
// any other value, or none, the test is skipped.
TEST(ResultsBackends, PostgreSqlRunsWhereRequired) {
    if (qEnvironmentVariable("QUARVEX_TEST_PG_REQUIRED") != "1")
        GTEST_SKIP() << "no private cluster asked for";
    ASSERT_FALSE(TestPgUrl().isEmpty()) << "QUARVEX_TEST_PG_URL must name the private cluster";
    // The temporary is built and destroyed within the statement, so this only shows that a test
    // database can be set up on the cluster.
    EXPECT_NO_THROW(TestDatabase(Backend::PostgreSQL));
}

// Stores one record with its fields filled and one with them missing, then reads both through
// Find, which returns the whole record, and through Query, which returns a page of them.
TEST_P(ResultsDbTest, EveryFieldAndEveryMissingValueComesBack) {
    ResultsDb db(test.Location());
    for (const ResultRecord& r : {FullRecord(), EmptyRecord()}) {
        ASSERT_TRUE(db.Insert(r));
        const auto back = db.Find(r.Id);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, r);
    }
    // a search leaves the spectra out, nothing else
    const std::vector<ResultRecord> page = db.Query({}, 10);
    // Query answers newest first, so the checks below rely on FullRecord having a later time than
    // EmptyRecord: page[0] is the full one.
    ASSERT_EQ(page.size(), 2u);
    // Each call of FullRecord gives a record with another id, so this one stands in for single
    // field values only and cannot be compared as a whole with page[0].
    ResultRecord full = FullRecord();
    EXPECT_TRUE(page[0].Spectrum.isEmpty());
    EXPECT_EQ(page[0].KEffPercent, full.KEffPercent);
    EXPECT_FALSE(page[1].KEffPercent); // NULL, not 0
    EXPECT_FALSE(page[1].VerdictK);
}

// Writes the same awkward text into nine text fields at once, so a back end that escapes or
// converts any one of them differently fails the comparison of the whole record. The line break is
// accepted because ResultsDb is used directly; ResultsStore::Add refuses such a text.
TEST_P(ResultsDbTest, TextsAreStoredVerbatim) {
    const QStringList texts{
        "it's \"quoted\"",     "a;b;c",           "x'); DROP TABLE records; --", "Błażej Ørsted 圧電 ∆f µm",
        "back\\slash %_ wild", "tab\tand\r\nline"};
    ResultsDb db(test.Location());
    for (const QString& t : texts) {
        ResultRecord r = EmptyRecord();
        for (QString* field : {&r.Station, &r.Operator, &r.Material, &r.Sample, &r.Notes, &r.Type, &r.Mode,
                               &r.Shape, &r.Source})
            *field = t;
        ASSERT_TRUE(db.Insert(r)) << t.toStdString();
        EXPECT_EQ(db.Find(r.Id), r) << t.toStdString();
        // and every text filter finds it by exactly that text
        ResultsFilter f{.Type = t, .Operator = t, .Station = t, .SampleText = t};
        // A count of exactly 1 needs the filters to match this text and none stored before it. No
        // text of the list contains another, which matters because SampleText also matches parts
        // of a sample.
        EXPECT_EQ(db.Count(f), 1) << t.toStdString();
    }
    EXPECT_EQ(db.Count({}), texts.size());
}

// Opens a database marked version 99 and expects a ResultsError before anything is written. For
// SQLite the file is compared byte for byte; a server has no single file to compare, so there the
// record count at the end has to do.
TEST_P(ResultsDbTest, ANewerSchemaIsRefusedAndLeftUnchanged) {
    {
        // The inner scope closes this connection before the version is changed and the file read.
        ResultsDb db(test.Location());
        ASSERT_TRUE(db.Insert(FullRecord()));
    }
    test.Sql("UPDATE schema_version SET version = 99");
    QByteArray before;
    if (test.Kind() == Backend::SQLite) {
        QFile f(test.Location().Path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    try {
        ResultsDb db(test.Location());
        // Reached only if the constructor did not throw. FAIL records the failure and returns from
        // the test, and the catch below is for ResultsError alone.
        FAIL() << "a newer schema was opened";
    } catch (const ResultsError& e) {
        EXPECT_THAT(e.what(),
                    testing::HasSubstr(QString("schema version 99, newer than this program knows (%1)")
                                           .arg(ResultsDb::kSchemaVersion)
                                           .toStdString()));
        EXPECT_THAT(e.what(), testing::HasSubstr("left unchanged"));
    }
    if (test.Kind() == Backend::SQLite) {
        QFile f(test.Location().Path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    // Opening is refused only for versions beyond kSchemaVersion, so putting that number back is
    // enough to open the database again, with its one record still there.
    test.Sql(QString("UPDATE schema_version SET version = %1").arg(ResultsDb::kSchemaVersion));
    ResultsDb db(test.Location());
    EXPECT_EQ(db.Count({}), 1);
}

// Version 1 keeps the spectrum in the row of the record itself. The test fills such a database
// through plain SQL, opens it so that it is migrated, and expects every record of both tables to
// come back equal, spectrum included.
TEST_P(ResultsDbTest, AVersionOneDatabaseKeepsEveryRecordAndSpectrum) {
    for (const QString& sql : SchemaV1(GetParam() == Backend::PostgreSQL))
        test.Sql(sql);
    ResultRecord large = FullRecord();
    // Its own hash, because FullRecord gives the same hash on each call and the two records would
    // otherwise count as the same file.
    large.SourceHash = ContentHash("large");
    large.Spectrum.resize(200000);
    // The bytes run through 0 to 250 in a mixed order and repeat every 251: they begin 0, 138, 25.
    // Zero bytes and bytes above 127 both occur, so a spectrum handled as text would come back cut
    // or changed. The largest product, 199999 * 7919, still fits an int.
    for (int i = 0; i < large.Spectrum.size(); ++i)
        large.Spectrum[i] = static_cast<char>(i * 7919 % 251);
    const std::vector<ResultRecord> records{FullRecord(), EmptyRecord(), large};
    const ResultRecord waiting = FullRecord();
    for (const ResultRecord& r : records)
        test.Sql(SchemaV1Insert("records"), SchemaV1InsertValues(r));
    // The waiting record has the source hash of the first one in `records`; that is no conflict,
    // since the outbox is a separate table.
    test.Sql(SchemaV1Insert("outbox"), SchemaV1InsertValues(waiting));

    ResultsDb db(test.Location());
    // The expected version depends on the back end, because not every schema step applies to a
    // server.
    EXPECT_EQ(test.Value("SELECT MAX(version) FROM schema_version").toInt(),
              ResultsDb::TargetSchemaVersion(test.Kind() == Backend::PostgreSQL));
    for (const ResultRecord& r : records)
        EXPECT_EQ(db.Find(r.Id), r) << r.Id.toStdString();
    EXPECT_EQ(db.Find(waiting.Id, RecordTable::Outbox), waiting);
    EXPECT_EQ(db.Count({}), 3);
    // once only, by id and by file, as before
    ResultRecord again = large;
    // Here `again` has both the id and the hash of `large`. With the new id two lines down only
    // the hash is left to refuse it, so the two rules are checked apart.
    EXPECT_FALSE(db.Insert(again));
    again.Id = NewRecordId();
    EXPECT_FALSE(db.Insert(again));
    // a record removed takes its spectrum along; a new one brings its own
    ASSERT_TRUE(db.Remove(large.Id));
    EXPECT_FALSE(db.Find(large.Id));
    ASSERT_TRUE(db.Insert(again));
    EXPECT_EQ(db.Find(again.Id), again);
}

// A new database and one of version 1 migrated have the same tables,
// columns and indexes: every step is fixed text, the first one too.
TEST_P(ResultsDbTest, ANewSchemaEqualsAMigratedOne) {
    const bool postgres = test.Kind() == Backend::PostgreSQL;
    // Reduces a database's schema to three strings that can be compared: its columns with their
    // types, its index definitions and its version. The catalogue queries are sorted by name, so
    // the order in which tables or indexes were made does not count.
    const auto schema = [&](TestDatabase& db) {
        const QString columns =
            postgres ? "SELECT string_agg(table_name || '.' || column_name || ' ' || data_type, ', ' "
                       "ORDER BY table_name, ordinal_position) FROM information_schema.columns "
                       "WHERE table_schema = current_schema()"
                     : "SELECT group_concat(t.name || '.' || c.name || ' ' || c.type, ', ') FROM "
                       "(SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name) t, "
                       "pragma_table_info(t.name) c";
        // For SQLite the triggers are listed as well, as they are part of the sample text index
        // there. Indexes SQLite makes by itself have no SQL text and are left out by the NULL
        // test.
        const QString indexes = postgres
                                    ? "SELECT string_agg(indexdef, '; ' ORDER BY indexname) FROM pg_indexes "
                                      "WHERE schemaname = current_schema()"
                                    : "SELECT group_concat(sql, '; ') FROM (SELECT sql FROM sqlite_master "
                                      "WHERE type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY name)";
        return QStringList{db.Value(columns).toString(), db.Value(indexes).toString(),
                           db.Value("SELECT MAX(version) FROM schema_version").toString()};
    };
    // Two databases take different ways to the same schema: opening `fresh` creates it from
    // nothing, while `test` first gets the version 1 tables and is then migrated by being opened.
    TestDatabase fresh(GetParam());
    { ResultsDb made(fresh.Location()); }
    for (const QString& sql : SchemaV1(postgres))
        test.Sql(sql);
    { ResultsDb migrated(test.Location()); }
    const QStringList a = schema(fresh), b = schema(test);
    // An aggregate over no rows is NULL and reads as an empty string, so without this check two
    // failed or empty schemas would pass as equal.
    ASSERT_FALSE(a[0].isEmpty());
    EXPECT_TRUE(a[0].contains("records.fit_fp_khz")) << a[0].toStdString();
    EXPECT_EQ(a, b);
}

// The migration has to be one transaction: when a late step fails, the earlier ones, which move
// the spectra out of their column, must be undone as well.
TEST_P(ResultsDbTest, AMigrationThatFailsLeavesTheDatabaseAsItWas) {
    for (const QString& sql : SchemaV1(GetParam() == Backend::PostgreSQL))
        test.Sql(sql);
    const ResultRecord r = FullRecord();
    test.Sql(SchemaV1Insert("records"), SchemaV1InsertValues(r));
    test.Sql("CREATE TABLE outbox_spectra (x INTEGER)"); // in the way of the migration's last steps
    EXPECT_THROW(ResultsDb{test.Location()}, ResultsError);
    // Version 1 alone would not prove the rollback, so the next line reads the spectrum from its
    // old column, which must still exist with its bytes in it.
    EXPECT_EQ(test.Value("SELECT MAX(version) FROM schema_version").toInt(), 1);
    EXPECT_EQ(test.Value("SELECT spectrum FROM records").toByteArray(), r.Spectrum);

    // With the obstacle gone the same migration must run from the start, which it can only do if
    // the failed attempt left no tables or columns behind.
    test.Sql("DROP TABLE outbox_spectra");
    ResultsDb db(test.Location());
    EXPECT_EQ(db.Find(r.Id), r);
}

// Insert answers false, without throwing, when the id or the source hash is already stored, and it
// leaves the stored record as it is. That makes repeated deliveries and repeated imports harmless.
TEST_P(ResultsDbTest, ASecondRecordOfTheSameIdOrFileIsNotStored) {
    ResultsDb db(test.Location());
    ResultRecord r = FullRecord();
    ASSERT_TRUE(db.Insert(r));
    EXPECT_FALSE(db.Insert(r)); // a delivery repeated
    ResultRecord sameFile = r;
    sameFile.Id = NewRecordId();
    sameFile.Sample = "other";
    EXPECT_FALSE(db.Insert(sameFile));     // an import repeated
    ResultRecord measured = EmptyRecord(); // no source hash: no conflict among measured records
    ResultRecord measured2 = EmptyRecord();
    EXPECT_TRUE(db.Insert(measured));
    EXPECT_TRUE(db.Insert(measured2));
    EXPECT_EQ(db.Count({}), 3);
    // The refused copy had the sample "other"; the first record's sample shows that nothing was
    // overwritten.
    EXPECT_EQ(db.Find(r.Id)->Sample, r.Sample);
    EXPECT_TRUE(db.Remove(measured.Id));
    // Remove tells whether there was a record to take away, so the second call for the same id
    // answers false.
    EXPECT_FALSE(db.Remove(measured.Id));
    EXPECT_EQ(db.Count({}), 2);
}

// InsertAll returns one flag per pointer, in the order of the batch, and compares each record both
// with what is stored and with what comes before it in the batch.
TEST_P(ResultsDbTest, InsertAllTellsForEachRecordWhetherItWasStored) {
    ResultsDb db(test.Location());
    const ResultRecord there = EmptyRecord();
    ASSERT_TRUE(db.Insert(there));
    const ResultRecord first = FullRecord();
    ResultRecord sameFile = FullRecord(); // another id, the same source hash
    sameFile.Sample = "copy";
    ResultRecord other = FullRecord();
    other.SourceHash = ContentHash("other");
    other.Spectrum = QByteArray(70000, '\x5a');
    // Traced in order: `first` is new; `there` has an id already stored; `sameFile` has the hash
    // that `first` has just brought; `other` has its own id and hash; the second `first` repeats
    // an id of this batch. Two are added to the one stored before, which gives the count of 3.
    const std::vector<const ResultRecord*> batch{&first, &there, &sameFile, &other, &first};
    EXPECT_EQ(db.InsertAll(batch), (std::vector<bool>{true, false, false, true, false}));
    // An empty batch is allowed: the answer is an empty vector and the count stays as it was.
    EXPECT_EQ(db.InsertAll({}), std::vector<bool>{});
    EXPECT_EQ(db.Count({}), 3);
    EXPECT_EQ(db.Find(first.Id), first);
    EXPECT_EQ(db.Find(other.Id), other);
}

// A record of a batch case: its id and source hash by label ("" = no hash),
// and its spectrum.
struct BatchRecord {
    const char* Id;
    const char* Hash;
    // Read up to its terminating zero, so "" gives an empty spectrum.
    const char* Spectrum;
};

// Builds a full record from the labels. The prefix goes into the id, the hash and the sample
// alike, so the same label in two cases names two different records, while within one case equal
// labels still clash.
ResultRecord MakeBatchRecord(const QString& prefix, const BatchRecord& b) {
    ResultRecord r = FullRecord();
    r.Id = prefix + b.Id;
    // Tests the first character: an empty label leaves the source hash empty, which means a record
    // that came from no file.
    r.SourceHash = *b.Hash ? ContentHash((prefix + b.Hash).toUtf8()) : QString();
    r.Sample = prefix + b.Id + "/" + b.Hash + "/" + b.Spectrum; // tells the copies apart
    r.Spectrum = QByteArray(b.Spectrum);
    return r;
}

// The rule checked is that a batch has the outcome of single inserts in the same order. A record
// clashes only with records that were stored, so one that is refused reserves neither its id nor
// its hash for the rest of the batch.
TEST_P(ResultsDbTest, InsertAllStoresEachRecordAsInsertsInOrderWould) {
    struct Case {
        const char* Name;
        std::vector<BatchRecord> There; // stored before
        std::vector<BatchRecord> Batch;
        std::vector<bool> Stored;
    };
    // Take "a refused id comes again with a new file": x already holds the file ha, so (a, ha) is
    // refused; id a is therefore still free and (a, hb) is stored, giving false, true. Code that
    // merely dropped repeated ids from the batch would refuse both.
    const std::vector<Case> cases{
        {"one new record without spectrum", {}, {{"a", "ha", ""}}, {true}},
        {"the same id twice", {}, {{"a", "ha", "s1"}, {"a", "hb", "s2"}}, {true, false}},
        {"the same file under another id", {}, {{"a", "ha", "s1"}, {"b", "ha", "s2"}}, {true, false}},
        {"id and file both there",
         {{"a", "ha", "s0"}},
         {{"a", "hb", "s1"}, {"b", "ha", "s2"}},
         {false, false}},
        // the first is refused for its file, so its id is free for the next
        {"a refused id comes again with a new file",
         {{"x", "ha", ""}},
         {{"a", "ha", "s1"}, {"a", "hb", "s2"}},
         {false, true}},
        {"identical copies after a refused one",
         {{"x", "ha", ""}},
         {{"a", "ha", "s1"}, {"a", "ha", "s1"}, {"b", "hb", ""}},
         {false, false, true}},
        {"records without a file never clash by it",
         {{"x", "", ""}},
         {{"a", "", "s1"}, {"b", "", ""}, {"a", "", "s2"}},
         {true, true, false}},
        {"spectra present and absent",
         {},
         {{"a", "ha", ""}, {"b", "hb", "s1"}, {"c", "hc", ""}},
         {true, true, true}},
    };
    ResultsDb db(test.Location());
    // All cases share one database, so this total runs on from case to case. The first four add 1,
    // 1, 1 and 1: a single new record, one of two copies twice, and in the fourth only the record
    // stored beforehand.
    qint64 count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString prefix = QString(c.Name) + ":";
        for (const BatchRecord& b : c.There)
            ASSERT_TRUE(db.Insert(MakeBatchRecord(prefix, b)));
        std::vector<ResultRecord> batch;
        for (const BatchRecord& b : c.Batch)
            batch.push_back(MakeBatchRecord(prefix, b));
        // Pointers are taken only after `batch` is complete, because push_back may move the
        // records and leave earlier pointers dangling.
        std::vector<const ResultRecord*> pointers;
        for (const ResultRecord& r : batch)
            pointers.push_back(&r);
        EXPECT_EQ(db.InsertAll(pointers), c.Stored);
        count += static_cast<qint64>(c.There.size() + std::count(c.Stored.begin(), c.Stored.end(), true));
        EXPECT_EQ(db.Count({}), count);
        // Reads back each record of the batch. A stored one must be equal in full. A refused one
        // may be absent, or its id may belong to another record; then the sample, which spells out
        // id, hash and spectrum, must differ.
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const auto back = db.Find(batch[k].Id);
            if (c.Stored[k]) {
                EXPECT_EQ(back, batch[k]) << k;
            } else if (back) { // what is there under that id is another record
                EXPECT_NE(back->Sample, batch[k].Sample) << k;
            }
        }
    }
}

// A batch of more records, and more spectrum bytes, than one statement takes
// on either back end, with copies of records across the statements' bounds:
// the outcome is that of storing the records one after another.
TEST_P(ResultsDbTest, InsertAllOfALargeBatchMatchesInsertsOneByOne) {
    ResultsDb db(test.Location());
    // The number of values one record binds in an INSERT. It follows RecordFields(), so the batch
    // stays large enough when fields are added.
    const int columns =
        static_cast<int>(RecordFields().size()) + 5; // id, time, fields, verdict, source, hash
    // Forty records more than 65535 bound values have room for, so the batch cannot go into one
    // statement. With 60 columns, for example, 65535 / 60 = 1092 and n would be 1132.
    const int n = 65535 / columns + 40;
    std::vector<ResultRecord> there, batch;
    for (int i = 0; i < 4; ++i) {
        ResultRecord r = EmptyRecord();
        // The batch gives record i the hash of the number i, so these four occupy the files of
        // batch records 0, 101, 202 and 303, which are then refused although their ids are new.
        r.SourceHash = ContentHash(QByteArray::number(i * 101)); // the hash of batch record i * 101
        there.push_back(r);
    }
    // Every second record carries a spectrum of this size, so together they come to about one and
    // a half times what one statement takes, and more for the added 1000 bytes each.
    const qsizetype spectrumBytes = 3 * ResultsDb::kSpectrumBytesPerStatement / n + 1000;
    // Each record starts out with an id, file and sample of its own; the lines at the end of the
    // loop then turn some into copies. They run in this order on purpose of the result: a later
    // line changes what an earlier one set, and each refers only to records already in the batch.
    for (int i = 0; i < n; ++i) {
        ResultRecord r = FullRecord();
        r.Id = QString("batch %1").arg(i);
        // Every tenth record has no source hash, so it can clash by its id only.
        r.SourceHash = i % 10 == 9 ? QString() : ContentHash(QByteArray::number(i));
        r.Sample = QString("sample %1").arg(i);
        if (i % 2 == 0) r.Spectrum = QByteArray(spectrumBytes, static_cast<char>('a' + i % 26));
        // One byte above the limit for a statement's spectra, so this record does not fit even by
        // itself and must still be stored.
        if (i == n / 2) r.Spectrum = QByteArray(ResultsDb::kSpectrumBytesPerStatement + 1, 'L'); // alone
        // Hits i = 50, 147, 244 and so on, which become copies of records 0, 97 and 194 in every
        // field, sample and spectrum included.
        if (i % 97 == 50) r = batch[i - 50];                            // a copy of an earlier one
        // From i = 700 on the id comes from 700 places back, e.g. record 742 takes that of record
        // 42. Such distances put the two copies into different statements, while the shorter ones
        // stay close together.
        if (i % 89 == 30) r.Id = batch[i >= 700 ? i - 700 : i - 30].Id; // an id used earlier
        if (i % 83 == 20) r.SourceHash = batch[i >= 700 ? i - 690 : i - 20].SourceHash; // a file read earlier
        // Hits i = 7, 218 and 429, which take the ids of there[3], there[2] and there[1].
        if (i % 211 == 7) r.Id = there[i % 4].Id;                                       // an id there already
        batch.push_back(r);
    }
    for (const ResultRecord& r : there)
        ASSERT_TRUE(db.Insert(r));
    // the records stored one after another: a new id and, where it has one, a new hash
    std::set<QString> ids, hashes;
    for (const ResultRecord& r : there)
        ids.insert(r.Id), hashes.insert(r.SourceHash);
    std::vector<bool> expected;
    std::vector<const ResultRecord*> pointers;
    int withSpectrum = 0;
    for (const ResultRecord& r : batch) {
        // An empty hash is never looked up or remembered, as records without a file do not clash
        // by it. The sets grow only for records that are stored, so a refused one leaves its id
        // and hash free.
        const bool stored = !ids.count(r.Id) && (r.SourceHash.isEmpty() || !hashes.count(r.SourceHash));
        if (stored) {
            ids.insert(r.Id);
            if (!r.SourceHash.isEmpty()) hashes.insert(r.SourceHash);
            // Counts stored records that have a spectrum, for the check further down that
            // record_spectra has a row for exactly these. Those in `there` add nothing, because a
            // record without a spectrum gets no row.
            withSpectrum += !r.Spectrum.isEmpty();
        }
        expected.push_back(stored);
        pointers.push_back(&r);
    }
    const auto refused = std::count(expected.begin(), expected.end(), false);
    // Guards the fixture itself: if a change to the numbers above left hardly any copies, the
    // comparison would pass without testing anything.
    ASSERT_GT(refused, 20); // the fixture has copies of every kind
    EXPECT_EQ(db.InsertAll(pointers), expected);
    EXPECT_EQ(db.Count({}), static_cast<qint64>(there.size() + expected.size() - refused));
    EXPECT_EQ(test.Value("SELECT COUNT(*) FROM record_spectra").toInt(), withSpectrum);
    for (std::size_t k = 0; k < batch.size(); ++k)
        if (expected[k]) {
            EXPECT_EQ(db.Find(batch[k].Id), batch[k]) << k;
        }
}

// Where one statement of a batch fails, nothing of the batch stays.
TEST_P(ResultsDbTest, InsertAllStoresNothingWhenASpectrumIsRefused) {
    // The record stored first has a spectrum, so both tables hold one row before the batch, and
    // both must hold exactly one after it has failed.
    ResultsDb db(test.Location());
    ASSERT_TRUE(db.Insert(FullRecord()));
    // Both triggers refuse just the spectrum whose single byte is 0x21, the character "!", and let
    // all others through. The back ends need different SQL for this: SQLite raises inside the
    // trigger, PostgreSQL needs a function.
    if (test.Kind() == Backend::SQLite) {
        test.Sql("CREATE TRIGGER refuse BEFORE INSERT ON record_spectra WHEN new.spectrum = X'21' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        test.Sql(
            "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.spectrum = '\\x21'::bytea THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$");
        test.Sql(
            "CREATE TRIGGER refuse BEFORE INSERT ON record_spectra FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    // The three are copies of one EmptyRecord, so each needs a new id or the second and third
    // would be refused as repeats.
    std::vector<ResultRecord> batch(3, EmptyRecord());
    for (int k = 0; k < 3; ++k) {
        batch[k].Id = NewRecordId();
        // The refused spectrum comes last, when the other two records have been dealt with, so
        // leaving nothing behind takes a real rollback.
        batch[k].Spectrum = k == 2 ? QByteArray("!") : QByteArray("fine");
    }
    EXPECT_THROW(db.InsertAll({&batch[0], &batch[1], &batch[2]}), ResultsError);
    EXPECT_EQ(db.Count({}), 1);
    EXPECT_EQ(test.Value("SELECT COUNT(*) FROM record_spectra").toInt(), 1);
    // and the connection goes on
    EXPECT_EQ(db.InsertAll({&batch[0], &batch[1]}), (std::vector<bool>{true, true}));
}

TEST_P(ResultsDbTest, SearchesFindTheirRecordsNewestFirstInPages) {
    struct Stored {
        const char* Name;
        const char* Type;
        qint64 Time;
        std::optional<RecordVerdict> Verdict;
        const char* Operator;
        const char* Station;
    };
    // The times are out of step with the order of insertion, so an answer in insertion order does
    // not pass for newest first.
    const std::vector<Stored> stored{
        {"A-1", "PZT-A", 100, RecordVerdict::OK, "ann", "s1"},
        {"A-2", "PZT-A", 200, RecordVerdict::Defect, "bob", "s1"},
        {"A-3", "PZT-A", 300, RecordVerdict::OK, "ann", "s2"},
        {"B-1", "PZT-B", 150, RecordVerdict::OK, "bob", "s2"},
        {"B-2", "PZT-B", 250, std::nullopt, "ann", "s1"},
    };
    ResultsDb db(test.Location());
    for (const Stored& s : stored) {
        ResultRecord r = EmptyRecord();
        r.Sample = s.Name;
        r.Type = s.Type;
        r.TimeMs = s.Time;
        r.VerdictK = s.Verdict;
        r.Operator = s.Operator;
        r.Station = s.Station;
        ASSERT_TRUE(db.Insert(r));
    }
    struct Case {
        ResultsFilter Filter;
        QStringList Found;
    };
    // SinceMs is included and UntilMs is not: 150 to 300 finds the record at 150 but not A-3 at
    // 300. Several filters must all hold, so type PZT-A from 150 on with verdict OK leaves A-3
    // only. "b-" finds nothing because the case of the sample text counts.
    const std::vector<Case> cases{
        {{}, {"A-3", "B-2", "A-2", "B-1", "A-1"}},
        {{.Type = "PZT-A"}, {"A-3", "A-2", "A-1"}},
        {{.SinceMs = 150, .UntilMs = 300}, {"B-2", "A-2", "B-1"}},
        {{.Type = "PZT-A", .SinceMs = 150, .Verdict = RecordVerdict::OK}, {"A-3"}},
        {{.Verdict = RecordVerdict::Defect}, {"A-2"}},
        {{.Operator = "ann"}, {"A-3", "B-2", "A-1"}},
        {{.Station = "s2"}, {"A-3", "B-1"}},
        {{.SampleText = "B-"}, {"B-2", "B-1"}},
        {{.SampleText = "b-"}, {}},
        {{.Type = "PZT-C"}, {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const ResultRecord& r : db.Query(c.Filter, 100))
            found << r.Sample;
        EXPECT_EQ(found, c.Found) << c.Found.join(",").toStdString();
        // Count must apply the same conditions as Query, or a page's total would disagree with its
        // records.
        EXPECT_EQ(db.Count(c.Filter), c.Found.size());
    }
    QStringList paged;
    // Offsets 0, 2 and 4 give pages of 2, 2 and 1 records; joined together they must be the whole
    // list with no record twice or missing.
    for (int offset = 0; offset < 5; offset += 2)
        for (const ResultRecord& r : db.Query({}, 2, offset))
            paged << r.Sample;
    EXPECT_EQ(paged, cases[0].Found);
}

// The sample text is found through the trigram index once a version 2
// database is migrated, in records stored before and after, with the
// pattern characters of SQL taken literally and case counting.
TEST_P(ResultsDbTest, SampleTextSearchAfterMigrationFromVersionTwoIsLiteral) {
    const bool postgres = GetParam() == Backend::PostgreSQL;
    const QStringList before{"A%1",    "AB1",     "A_1", "it's", "say \"x\"", "ABC-12",
                             "abc-12", "Größe 7", "x!y", "a\\b", "plain"};
    {
        ResultsDb db(test.Location());
        qint64 t = 0;
        for (const QString& name : before) {
            ResultRecord r = EmptyRecord();
            // The id uses t before it is raised and the time uses it after: "A%1" is r0 at time 1
            // and "AB1" is r1 at time 2. The removal of "r1" below relies on this.
            r.Id = "r" + QString::number(t);
            r.Sample = name;
            r.TimeMs = ++t;
            ASSERT_TRUE(db.Insert(r));
        }
    }
    // back to version 2: the records without their index
    if (postgres) {
        test.Sql("DROP INDEX IF EXISTS records_sample_trgm");
    } else {
        // These triggers keep records_sample_text in step with the records, so they have to go
        // together with the table.
        for (const char* trigger : {"insert", "delete", "update"})
            test.Sql(QString("DROP TRIGGER records_sample_%1").arg(trigger));
        test.Sql("DROP TABLE records_sample_text");
    }
    if (!postgres) // and without version 4's, which a server never gets
        for (const char* column : {"target", "reason", "failed_ms", "set_aside"})
            test.Sql(QString("ALTER TABLE outbox DROP COLUMN %1").arg(column));
    // The version is lowered last, after the schema really looks like version 2; it is what makes
    // the next opening run the later steps again.
    test.Sql("UPDATE schema_version SET version = 2");

    ResultsDb db(test.Location());
    EXPECT_EQ(test.Value("SELECT MAX(version) FROM schema_version").toInt(),
              ResultsDb::TargetSchemaVersion(test.Kind() == Backend::PostgreSQL));
    if (postgres) { // the test cluster has the extension: the index is there
        EXPECT_EQ(
            test.Value("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'records_sample_trgm'").toInt(), 1);
    }
    ResultRecord later = EmptyRecord();
    later.Id = "later";
    later.Sample = "ABC-99";
    later.TimeMs = 100;
    // Added once the index exists, so it is found only if new records reach the index too; the
    // removal that follows checks the opposite way.
    ASSERT_TRUE(db.Insert(later));
    ASSERT_TRUE(db.Remove("r1")); // "AB1"

    QStringList stored = before;
    stored.removeAll("AB1");
    // Time 100 is later than the times 1 to 11 of the others, so this sample belongs at the end of
    // the list, which is kept oldest first.
    stored << later.Sample;
    // Several texts have fewer than three characters, such as "A", "12" or "%", which a trigram
    // index cannot look up, so they need another way to the same answer. Were "%1" taken as a
    // pattern, it would also find "A_1" and "ABC-12" instead of "A%1" alone.
    const QStringList texts{"%1",  "_1",  "A%",   "'s",  "\"x\"", "ABC",  "abc", "BC-",
                            "C-9", "röß", "Größ", "x!y", "!",     "a\\b", "\\",  "B1",
                            "A",   "12",  "%",    "_",   "lain",  "zzz",  "Ab1", "ABC-12"};
    for (const QString& text : texts) {
        // The expected answer comes from QString::contains, which is literal and case sensitive,
        // and not from a second list that would have to be kept in step.
        QStringList expected; // newest first, as Query answers
        for (qsizetype i = stored.size() - 1; i >= 0; --i)
            if (stored[i].contains(text)) expected << stored[i];
        QStringList found;
        for (const ResultRecord& r : db.Query({.SampleText = text}, 100))
            found << r.Sample;
        EXPECT_EQ(found, expected) << text.toStdString();
        EXPECT_EQ(db.Count({.SampleText = text}), expected.size()) << text.toStdString();
    }
}

// Checks the figures behind the statistics: a missing value is left out, not taken as 0, and the
// tolerance comes from the newest record of the type. The database's own computation is then
// compared with ComputeStats on the same values.
TEST_P(ResultsDbTest, StatisticsUseTheValuesThereAndTheNewestTolerance) {
    ResultsDb db(test.Location());
    const std::vector<std::optional<double>> keff{44, 46, std::nullopt, 48, 50};
    for (size_t i = 0; i < keff.size(); ++i) {
        ResultRecord r = EmptyRecord();
        r.Type = "T";
        r.TimeMs = static_cast<qint64>(i);
        r.KEffPercent = keff[i];
        r.KNominalPercent = 47;
        // The record at time 4 is the newest, so Newest must answer 3.0 although the four before
        // it say 10.
        r.KTolPercent = i == 4 ? 3.0 : 10.0; // the newest tolerance is in force
        ASSERT_TRUE(db.Insert(r));
    }
    const RecordField& k = *FindRecordField("keff_percent");
    std::vector<double> values = db.Values({.Type = "T"}, k);
    // Values promises no order that this test relies on, so they are sorted before the comparison.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<double>{44, 46, 48, 50}));
    EXPECT_EQ(db.Newest({.Type = "T"}, *FindRecordField("keff_tolerance_percent")), 3.0);
    // the database's own statistics agree with ComputeStats, band or none
    for (const std::optional<ToleranceBand> band :
         {std::optional<ToleranceBand>{}, std::optional(ToleranceBand{47, 3})}) {
        const ResultStats want = ComputeStats(values, band), got = db.Stats({.Type = "T"}, k, band);
        EXPECT_EQ(got.N, want.N);
        for (const auto& [a, b] : {std::pair{got.Mean, want.Mean},
                                   {got.Sd, want.Sd},
                                   {got.Min, want.Min},
                                   {got.Max, want.Max},
                                   {got.Cp, want.Cp},
                                   {got.Cpk, want.Cpk},
                                   {got.OutShare, want.OutShare}}) {
            // A figure missing on one side must be missing on the other as well; only figures that
            // both have are compared as numbers. The small tolerance allows for the two adding up
            // in a different order.
            ASSERT_EQ(a.has_value(), b.has_value());
            if (a) {
                EXPECT_NEAR(*a, *b, 1e-12);
            }
        }
    }
    // A type without records is no error: the statistics have N = 0, and Newest below answers with
    // no value.
    EXPECT_EQ(db.Stats({.Type = "none"}, k, std::nullopt).N, 0);
    EXPECT_FALSE(db.Newest({.Type = "U"}, k));
}

// Equal values spread by rounding alone (a standard deviation of some 1e-16,
// or 0): no Cp or Cpk from either back end, the share out of tolerance stays.
TEST_P(ResultsDbTest, EqualValuesHaveNoCapability) {
    ResultsDb db(test.Location());
    for (int i = 0; i < 7; ++i) {
        ResultRecord r = EmptyRecord();
        r.Type = "T";
        r.TimeMs = i;
        // 2.3 has no exact binary form, so the mean of seven of them can differ from it in the
        // last digit and give a tiny spread where there is none. Dividing by that would produce a
        // huge, meaningless Cp.
        r.KEffPercent = 2.3;
        ASSERT_TRUE(db.Insert(r));
    }
    const RecordField& k = *FindRecordField("keff_percent");
    const ToleranceBand band{2.3, 0.1};
    for (const ResultStats& s :
         {db.Stats({.Type = "T"}, k, band), ComputeStats(db.Values({.Type = "T"}, k), band)}) {
        ASSERT_TRUE(s.Sd);
        EXPECT_LT(*s.Sd, 1e-12);
        EXPECT_FALSE(s.Cp);
        EXPECT_FALSE(s.Cpk);
        // Compares an optional with a number, so it also fails if the share is missing; it must be
        // there and be 0.
        EXPECT_EQ(s.OutShare, 0.0);
    }
}

// The Results page's searches: the material filter, any shown column in
// either direction with the id between equal values and missing values last,
// pages of an order, the points of a quantity in time order, the lists of texts.
TEST_P(ResultsDbTest, SearchesInAnyOrderPointsAndTextLists) {
    struct Stored {
        const char* Id;
        qint64 Time;
        const char* Material;
        std::optional<double> KEff;
        std::optional<RecordVerdict> Verdict;
    };
    const std::vector<Stored> stored{
        {"id-a", 300, "pzt-a", 45.5, RecordVerdict::OK},
        {"id-b", 100, "pzt-b", 47.25, RecordVerdict::Defect},
        {"id-c", 200, "pzt-a", std::nullopt, std::nullopt},
        {"id-d", 400, "", 45.5, RecordVerdict::OK},
        {"id-e", 250, "pzt-b", 44, RecordVerdict::OK},
    };
    ResultsDb db(test.Location());
    for (const Stored& s : stored) {
        ResultRecord r = EmptyRecord();
        r.Id = s.Id;
        r.Sample = QString(s.Id).toUpper();
        r.TimeMs = s.Time;
        r.Material = s.Material;
        r.KEffPercent = s.KEff;
        r.VerdictK = s.Verdict;
        // Splits the records at time 250: id-b and id-c belong to "ann", while id-a, id-d and
        // id-e, which lies exactly on 250, belong to "bob".
        r.Operator = s.Time < 250 ? "ann" : "bob";
        ASSERT_TRUE(db.Insert(r));
    }
    struct Case {
        ResultsFilter Filter;
        ResultsOrder Order;
        QStringList Ids;
    };
    // id-a and id-d share 45.5. Ascending they come as a, d and descending as d, a, so the id
    // follows the direction of the column. id-c has no value and stays last both ways. Materials
    // are compared whole, which is why "pzt" finds nothing, unlike the text search in samples.
    const std::vector<Case> cases{
        {{}, {}, {"id-d", "id-a", "id-e", "id-c", "id-b"}},
        {{}, {"time", false}, {"id-b", "id-c", "id-e", "id-a", "id-d"}},
        {{}, {"keff_percent", false}, {"id-e", "id-a", "id-d", "id-b", "id-c"}},
        {{}, {"keff_percent", true}, {"id-b", "id-d", "id-a", "id-e", "id-c"}},
        {{}, {"verdict", false}, {"id-b", "id-a", "id-d", "id-e", "id-c"}},
        {{}, {"sample", true}, {"id-e", "id-d", "id-c", "id-b", "id-a"}},
        {{.Material = "pzt-a"}, {}, {"id-a", "id-c"}},
        {{.Material = "pzt-b"}, {"keff_percent", true}, {"id-b", "id-e"}},
        {{.Operator = "bob", .Material = "pzt-b"}, {}, {"id-e"}},
        {{.Material = "pzt"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Order.Key.toStdString() + (c.Order.Descending ? " desc " : " asc ") +
                     c.Filter.Material.toStdString());
        QStringList ids, all, paged;
        for (const ResultRecord& r : db.Query(c.Filter, c.Order, 100))
            ids << r.Id;
        EXPECT_EQ(ids, c.Ids);
        // ForEach takes no page size and must visit every match in the same order as Query.
        db.ForEach(c.Filter, c.Order, [&](const ResultRecord& r) { all << r.Id; });
        EXPECT_EQ(all, c.Ids);
        // With keff_percent ascending the pages are e, a, then d, b, then c: the two equal values
        // fall on different pages. Without the id as a second key their order could change between
        // two queries, and a record could show up twice or not at all.
        for (int offset = 0; offset < 6; offset += 2)
            for (const ResultRecord& r : db.Query(c.Filter, c.Order, 2, offset))
                paged << r.Id;
        EXPECT_EQ(paged, c.Ids);
        EXPECT_EQ(db.Count(c.Filter), c.Ids.size());
    }
    // only the page's own names reach the SQL
    for (const char* key : {"time", "verdict", "keff_percent", "c_nF", "sample"})
        EXPECT_TRUE(IsResultsOrderKey(key)) << key;
    for (const char* key : {"", "spectrum", "id; DROP TABLE records", "time_ms DESC"})
        EXPECT_FALSE(IsResultsOrderKey(key)) << key;
    // A column to sort by cannot be bound as a value in SQL, so the key has to be one of the known
    // names; any other throws before a statement runs, and the count below is still 5.
    EXPECT_THROW(db.Query({}, ResultsOrder{"1; DROP TABLE records", false}, 10), ResultsError);
    EXPECT_EQ(db.Count({}), 5);

    const std::vector<ResultPoint> points = db.Points({.Operator = "bob"}, *FindRecordField("keff_percent"));
    ASSERT_EQ(points.size(), 3u);
    // Points come oldest first, the opposite of Query's default, and each carries the id of its
    // record.
    const std::vector<std::tuple<qint64, double, QString>> want{
        {250, 44, "id-e"}, {300, 45.5, "id-a"}, {400, 45.5, "id-d"}};
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::tuple(points[i].TimeMs, points[i].Value, points[i].Id), want[i]);
    EXPECT_TRUE(db.Points({.Material = "none"}, *FindRecordField("keff_percent")).empty());

    // id-d has an empty material, and the list leaves it out. The lists are sorted and free of
    // repeats, and the optional second argument cuts them after that many texts.
    EXPECT_EQ(db.Distinct(*FindRecordField("material")), QStringList({"pzt-a", "pzt-b"}));
    EXPECT_EQ(db.Distinct(*FindRecordField("operator")), QStringList({"ann", "bob"}));
    EXPECT_EQ(db.Distinct(*FindRecordField("operator"), 1), QStringList({"ann"}));
    EXPECT_EQ(db.Distinct(*FindRecordField("station")), QStringList());
}

// Follows one record through an outage: kept in the outbox while the server is stopped, then
// delivered. Delivery has to tolerate that the server already has the record, since a connection
// can break after the server stored it and before the answer arrived.
TEST_P(ResultsDbTest, ARecordWaitsWhileTheServerIsAwayAndArrivesOnce) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "only a server can be away";
    ResultsStore store(test.Location());
    const ResultRecord first = FullRecord();
    ASSERT_TRUE(store.Add(first).Added);

    ASSERT_EQ(PgCluster("stop"), 0);
    ResultRecord second = FullRecord();
    // Both records come from FullRecord and would share a source hash; without clearing it the
    // server would refuse the second as the same file as the first.
    second.SourceHash.clear();
    StoreOutcome away;
    // The cluster serves other tests too, so it is started again even when Add throws, before the
    // exception goes on.
    try {
        away = store.Add(second);
    } catch (...) {
        PgCluster("start");
        throw;
    }
    ASSERT_EQ(PgCluster("start"), 0);
    EXPECT_TRUE(away.Waiting);
    EXPECT_EQ(away.WaitingCount, 1);
    EXPECT_THAT(away.Problem.toStdString(), testing::HasSubstr("cannot reach"));
    EXPECT_EQ(store.Waiting(), 1);

    // a delivery cut short after the server stored it: the repeat adds nothing
    {
        ResultsDb server(test.Location());
        ASSERT_TRUE(server.Insert(second));
    }
    // The repeat counts as delivered although the server adds nothing, and the record leaves the
    // outbox; otherwise it would be tried again forever. The second Deliver therefore finds
    // nothing to do.
    EXPECT_EQ(store.Deliver(), 1);
    EXPECT_EQ(store.Waiting(), 0);
    EXPECT_EQ(store.Deliver(), 0);
    ResultsDb server(test.Location());
    EXPECT_EQ(server.Count({}), 2);
    EXPECT_EQ(server.Find(second.Id), second);
}

// No explicit Deliver is called here: a successful Add takes the waiting records along. The server
// ends up with those three and the new one, 4 in all.
TEST_P(ResultsDbTest, TheNextRecordDeliversTheWaitingOnes) {
    if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "only a server can be away";
    ResultsStore store(test.Location());
    ASSERT_EQ(PgCluster("stop"), 0);
    std::vector<ResultRecord> waiting(3, EmptyRecord());
    for (ResultRecord& r : waiting) {
        // The vector was filled with copies of a single record, so without new ids the second and
        // third would be taken for repeats.
        r.Id = NewRecordId();
        r.Spectrum = "spectrum " + r.Id.toLatin1();
        try {
            store.Add(r);
        } catch (...) {
            PgCluster("start");
            throw;
        }
    }
    ASSERT_EQ(PgCluster("start"), 0);
    const StoreOutcome next = store.Add(EmptyRecord());
    EXPECT_EQ(next.Delivered, 3);
    EXPECT_FALSE(next.Waiting);
    ResultsDb server(test.Location());
    EXPECT_EQ(server.Count({}), 4);
    for (const ResultRecord& r : waiting)
        EXPECT_EQ(server.Find(r.Id), r);
}

// ---- storing never loses a record ----

// A second connection to a test database, on a thread of its own, holding
// the table of records locked (LOCK TABLE in an open transaction) until it
// ends; with `terminate`, it ends every connection that waits for that lock,
// as a server going down midway would.
class TableLock {
  public:
    // Returns only when the thread has tried to take the lock, so a store started afterwards is
    // certain to run into it. Whether the lock was really obtained is told by Held(), as nothing
    // is thrown.
    TableLock(const ResultsLocation& where, bool terminate) {
        std::promise<bool> locked;
        // The future has to be taken before the promise is moved into the thread.
        std::future<bool> held = locked.get_future();
        // The location and the flag are captured by value, since the thread outlives the
        // constructor's arguments. The lambda is mutable because set_value changes the promise it
        // owns.
        thread_ = std::thread([this, where, terminate, locked = std::move(locked)]() mutable {
            // Qt allows a connection to be used only by the thread that made it, so it is opened,
            // used and removed here, under a name no other lock shares.
            const QString name = "test-lock-" + QUuid::createUuid().toString();
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
                db.setHostName(where.Host);
                db.setPort(where.Port);
                db.setUserName(where.User);
                db.setDatabaseName(where.Database);
                QSqlQuery q(db);
                // The && chain stops at the first failure and passes on false. The thread then
                // still waits for the release, so the destructor works the same either way.
                locked.set_value(db.open() && q.exec("BEGIN") &&
                                 q.exec("LOCK TABLE records IN ACCESS EXCLUSIVE MODE"));
                // Holds the transaction, and with it the lock, until the destructor asks for its
                // end, looking every 20 ms. Only backends of this database that wait for a lock
                // are ended; the thread's own is excluded, and idle connections do not match.
                while (!release_) {
                    // pg_stat_activity as it is now, not as this transaction first saw it
                    if (terminate && q.exec("SELECT pg_stat_clear_snapshot()") &&
                        q.exec(
                            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                            "current_database() AND pid <> pg_backend_pid() AND wait_event_type = 'Lock'") &&
                        q.next() && q.value(0).toBool())
                        terminated_ = true;
                    QThread::msleep(20);
                }
                q.exec("ROLLBACK");
            }
            // removeDatabase needs every QSqlDatabase and QSqlQuery on the connection to be gone,
            // which the inner scope has seen to.
            QSqlDatabase::removeDatabase(name);
        });
        held_ = held.get();
    }
    // Sets the flag and waits for the thread, so once the destructor is done the table is free
    // again. Destroying a std::thread that was not joined would end the program.
    ~TableLock() {
        release_ = true;
        thread_.join();
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    bool Held() const { return held_; }
    bool Terminated() const { return terminated_; }

  private:
    std::thread thread_;
    // Shared between the two threads, hence atomic. held_ needs no such care: only the constructor
    // writes it, in the thread that uses the object.
    std::atomic<bool> release_{false}, terminated_{false};
    bool held_ = false;
};

// The time limits in force while it lives.
class TimeLimitsFor {
  public:
    // Replaces the limits for the whole program, not for one connection, so objects of this class
    // must be nested and not overlap: each one puts back what it found.
    explicit TimeLimitsFor(const ResultsTimeLimits& limits) { SetResultsTimeLimits(limits); }
    ~TimeLimitsFor() { SetResultsTimeLimits(saved_); }
    TimeLimitsFor(const TimeLimitsFor&) = delete;
    TimeLimitsFor& operator=(const TimeLimitsFor&) = delete;

  private:
    // This initializer runs before the constructor's body, so it still sees the old limits;
    // setting them in a member initializer placed earlier would save the new ones instead.
    ResultsTimeLimits saved_ = ResultsTimeLimitsInUse();
};

// A text no compression shortens: some kB of random letters.
QString RandomText(int length) {
    QString text;
    // bounded(26) gives 0 to 25, so the letters run from a to z.
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return text;
}

// Derives sample, hash and spectrum from the name, so records of different names do not clash by
// their file and a mixed-up spectrum shows in the comparison.
ResultRecord RecordOf(const char* name) {
    ResultRecord r = FullRecord();
    r.Sample = name;
    r.SourceHash = ContentHash(name);
    r.Spectrum = QByteArray("spectrum of ") + name;
    return r;
}

// The outbox of a server is an SQLite file with the same schema, so ResultsDb can open it like any
// results file; only the path has to be given.
ResultsLocation OutboxOf(const TestDatabase& test) {
    ResultsLocation box;
    box.Path = test.Location().OutboxPath;
    return box;
}

// A fault between the program and the server, set up before a store; the
// record is the store's, `where` the location it stores to. What Arrange
// returns lasts while the store runs.
struct StoreFault {
    const char* Name;
    // May change `where` and `r`, as both are references. The shared_ptr<void> still runs the
    // destructor of the object it was made from, so a lock is released or limits are restored when
    // the test drops it; a null pointer means there is nothing to hold.
    std::function<std::shared_ptr<void>(TestDatabase&, ResultsLocation& where, ResultRecord& r)> Arrange;
    // An empty function and none at all mean different things. nullptr says the record itself is
    // refused and must end up set aside; a lambda that does nothing says the fault is over once
    // Arrange's object is gone, and the record waits for delivery.
    std::function<void(TestDatabase&)> Undo; // none: the fault is the record's
    const char* Reason;                      // what the message names
};

std::vector<StoreFault> StoreFaults() {
    return {
        {"content the server refuses (a sample name too long for its index)",
         [](TestDatabase&, ResultsLocation&, ResultRecord& r) {
             // Random letters are needed because PostgreSQL can compress a repetitive text until
             // it fits into an index row.
             r.Sample = RandomText(20000);
             return std::shared_ptr<void>();
         },
         nullptr, "index row"},
        {"the connection ended midway",
         [](TestDatabase& test, ResultsLocation&, ResultRecord&) {
             auto lock = std::make_shared<TableLock>(test.Location(), true);
             // EXPECT and not ASSERT, as a googletest ASSERT returns without a value and so cannot
             // be used in a function that returns one.
             EXPECT_TRUE(lock->Held());
             return std::static_pointer_cast<void>(lock);
         },
         [](TestDatabase&) {}, "terminating connection"},
        {"a role without the right to insert",
         [](TestDatabase& test, ResultsLocation& where, ResultRecord&) {
             where.User = "reader_" + test.Location().Database;
             test.Sql("CREATE ROLE " + where.User + " LOGIN");
             // With SELECT alone the role can read the schema version and so open the database; it
             // is the INSERT that fails. Undo grants just that, and the next store, still under
             // this role, succeeds.
             test.Sql("GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + where.User);
             return std::shared_ptr<void>();
         },
         [](TestDatabase& test) {
             test.Sql("GRANT INSERT ON records, record_spectra TO reader_" + test.Location().Database);
         },
         "permission denied"},
        {"a read-only database",
         [](TestDatabase& test, ResultsLocation&, ResultRecord&) {
             // A setting made for a database applies to sessions that start afterwards, which
             // includes the one the store opens for this record.
             TestDatabase::Admin("ALTER DATABASE " + test.Location().Database +
                                 " SET default_transaction_read_only = on");
             return std::shared_ptr<void>();
         },
         [](TestDatabase& test) {
             TestDatabase::Admin("ALTER DATABASE " + test.Location().Database +
                                 " RESET default_transaction_read_only");
         },
         "read-only transaction"},
        {"a schema made by a newer program",
         [](TestDatabase& test, ResultsLocation&, ResultRecord&) {
             test.Sql("UPDATE schema_version SET version = 99");
             return std::shared_ptr<void>();
         },
         [](TestDatabase& test) {
             test.Sql(QString("UPDATE schema_version SET version = %1").arg(ResultsDb::kSchemaVersion));
         },
         "newer than this program knows"},
        {"a statement past the time limit",
         [](TestDatabase& test, ResultsLocation&, ResultRecord&) {
             // The trigger sleeps for 5 s and the limit set below is 300 ms, so the server cancels
             // the insert long before the trigger returns.
             test.Sql("CREATE FUNCTION slow_insert() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(5); RETURN "
                      "NEW; END $$ LANGUAGE plpgsql");
             test.Sql("CREATE TRIGGER slow_insert BEFORE INSERT ON records FOR EACH ROW EXECUTE FUNCTION "
                      "slow_insert()");
             // Starts from the limits in force and changes one, so the other limits cannot be what
             // stops the store.
             ResultsTimeLimits shortStatement = ResultsTimeLimitsInUse();
             shortStatement.StatementMs = 300;
             return std::static_pointer_cast<void>(std::make_shared<TimeLimitsFor>(shortStatement));
         },
         [](TestDatabase& test) { test.Sql("DROP TRIGGER slow_insert ON records"); }, "statement timeout"},
        {"a lock held past the time limit",
         [](TestDatabase& test, ResultsLocation&, ResultRecord&) {
             ResultsTimeLimits shortLock = ResultsTimeLimitsInUse();
             shortLock.LockMs = 300;
             // Two things must last as long as the store. Members are destroyed in reverse order,
             // so the lock is released first and the limits are restored after it.
             struct Held {
                 // The lock is taken with terminate = false: the waiting store is left alone and
                 // has to give up by itself after its 300 ms.
                 Held(const ResultsLocation& where, const ResultsTimeLimits& l)
                     : limits(l), lock(where, false) {}
                 TimeLimitsFor limits;
                 TableLock lock;
             };
             auto held = std::make_shared<Held>(test.Location(), shortLock);
             EXPECT_TRUE(held->lock.Held());
             return std::static_pointer_cast<void>(held);
         },
         [](TestDatabase&) {}, "lock timeout"},
    };
}

// Each fault asks the same: is the record kept (on the server, else in the
// outbox), does the message name the reason, and is everything else as it
// was: the server's records, a record waiting for another database, and the
// next store, which delivers the record once the fault is gone (one the
// server refused stays set aside and blocks nothing).
TEST(ResultsStoreFaults, EveryFaultKeepsTheRecordAndSaysWhy) {
    if (TestPgUrl().isEmpty()) GTEST_SKIP() << "the faults are a server's";
    for (const StoreFault& fault : StoreFaults()) {
        SCOPED_TRACE(fault.Name);
        // A database for each fault, so roles, triggers and settings left by one do not affect the
        // next.
        TestDatabase test(Backend::PostgreSQL);
        const ResultRecord earlier = RecordOf("earlier");
        // Opening the database also creates its tables, which several faults need: the grants, the
        // triggers and the changed version all refer to them.
        ASSERT_TRUE(ResultsDb(test.Location()).Insert(earlier));
        const ResultRecord elsewhere = RecordOf("elsewhere");
        const QString elsewhereUrl = "postgresql://quarvex@127.0.0.1:1/elsewhere";
        // A record for a different database in the same outbox. It must be counted apart as
        // `ElsewhereCount` and never be delivered or changed by the stores below.
        ASSERT_TRUE(ResultsDb(OutboxOf(test)).KeepInOutbox(elsewhere, elsewhereUrl, "away", false));

        ResultsLocation where = test.Location();
        ResultRecord r = RecordOf("faulted");
        StoreOutcome o;
        {
            // `during` lives to the end of this block, so locks and limits are gone before the
            // checks and before Undo.
            const std::shared_ptr<void> during = fault.Arrange(test, where, r);
            o = ResultsStore(where).Add(r);
        }
        // Only the fault without an Undo lies in the record itself; trying again cannot help
        // there, so the record is set aside instead of waiting.
        const bool setAside = !fault.Undo;
        // kept, verbatim
        EXPECT_TRUE(o.Added);
        EXPECT_TRUE(o.Waiting);
        EXPECT_EQ(o.SetAside, setAside);
        EXPECT_EQ(ResultsDb(OutboxOf(test)).Find(r.Id, RecordTable::Outbox), r);
        // the message names the reason and the database
        const std::string message = (setAside ? o.Refusal : o.Problem).toStdString();
        EXPECT_THAT(message, testing::HasSubstr(fault.Reason));
        EXPECT_THAT(message, testing::HasSubstr(where.Url().toStdString()));
        EXPECT_THAT(message, testing::Not(testing::HasSubstr("\n"))); // one line for the log
        EXPECT_EQ(o.WaitingCount, setAside ? 0 : 1);
        EXPECT_EQ(o.SetAsideCount, setAside ? 1 : 0);
        EXPECT_EQ(o.Refused, setAside ? 1 : 0);
        EXPECT_EQ(o.ElsewhereCount, 1);

        if (fault.Undo) fault.Undo(test);
        const ResultRecord next = RecordOf("next");
        // Uses the same `where`, so the role fault is retried under the same role. This one Add
        // stores `next` and also delivers the record of the fault, unless that is set aside.
        const StoreOutcome after = ResultsStore(where).Add(next);
        EXPECT_FALSE(after.Waiting);
        EXPECT_EQ(after.Delivered, setAside ? 0 : 1);
        EXPECT_EQ(after.WaitingCount, 0);
        EXPECT_EQ(after.SetAsideCount, setAside ? 1 : 0);
        EXPECT_EQ(after.ElsewhereCount, 1);
        ResultsDb server(test.Location());
        EXPECT_EQ(server.Find(earlier.Id), earlier);
        EXPECT_EQ(server.Find(next.Id), next);
        if (setAside) {
            EXPECT_FALSE(server.Find(r.Id));
        } else {
            EXPECT_EQ(server.Find(r.Id), r);
        }
        // On the server are `earlier` and `next`, and the record of the fault as a third if it
        // could be delivered.
        EXPECT_EQ(server.Count({}), setAside ? 2 : 3);
        ResultsDb box(OutboxOf(test));
        EXPECT_EQ(box.Find(elsewhere.Id, RecordTable::Outbox), elsewhere);
        // `elsewhere` always remains; a record set aside is kept next to it, so what the server
        // refuses is never thrown away.
        EXPECT_EQ(box.Count({}, RecordTable::Outbox), setAside ? 2 : 1);
    }
}

// Records queued before the check of their texts, or refused by the server
// on their way: each is set aside with the server's reason, and the records
// behind them are delivered all the same.
TEST(ResultsStoreFaults, ARefusedWaitingRecordBlocksNothing) {
    if (TestPgUrl().isEmpty()) GTEST_SKIP() << "only a server refuses";
    TestDatabase test(Backend::PostgreSQL);
    ResultRecord nul = RecordOf("nul");
    // A zero character inside the sample. ResultsStore::Add would refuse it, so the record is put
    // into the outbox directly through KeepInOutbox.
    nul.Sample = QString("disc ") + QChar(0) + "7";
    ResultRecord tooLong = RecordOf("too long");
    tooLong.Sample = RandomText(20000);
    ResultRecord good = RecordOf("good");
    // delivered oldest first
    nul.TimeMs = 1;
    good.TimeMs = 2;
    tooLong.TimeMs = 3;
    {
        ResultsDb box(OutboxOf(test));
        for (const ResultRecord* r : std::initializer_list<const ResultRecord*>{&nul, &good, &tooLong})
            ASSERT_TRUE(box.KeepInOutbox(*r, test.Url(), "cannot reach the server", false));
    }
    const ResultRecord next = RecordOf("next");
    const StoreOutcome o = ResultsStore(test.Location()).Add(next);
    EXPECT_FALSE(o.Waiting);
    // Only `good` counts as delivered: `next` is stored by Add itself, and the other two are
    // counted in Refused. The reason reported names the index row, which belongs to `tooLong`, the
    // last one tried.
    EXPECT_EQ(o.Delivered, 1) << o.Problem.toStdString();
    EXPECT_EQ(o.Refused, 2);
    EXPECT_EQ(o.SetAsideCount, 2);
    EXPECT_EQ(o.WaitingCount, 0);
    EXPECT_THAT(o.Refusal.toStdString(), testing::HasSubstr("index row"));
    ResultsDb server(test.Location());
    EXPECT_EQ(server.Count({}), 2);
    EXPECT_EQ(server.Find(good.Id), good);
    EXPECT_EQ(server.Find(next.Id), next);
    // set aside with their reasons, not tried again
    ResultsDb box(OutboxOf(test));
    EXPECT_EQ(box.Find(nul.Id, RecordTable::Outbox), nul);
    // Guards against the sample having been stored cut off at its zero character, as "disc ".
    EXPECT_EQ(ResultsDb(test.Location()).Count({.SampleText = "disc "}), 0);
    EXPECT_EQ(box.Find(tooLong.Id, RecordTable::Outbox), tooLong);
    EXPECT_TRUE(box.WaitingIds(test.Url(), 10).empty());
    // Records set aside are no longer handed out, so a further delivery does not try them and
    // refuses nothing.
    EXPECT_EQ(ResultsStore(test.Location()).DeliverWaiting().Refused, 0);
}

// Texts with control characters other than tab are refused before they
// reach a database, naming the field; nothing is stored, nothing waits.
TEST_P(ResultsDbTest, ARecordWithAControlCharacterIsRefusedNamingTheField) {
    // Each case names the field by a pointer to member, so one loop covers them all. The message
    // shows the text with a "?" in place of the control character, which keeps the message itself
    // printable and on one line.
    const struct {
        QString ResultRecord::*Field;
        QString Text;
        const char* Message;
    } cases[] = {
        {&ResultRecord::Sample, QString("disc ") + QChar(0) + "7",
         "the sample \"disc ?7\" holds the control character U+0000"},
        {&ResultRecord::Notes, "two\nlines", "the notes \"two?lines\" holds the control character U+000A"},
        {&ResultRecord::Operator, "\x1b[31mred",
         "the operator \"?[31mred\" holds the control character U+001B"},
        {&ResultRecord::Source, "/data/x\x7f.txt",
         "the source \"/data/x?.txt\" holds the control character U+007F"},
    };
    ResultsStore store(test.Location());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        ResultRecord r = RecordOf("controlled");
        r.*c.Field = c.Text;
        try {
            store.Add(r);
            // ADD_FAILURE goes on with the next case, where FAIL would end the test.
            ADD_FAILURE() << "stored";
        } catch (const ResultsError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.Message));
        }
    }
    // Tab is the exception to the rule, so this record is stored, and it is the single one counted
    // below.
    ResultRecord tab = RecordOf("tab");
    tab.Notes = "column\tcolumn";
    EXPECT_TRUE(store.Add(tab).Added);
    ResultsDb db(test.Location());
    EXPECT_EQ(db.Count({}), 1);
    EXPECT_EQ(db.Find(tab.Id), tab);
    EXPECT_EQ(store.Waiting(), 0);
    if (GetParam() == Backend::PostgreSQL) {
        // The texts are checked before anything is kept, so the refused records have not even
        // caused an outbox file to be made.
        EXPECT_FALSE(QFile::exists(test.Location().OutboxPath));
    }
}

// A record waits for the database it was meant for: stored to another one,
// it is not delivered there, and it arrives where it belongs once that
// database is there.
TEST(ResultsStoreFaults, WaitingRecordsGoOnlyToTheirDatabase) {
    if (TestPgUrl().isEmpty()) GTEST_SKIP() << "only a server's records wait";
    TestDatabase test(Backend::PostgreSQL);
    ResultsLocation mistyped = test.Location();
    // A name no database has yet. The copy keeps the same outbox path, so both locations share one
    // outbox file and differ only in their URL.
    mistyped.Database += "x";
    const ResultRecord meant = RecordOf("meant for x");
    const StoreOutcome away = ResultsStore(mistyped).Add(meant);
    EXPECT_TRUE(away.Waiting);
    EXPECT_THAT(away.Problem.toStdString(), testing::HasSubstr("does not exist"));

    const ResultRecord other = RecordOf("other");
    const StoreOutcome o = ResultsStore(test.Location()).Add(other);
    EXPECT_FALSE(o.Waiting);
    EXPECT_EQ(o.Delivered, 0);
    EXPECT_EQ(o.WaitingCount, 0);
    // The record for the other database is neither waiting nor set aside from this one's point of
    // view; it is only mentioned in this count.
    EXPECT_EQ(o.ElsewhereCount, 1);
    EXPECT_EQ(ResultsStore(test.Location()).Deliver(), 0);
    {
        ResultsDb db(test.Location());
        EXPECT_EQ(db.Count({}), 1);
        EXPECT_FALSE(db.Find(meant.Id));
    }
    // Asked for its own database, the same outbox still has the record, so the store to the other
    // database did not use it up.
    EXPECT_EQ(ResultsStore(mistyped).Waiting(), 1);

    TestDatabase::Admin("CREATE DATABASE " + mistyped.Database);
    // Declared right after the database is made, so it is dropped however the test ends. FORCE
    // closes connections that are still open and would otherwise block the drop.
    auto drop =
        qScopeGuard([&] { TestDatabase::Admin("DROP DATABASE " + mistyped.Database + " WITH (FORCE)"); });
    // The new database is empty; opening it creates the tables, and then the record goes in.
    // DeliverWaiting gives the whole outcome, where Deliver gives a count only.
    const StoreOutcome delivered = ResultsStore(mistyped).DeliverWaiting();
    EXPECT_EQ(delivered.Delivered, 1);
    EXPECT_EQ(delivered.WaitingCount, 0);
    EXPECT_EQ(ResultsDb(mistyped).Find(meant.Id), meant);
}

// An outbox file of schema version 3 (before records named their database):
// it opens, and its records go to the next PostgreSQL database stored to.
TEST(ResultsStoreFaults, AnOutboxOfVersionThreeIsDeliveredAsBefore) {
    if (TestPgUrl().isEmpty()) GTEST_SKIP() << "only a server's records wait";
    TestDatabase test(Backend::PostgreSQL);
    const ResultRecord queued = RecordOf("queued");
    // Insert, unlike KeepInOutbox, notes no database for the record, which is the state of records
    // queued under version 3.
    ASSERT_TRUE(ResultsDb(OutboxOf(test)).Insert(queued, RecordTable::Outbox));
    for (const char* column : {"target", "reason", "failed_ms", "set_aside"}) // as version 3 made it
        TestDatabase::SqlAt(OutboxOf(test), QString("ALTER TABLE outbox DROP COLUMN %1").arg(column));
    TestDatabase::SqlAt(OutboxOf(test), "UPDATE schema_version SET version = 3");

    // A record without a database counts as waiting for whichever one is asked about.
    EXPECT_EQ(ResultsStore(test.Location()).Waiting(), 1);
    const ResultRecord next = RecordOf("next");
    const StoreOutcome o = ResultsStore(test.Location()).Add(next);
    EXPECT_EQ(o.Delivered, 1);
    EXPECT_EQ(o.WaitingCount, 0);
    ResultsDb server(test.Location());
    EXPECT_EQ(server.Find(queued.Id), queued);
    EXPECT_EQ(server.Find(next.Id), next);
    // The outbox is an SQLite file, so unlike a server's database it is brought to kSchemaVersion
    // itself.
    EXPECT_EQ(TestDatabase::SqlAt(OutboxOf(test), "SELECT MAX(version) FROM schema_version").toInt(),
              ResultsDb::kSchemaVersion);
}

// The outbox's own bookkeeping: each record waits for its database with the
// reason it waits; one set aside is no longer handed out for delivery; one
// queued without a database waits for any until it is set aside for one.
TEST(ResultsOutbox, EachRecordWaitsForItsDatabaseWithItsReason) {
    // Declared before `box`, so the database is closed before the folder is deleted.
    QTemporaryDir dir;
    ResultsLocation where;
    where.Path = dir.path() + "/outbox.sqlite";
    ResultsDb box(where);
    const QString a = "postgresql://lab@db:5432/a", b = "postgresql://lab@db:5432/b";
    std::vector<ResultRecord> r(3, FullRecord());
    // Ids and hashes must differ or the outbox would refuse the copies. The times 1, 2 and 3 fix
    // the order in which WaitingIds hands the records out, oldest first.
    for (int i = 0; i < 3; ++i) {
        r[i].Id = NewRecordId();
        r[i].TimeMs = i + 1;
        r[i].SourceHash = ContentHash(r[i].Id.toUtf8());
    }
    ASSERT_TRUE(box.Insert(r[0], RecordTable::Outbox)); // queued before records named their database
    ASSERT_TRUE(box.KeepInOutbox(r[1], a, "cannot reach a", false));
    ASSERT_TRUE(box.KeepInOutbox(r[2], b, "cannot reach b", false));
    // The answer is false because nothing was added, yet the reason is replaced, which the summary
    // below shows.
    EXPECT_FALSE(box.KeepInOutbox(r[1], a, "a lost the connection", false)); // there already: a new reason
    EXPECT_EQ(box.Find(r[1].Id, RecordTable::Outbox), r[1]);
    EXPECT_EQ(box.WaitingIds(a, 10), (std::vector<QString>{r[0].Id, r[1].Id}));
    EXPECT_EQ(box.WaitingIds(a, 1), std::vector<QString>{r[0].Id});
    // For a, r[0] (no database) and r[1] wait, and r[2] belongs elsewhere. The reason is the new
    // one of r[1].
    OutboxSummary s = box.SummarizeOutbox(a);
    EXPECT_EQ(std::tuple(s.Waiting, s.SetAside, s.Elsewhere, s.Reason),
              std::tuple(2, 0, 1, QString("a lost the connection")));

    // With `true` the record is set aside and at the same time tied to a, so b can no longer claim
    // it. With `false`, as for r[2], only the reason changes and the record goes on waiting.
    box.NoteOutboxFailure(r[0].Id, a, "a refused it", true);
    box.NoteOutboxFailure(r[2].Id, b, "b timed out", false);
    EXPECT_EQ(box.WaitingIds(a, 10), std::vector<QString>{r[1].Id});
    EXPECT_EQ(box.WaitingIds(b, 10), std::vector<QString>{r[2].Id}); // set aside for a, not waiting for b
    s = box.SummarizeOutbox(a);
    EXPECT_EQ(std::tuple(s.Waiting, s.SetAside, s.Elsewhere), std::tuple(1, 1, 1));
    // Seen from b, r[2] waits and r[1] is elsewhere. r[0], set aside for a, is in none of b's
    // numbers, which is why they add up to 2 and not to the 3 records in the box.
    s = box.SummarizeOutbox(b);
    EXPECT_EQ(std::tuple(s.Waiting, s.SetAside, s.Elsewhere, s.Reason),
              std::tuple(1, 0, 1, QString("b timed out")));
    EXPECT_EQ(box.Count({}, RecordTable::Outbox), 3);
}

// An SQLite file another program keeps locked past the busy time-out: the
// store says so, naming the file (there is no outbox for a file), and leaves
// it as it was; once the lock is gone, the record is stored.
TEST(ResultsSQLite, AFileLockedPastTheTimeLimitIsNamedAndLeftAsItWas) {
    QTemporaryDir dir;
    ResultsLocation where;
    where.Path = dir.path() + "/results.sqlite";
    const ResultRecord earlier = RecordOf("earlier");
    // Creates the file and its tables before the lock is taken, so the later failure can come only
    // from the lock.
    ASSERT_TRUE(ResultsDb(where).Insert(earlier));
    ResultsTimeLimits shortBusy = ResultsTimeLimitsInUse();
    shortBusy.SQLiteBusyMs = 300;
    // Shortens the wait for a lock to 300 ms for the rest of the test; the old limits return when
    // it ends.
    const TimeLimitsFor limits(shortBusy);
    const ResultRecord r = RecordOf("locked out");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "test-other-writer");
        other.setDatabaseName(where.Path);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        // IMMEDIATE takes the write lock at once, while a plain BEGIN would take none until the
        // first statement that needs it.
        ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
        try {
            ResultsStore(where).Add(r);
            ADD_FAILURE() << "stored past the lock";
        } catch (const ResultsError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(where.Path.toStdString()));
            EXPECT_THAT(e.what(), testing::HasSubstr("locked"));
        }
        q.exec("ROLLBACK");
    }
    // Possible only here, after the scope has destroyed the connection and query objects that used
    // this name.
    QSqlDatabase::removeDatabase("test-other-writer");
    ResultsDb db(where);
    EXPECT_EQ(db.Count({}), 1);
    EXPECT_EQ(db.Find(earlier.Id), earlier);
    EXPECT_TRUE(ResultsStore(where).Add(r).Added);
    EXPECT_EQ(db.Find(r.Id), r);
}

TEST(ResultsSQLite, ADamagedFileIsNamedAndLeftAsItIs) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/results.sqlite";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray junk(8192, 'x');
    f.write(junk);
    // Closing writes out what QFile has buffered, so the whole content is on disk before SQLite
    // looks at it.
    f.close();
    ResultsLocation where;
    where.Path = path;
    try {
        ResultsDb db(where);
        FAIL() << "a damaged file was opened";
    } catch (const ResultsError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(path.toStdString()));
        EXPECT_THAT(e.what(), testing::HasSubstr("not a database"));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // All 8192 bytes must be unchanged: the file is neither replaced by a new database nor written
    // to in part.
    EXPECT_EQ(f.readAll(), junk);
}

TEST(ResultsSQLite, AFolderThatCannotBeWrittenIsNamed) {
    QTemporaryDir dir;
    // Read and search permission without write, so the folder can be entered but no file created
    // in it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
    ResultsLocation where;
    where.Path = dir.path() + "/results.sqlite";
    // On Unix, permission bits do not stop root, so the check would mean nothing for a test run as
    // root; hence the assertion on Active(). Declared after `dir`, this object is also gone before
    // the folder is cleaned up.
    OrdinaryUser user;
    ASSERT_TRUE(user.Active());
    try {
        ResultsDb db(where);
        FAIL() << "a database was made in a read-only folder";
    } catch (const ResultsError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(where.Path.toStdString()));
        EXPECT_THAT(e.what(), testing::HasSubstr("cannot open"));
    }
}

// Record ids are made on the station: UUIDs of version 7, whose first 48 bits
// are the time in ms, so that records made later sort after (and an insert
// adds to the end of the id index); 74 random bits keep ids made in the same
// ms apart.
TEST(ResultsRecordIds, AreTimeOrderedUuidsThatNeverRepeat) {
    // This time and `after` enclose the making of all ids, so the time inside any of them must lie
    // between the two.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    std::set<QString> ids;
    for (int i = 0; i < 20000; ++i) {
        const QString id = NewRecordId();
        ASSERT_FALSE(QUuid(id).isNull()) << id.toStdString();
        // 32 hex digits and 4 hyphens. Counting the hyphens, position 14 begins the third group
        // and position 19 the fourth, which is where the version and the variant stand.
        ASSERT_EQ(id.size(), 36);
        EXPECT_EQ(id[14], '7') << id.toStdString();                        // version
        EXPECT_TRUE(QString("89ab").contains(id[19])) << id.toStdString(); // variant
        ids.insert(id);
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // A set drops repeats, so its full size proves that no id occurred twice.
    EXPECT_EQ(ids.size(), 20000u);
    for (const QString& id : {*ids.begin(), *ids.rbegin()}) {
        // Twelve hex digits are 48 bits: an id beginning 018f0e5a-7c1b gives 018f0e5a7c1b, read as
        // a number in base 16. The set is sorted, so checking its first and last id covers the
        // times of those between.
        const qint64 ms = QString(id).remove('-').left(12).toLongLong(nullptr, 16);
        EXPECT_GE(ms, before);
        EXPECT_LE(ms, after);
    }
    // After 2 ms the clock has moved on and the time part alone decides. Ids of the same
    // millisecond differ in their random bits, which say nothing about their order.
    QThread::msleep(2);
    EXPECT_GT(NewRecordId(), *ids.rbegin());
}

TEST(ResultsLocation, UrlsAndTheirMistakes) {
    const ResultsLocation s = ParseResultsUrl("sqlite:/tmp/x/r.sqlite");
    EXPECT_EQ(s.Kind, ResultsLocation::SQLite);
    EXPECT_EQ(s.Path, "/tmp/x/r.sqlite");
    const ResultsLocation p = ParseResultsUrl("postgresql://lab@db.example:5433/results");
    EXPECT_EQ(p.Kind, ResultsLocation::PostgreSQL);
    EXPECT_EQ(p.User, "lab");
    EXPECT_EQ(p.Host, "db.example");
    EXPECT_EQ(p.Port, 5433);
    EXPECT_EQ(p.Database, "results");
    // The host part is empty here and is taken from the query, the form used for a socket folder.
    EXPECT_EQ(ParseResultsUrl("postgresql://lab@/results?host=/run/pg").Host, "/run/pg");
    // In turn: a scheme that is not known, a password in the URL, no database name, and no path.
    for (const char* bad : {"mysql://x/y", "postgresql://lab:secret@h/db", "postgresql://lab@h/", "sqlite:"})
        EXPECT_THROW(ParseResultsUrl(bad), ResultsError) << bad;
    // a password in any form is refused, and no message shows it
    for (const char* secret : {"postgresql://lab:s3cret@h/db", "postgresql://lab@h/db?password=s3cret",
                               "postgresql://lab@h/db?sslmode=require&PASSWORD=s3cret",
                               "postgres://lab:s3cret@h o s t/db", "postgresql://lab:s3cret@h/"}) {
        SCOPED_TRACE(secret);
        EXPECT_TRUE(UrlHoldsPassword(secret));
        EXPECT_FALSE(UrlWithoutPassword(secret).contains("s3cret"));
        try {
            ParseResultsUrl(secret);
            ADD_FAILURE() << "taken";
        } catch (const ResultsError& e) {
            EXPECT_THAT(e.what(), testing::Not(testing::HasSubstr("s3cret")));
            EXPECT_THAT(e.what(), testing::HasSubstr("must not hold a password"));
        }
    }
    EXPECT_EQ(UrlWithoutPassword("postgresql://lab:s3cret@h/db"), "postgresql://lab:***@h/db");
    // A colon and an @ alone do not make a password: in an SQLite path they are ordinary
    // characters.
    for (const char* plain :
         {"postgresql://lab@h/db", "sqlite:/tmp/a:b@c.sqlite", "postgresql://h/db?host=/run"})
        EXPECT_FALSE(UrlHoldsPassword(plain)) << plain;
    // The order of choice is the argument, then the variable, then a default path. The variable
    // belongs to the whole process, so it is removed again, both for the last check and for other
    // tests.
    qputenv("QUARVEX_RESULTS_DB", "sqlite:/env/r.sqlite");
    EXPECT_EQ(ChooseResultsLocation("").Path, "/env/r.sqlite");
    EXPECT_EQ(ChooseResultsLocation("sqlite:/opt/r.sqlite").Path, "/opt/r.sqlite");
    qunsetenv("QUARVEX_RESULTS_DB");
    EXPECT_TRUE(ChooseResultsLocation("").Path.endsWith("/quarvex/results.sqlite"));
}

TEST(ResultsStats, MeanSpreadAndCapability) {
    // The mean is 47 and the squared deviations are 9, 1, 1 and 9, so the spread is sqrt(20 / 3),
    // about 2.58: divided by N - 1, not N. The band reaches from 44 to 50, giving Cp = 6 / (6 *
    // 2.58), about 0.39, and the same Cpk, as the mean is in the centre.
    const ResultStats s = ComputeStats({44, 46, 48, 50}, ToleranceBand{47, 3});
    EXPECT_EQ(s.N, 4);
    EXPECT_DOUBLE_EQ(*s.Mean, 47);
    EXPECT_NEAR(*s.Sd, std::sqrt(20.0 / 3), 1e-12);
    EXPECT_EQ(*s.Min, 44);
    EXPECT_EQ(*s.Max, 50);
    EXPECT_NEAR(*s.Cp, 6 / (6 * *s.Sd), 1e-12);
    EXPECT_NEAR(*s.Cpk, 3 / (3 * *s.Sd), 1e-12);
    EXPECT_DOUBLE_EQ(*s.OutShare, 0.5); // 44 and 50 are on the limits: out, as the verdicts count them

    // The mean of 48.5 is off centre, and Cpk uses the nearer limit: 50 is 1.5 away and 44 is 4.5
    // away.
    const ResultStats offCentre = ComputeStats({48, 49}, ToleranceBand{47, 3});
    EXPECT_NEAR(*offCentre.Cpk, (50 - 48.5) / (3 * *offCentre.Sd), 1e-12);

    // A single value has a mean but no spread, since N - 1 is 0, and without a band there is no
    // share out of tolerance either.
    const ResultStats one = ComputeStats({5}, std::nullopt);
    EXPECT_EQ(one.N, 1);
    EXPECT_FALSE(one.Sd);
    EXPECT_FALSE(one.Cp);
    EXPECT_FALSE(one.OutShare);
    const ResultStats flat = ComputeStats({5, 5}, ToleranceBand{5, 1});
    // Two equal values do have a spread, namely 0, which is different from the missing one of a
    // single value; it is the division by it that is left out.
    EXPECT_EQ(*flat.Sd, 0);
    EXPECT_FALSE(flat.Cp); // no spread: no capability figure
    EXPECT_EQ(ComputeStats({}, std::nullopt).N, 0);
}

} // namespace

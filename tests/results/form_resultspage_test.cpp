// The "Results" page of the real window offscreen on a seeded SQLite
// database: the filters narrow the table, the header sorts it, pages come as
// it is scrolled, the statistics agree with figures computed here, a record
// opens on the Measurement page and joins the comparison set, deleting asks
// first, and the CSV export reads back as the records.
#include "chart/chartmodel.h"
#include "chart/fastgraph.h"
#include "chart/pens.h"
#include "quality/verdict.h"
#include "results/resultscsv.h"
#include "results/resultsdb.h"
#include "results/resultspage.h"
#include "tests/quality/qualityform.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <gmock/gmock.h>

namespace {

// One record to be stored. An empty KEff or Verdict is stored as no value, which the sorting,
// statistics and export tests need.
struct Seed {
    const char* Sample;
    const char* Type;
    const char* Material;
    const char* Operator;
    const char* Station;
    int Day; // of March 2026, noon local time
    std::optional<double> KEff;
    std::optional<RecordVerdict> Verdict;
};

// The list is built at the first call and shared afterwards. It runs from oldest to newest with a
// different day for each record, so the table's newest first order is its exact reverse. The last
// entry has a comma and quotes in its name to exercise the CSV quoting.
const std::vector<Seed>& Seeds() {
    static const std::vector<Seed> seeds{
        {"disc-01", "pzt-a", "mat-1", "ann", "lab-1", 2, 45.0, RecordVerdict::OK},
        {"disc-02", "pzt-a", "mat-1", "bob", "lab-2", 4, 47.5, RecordVerdict::OK},
        {"disc-03", "pzt-a", "mat-2", "ann", "lab-1", 6, 50.5, RecordVerdict::Defect},
        {"ring-01", "pzt-b", "mat-2", "bob", "lab-2", 8, 30.25, RecordVerdict::OK},
        {"ring-02", "pzt-b", "mat-1", "ann", "lab-2", 10, 31.0, RecordVerdict::Defect},
        {"disc-04", "pzt-a", "mat-1", "bob", "lab-1", 12, 46.25, RecordVerdict::OK},
        {"plate, \"x\"", "pzt-c", "mat-3", "ann", "lab-1", 14, std::nullopt, std::nullopt},
    };
    return seeds;
}

// Noon keeps a record well inside its local day, so a date filter with whole days includes or
// excludes it without doubt.
qint64 Noon(int day) {
    return QDateTime(QDate(2026, 3, day), QTime(12, 0)).toMSecsSinceEpoch();
}

// A small spectrum as a diagram: |Z| and theta in series 1 to 4 over 100 .. 300 kHz.
QByteArray Spectrum(const QString& folder) {
    ChartModel chart;
    for (int i = 0; i <= 100; ++i) {
        // 101 points in steps of 2 kHz. The |Z| peak is at i = 50: f = 200 gives 1000 / 1 + 50 =
        // 1050, while f = 210 gives 1000 / 2 + 50 = 550. Theta rises from -80 to -30.
        const double f = 100 + 2 * i;
        const double z = 1000 / (1 + std::pow((f - 200) / 10, 2)) + 50;
        chart.AddPoint(1, f, z);
        chart.AddPoint(2, f, -80 + i * 0.5);
        chart.AddPoint(3, f, z);
        chart.AddPoint(4, f, -80 + i * 0.5);
    }
    // The diagram goes through a file because the record stores the bytes of a .dia file. If the
    // file cannot be read back the result is empty, and the tests that expect 101 points fail.
    const QString file = folder + "/spectrum.dia";
    chart.SaveToFile(file);
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture that stores the seeds in a fresh SQLite file and then opens the window on the Results
// page. The page searches asynchronously, so a test changes a control, calls Page().WaitIdle() and
// only then looks at the table, the status line or the statistics. Samples and Trigger do their
// own waiting; Pick and SelectRow do not.
class ResultsPageTest : public QualityForm {
  protected:
    void SetUp() override {
        dbFile = appDir.file("results.sqlite");
        // Set before Start, since the page reads its database from this variable when it is shown.
        qputenv("QUARVEX_RESULTS_DB", ("sqlite:" + dbFile).toUtf8());
        {
            // This connection lives only in the block, so seeding is finished and closed before
            // the window opens the same file.
            ResultsDb db(Where());
            const QByteArray spectrum = Spectrum(appDir.path());
            for (const Seed& s : Seeds()) {
                ResultRecord r;
                r.Id = NewRecordId();
                r.TimeMs = Noon(s.Day);
                r.Sample = s.Sample;
                r.Type = s.Type;
                r.Material = s.Material;
                r.Operator = s.Operator;
                r.Station = s.Station;
                r.KEffPercent = s.KEff;
                r.VerdictK = s.Verdict;
                // Only disc-02 carries a spectrum and the other results. It serves the tests that
                // open a record or add it to the comparison set, and the rest stand for records
                // without a spectrum.
                if (QString(s.Sample) == "disc-02") {
                    r.CNF = 1.2345;
                    r.TanDeltaE4 = 151;
                    r.FMinKHz = 200;
                    r.FMaxKHz = 230.5;
                    r.Notes = "second disc";
                    r.Spectrum = spectrum;
                }
                // Ids are made anew in each run, so tests look them up here by sample name.
                ids[s.Sample] = r.Id;
                ASSERT_TRUE(db.Insert(r));
            }
        }
        // the type's tolerances: C 1.5 ± 0.2 nF, tan delta not judged, keff 47 ± 3 %
        Start({SampleType{"pzt-a", "1.5", "0.2", "0", "0", "47", "3", ""}});
        ui->PageControl1->setCurrentWidget(form->findChild<QWidget*>("TabSheetResults"));
        Page().WaitIdle();
        // Every test starts from all seven records with no filter set.
        ASSERT_EQ(Status(), "7 records");
    }
    // The variable belongs to the whole process and would otherwise carry over to later tests.
    void TearDown() override { qunsetenv("QUARVEX_RESULTS_DB"); }

    // Names the same file as the sqlite: URL in SetUp, for tests that look into the database
    // beside the page.
    ResultsLocation Where() const {
        ResultsLocation where;
        where.Path = dbFile;
        return where;
    }
    ResultsPage& Page() { return form->resultsPage(); }
    // Looks a control up by type and object name. A missing one is reported by name and returned
    // as null; an ASSERT is not possible here because the function returns a value.
    template <class W> W* Find(const char* name) {
        W* w = form->findChild<W*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    QTableView* Table() { return Find<QTableView>("TableResults"); }
    QString Status() { return Find<QLabel>("LabelResultsStatus")->text(); }
    // The samples of the table's rows, every page fetched.
    QStringList Samples() {
        // Rows arrive only once the page is idle, so each fetch is followed by a wait before
        // asking for more. Column 1 holds the sample. The call leaves the model fully loaded,
        // which is why the paging test below reads rowCount instead.
        QAbstractItemModel* m = Table()->model();
        while (m->canFetchMore({})) {
            m->fetchMore({});
            Page().WaitIdle();
        }
        QStringList names;
        for (int row = 0; row < m->rowCount(); ++row)
            names << m->index(row, 1).data().toString();
        return names;
    }
    // Finds a column by its exact header text, so tests do not depend on the column order. An
    // unknown title is reported as a failure and gives column 0.
    int Column(const char* title) {
        QAbstractItemModel* m = Table()->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == title) return c;
        ADD_FAILURE() << "no column " << title;
        return 0;
    }
    // The row holds only for the present filter and sort order, so it is asked for again after
    // each change. It is -1 for a sample that is not listed.
    int RowOf(const QString& sample) { return static_cast<int>(Samples().indexOf(sample)); }
    // Does not wait for the search it starts, so that a test can change several filters in a row.
    // The ASSERT leaves only this helper; the calling test goes on.
    void Pick(const char* combo, const QString& text) {
        QComboBox* box = Find<QComboBox>(combo);
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << combo << " has no " << text.toStdString();
        box->setCurrentIndex(i);
    }
    void SelectRow(int row) {
        // Makes the row current and selects the whole of it, replacing any earlier selection.
        Table()->selectionModel()->setCurrentIndex(
            Table()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Runs a context menu action without opening the menu, then waits for the work it starts.
    void Trigger(const char* action) {
        Find<QAction>(action)->trigger();
        Page().WaitIdle();
    }
    // The value column from top to bottom: count, mean, standard deviation, minimum, maximum, Cp,
    // Cpk and the share out of tolerance. Tests address the figures by these positions, 0 to 7.
    QStringList StatsTexts() {
        auto* stats = Find<QTableWidget>("TableResultsStats");
        QStringList texts;
        for (int i = 0; i < stats->rowCount(); ++i)
            texts << stats->item(i, 0)->text();
        return texts;
    }

    QString dbFile;
    // Record id by sample name.
    std::map<QString, QString> ids;
};

// The page as the window shows it: the tab, the two rows of filters with
// their captions, the table above the statistics box and the charts, the
// table's context actions in their order, the status line at the bottom.
TEST_F(ResultsPageTest, EachControlSitsInItsPlace) {
    auto* page = Find<QWidget>("TabSheetResults");
    QTabWidget* pages = ui->PageControl1;
    // Results is the last tab.
    EXPECT_EQ(pages->indexOf(page), pages->count() - 1);
    EXPECT_EQ(pages->tabText(pages->indexOf(page)), "Results");

    QLayout* layout = page->layout();
    // The three items are the filter grid, the splitter and the status label, checked in this
    // order below.
    ASSERT_EQ(layout->count(), 3);
    auto* filters = qobject_cast<QGridLayout*>(layout->itemAt(0)->layout());
    ASSERT_TRUE(filters);
    // a caption by its text, a control by its name
    const auto cell = [filters](int row, int column) {
        // An empty cell has no item. It is written as "<empty>" so that a gap shows up in the
        // compared text instead of being skipped.
        QLayoutItem* item = filters->itemAtPosition(row, column);
        QWidget* w = item ? item->widget() : nullptr;
        if (!w) return QString("<empty>");
        if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
        return w->objectName();
    };
    // One string for each grid row, with captions and object names in column order, nine cells
    // each.
    const std::string rows[] = {
        "Type: ComboResultsType From: DateResultsSince To: DateResultsUntil Verdict: ComboResultsVerdict "
        "ButtonResultsRefresh",
        "Material: ComboResultsMaterial Operator: ComboResultsOperator Station: ComboResultsStation Sample: "
        "EditResultsSample ButtonResultsExport",
    };
    for (int row = 0; row < 2; ++row) {
        QStringList shown;
        for (int column = 0; column < filters->columnCount(); ++column)
            shown << cell(row, column);
        EXPECT_EQ(shown.join(' ').toStdString(), rows[row]) << "row " << row;
    }
    // Column 7 holds the verdict box and the sample field, and takes the spare width.
    EXPECT_EQ(filters->columnStretch(7), 1);
    EXPECT_EQ(Find<QPushButton>("ButtonResultsRefresh")->text(), "Refresh");
    EXPECT_EQ(Find<QPushButton>("ButtonResultsExport")->text(), "Export CSV...");
    EXPECT_EQ(Find<QLineEdit>("EditResultsSample")->placeholderText(), "part of the sample name");
    QComboBox* verdict = Find<QComboBox>("ComboResultsVerdict");
    // The first entry, "all", stands for no filter; the filter test returns to it with index 0.
    QStringList verdicts;
    for (int i = 0; i < verdict->count(); ++i)
        verdicts << verdict->itemText(i);
    EXPECT_EQ(verdicts.join(' ').toStdString(), "all OK DEFECT");

    auto* split = qobject_cast<QSplitter*>(layout->itemAt(1)->widget());
    ASSERT_TRUE(split);
    EXPECT_EQ(split->orientation(), Qt::Vertical);
    ASSERT_EQ(split->count(), 2);
    EXPECT_EQ(split->widget(0), Table());
    // below the table: the statistics box, then the charts' area
    auto* stats = Find<QTableWidget>("TableResultsStats");
    auto* box = qobject_cast<QGroupBox*>(stats->parentWidget());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), "Statistics");
    // The box and the charts share one widget in the splitter, so the divider moves both against
    // the table.
    EXPECT_EQ(box->parentWidget(), split->widget(1));
    QStringList inBox;
    for (int i = 0; i < box->layout()->count(); ++i)
        inBox << box->layout()->itemAt(i)->widget()->objectName();
    EXPECT_EQ(inBox.join(' ').toStdString(), "ComboResultsQuantity TableResultsStats ButtonResultsPrint");
    EXPECT_EQ(Find<QPushButton>("ButtonResultsPrint")->text(), "Print...");
    QLayout* lower = split->widget(1)->layout();
    ASSERT_EQ(lower->count(), 2);
    EXPECT_EQ(lower->itemAt(0)->widget(), box);
    EXPECT_EQ(lower->itemAt(1)->widget(), Find<QWidget>("ResultsCharts"));

    // With this policy Qt builds the menu from the table's own actions, so their order in
    // actions() is the order in the menu.
    EXPECT_EQ(Table()->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList actions;
    for (const QAction* a : Table()->actions())
        actions << a->objectName() + ": " + a->text();
    EXPECT_EQ(actions.join(" | ").toStdString(), "ActionResultsOpen: Open on the Measurement Page | "
                                                 "ActionResultsAddToSet: Add Spectrum to Comparison Set | "
                                                 "ActionResultsDelete: Delete Record...");
    EXPECT_EQ(layout->itemAt(2)->widget(), Find<QLabel>("LabelResultsStatus"));
}

TEST_F(ResultsPageTest, FiltersNarrowTheTable) {
    // The default order is newest first, the seeds read backwards.
    const QStringList all{"plate, \"x\"", "disc-04", "ring-02", "ring-01", "disc-03", "disc-02", "disc-01"};
    EXPECT_EQ(Samples(), all);
    EXPECT_EQ(Find<QComboBox>("ComboResultsType")->count(), 4); // (all) and the three types
    // A filter setting and the samples it must leave, in table order. Set only changes the
    // controls; the loop below waits and compares.
    struct Case {
        const char* What;
        std::function<void()> Set;
        QStringList Found;
    };
    const std::vector<Case> cases{
        {"type", [&] { Pick("ComboResultsType", "pzt-b"); }, {"ring-02", "ring-01"}},
        {"material", [&] { Pick("ComboResultsMaterial", "mat-2"); }, {"ring-01", "disc-03"}},
        {"operator", [&] { Pick("ComboResultsOperator", "bob"); }, {"disc-04", "ring-01", "disc-02"}},
        {"station", [&] { Pick("ComboResultsStation", "lab-2"); }, {"ring-02", "ring-01", "disc-02"}},
        {"verdict OK",
         [&] { Pick("ComboResultsVerdict", "OK"); },
         {"disc-04", "ring-01", "disc-02", "disc-01"}},
        {"verdict DEFECT", [&] { Pick("ComboResultsVerdict", "DEFECT"); }, {"ring-02", "disc-03"}},
        {"sample typed",
         [&] { QTest::keyClicks(Find<QLineEdit>("EditResultsSample"), "disc-0"); },
         {"disc-04", "disc-03", "disc-02", "disc-01"}},
        {"from the 6th",
         [&] { Find<QDateEdit>("DateResultsSince")->setDate(QDate(2026, 3, 6)); },
         {"plate, \"x\"", "disc-04", "ring-02", "ring-01", "disc-03"}},
        {"up to the 4th inclusive",
         [&] { Find<QDateEdit>("DateResultsUntil")->setDate(QDate(2026, 3, 4)); },
         {"disc-02", "disc-01"}},
        {"type, station and dates",
         [&] {
             // pzt-a at lab-1 gives disc-01, disc-03 and disc-04 of the 2nd, 6th and 12th. The
             // dates 3rd to 11th leave only disc-03, so all the filters must apply together.
             Pick("ComboResultsType", "pzt-a");
             Pick("ComboResultsStation", "lab-1");
             Find<QDateEdit>("DateResultsSince")->setDate(QDate(2026, 3, 3));
             Find<QDateEdit>("DateResultsUntil")->setDate(QDate(2026, 3, 11));
         },
         {"disc-03"}},
        {"nothing matches",
         [&] {
             // Both values exist in the lists, but mat-3 was used only for a pzt-c sample, so the
             // result is empty.
             Pick("ComboResultsType", "pzt-b");
             Pick("ComboResultsMaterial", "mat-3");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A case that sets several controls starts several searches; only the state after the wait
        // is compared.
        c.Set();
        Page().WaitIdle();
        EXPECT_EQ(Samples(), c.Found);
        EXPECT_EQ(Status(), QString("%1 records").arg(c.Found.size()));
        // back to every record
        for (const char* combo : {"ComboResultsType", "ComboResultsMaterial", "ComboResultsOperator",
                                  "ComboResultsStation", "ComboResultsVerdict"})
            Find<QComboBox>(combo)->setCurrentIndex(0);
        // A date field has no empty state. Its minimum date is shown as "any" and means no limit.
        for (const char* date : {"DateResultsSince", "DateResultsUntil"}) {
            QDateEdit* edit = Find<QDateEdit>(date);
            edit->setDate(edit->minimumDate());
            EXPECT_EQ(edit->text(), "any");
        }
        Find<QLineEdit>("EditResultsSample")->clear();
        Page().WaitIdle();
        // ASSERT, because a filter left behind would falsify every later case.
        ASSERT_EQ(Samples(), all);
    }
    // No filter, not even one without matches, brings up a message.
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// The calendar of a date field that reads "any" opens at today's month; one
// holding a date opens at that date's month.
TEST_F(ResultsPageTest, ACalendarOfAnyOpensAtToday) {
    const QDate today = QDate::currentDate();
    for (const char* name : {"DateResultsSince", "DateResultsUntil"}) {
        SCOPED_TRACE(name);
        QDateEdit* edit = Find<QDateEdit>(name);
        // The first date is the one shown as "any", for which today's month is expected. The
        // second is a real date and must be shown itself.
        for (const QDate& date : {edit->minimumDate(), QDate(2026, 3, 6)}) {
            edit->setDate(date);
            const QDate shown = date == edit->minimumDate() ? today : date;
            // its arrow opens the calendar
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
            QCalendarWidget* calendar = edit->calendarWidget();
            ASSERT_TRUE(calendar->isVisible());
            EXPECT_EQ(calendar->yearShown(), shown.year());
            EXPECT_EQ(calendar->monthShown(), shown.month());
            EXPECT_EQ(edit->date(), date); // showing a month chooses no date
            // Closes the popup, so that the next click on the arrow opens it afresh with the new
            // date.
            calendar->window()->hide();
        }
        edit->setDate(edit->minimumDate());
    }
}

TEST_F(ResultsPageTest, ANewerFilterDropsTheOlderAnswer) {
    // With a quantity chosen the statistics are computed too, so the test can see whether they
    // follow the newer filter as well.
    Pick("ComboResultsQuantity", "keff [%]");
    Page().WaitIdle();
    int resets = 0;
    // Connected after the wait, so that resets from the earlier searches are not counted.
    QObject::connect(Table()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    Pick("ComboResultsType", "pzt-a"); // asked, not waited for
    Pick("ComboResultsType", "pzt-b");
    Page().WaitIdle();
    EXPECT_EQ(resets, 1); // only the newest search reached the table
    EXPECT_EQ(Samples(), QStringList({"ring-02", "ring-01"}));
    EXPECT_EQ(Status(), "2 records");
    // The count belongs to pzt-b, which has 2 records; the dropped pzt-a search would have given
    // 4.
    EXPECT_EQ(StatsTexts()[0], "2");
}

TEST_F(ResultsPageTest, RefreshShowsWhatAnotherStationAdded) {
    {
        ResultsDb other(Where()); // another program on the same file
        ResultRecord r;
        r.Id = NewRecordId();
        // Later than every seed, so the record must come first once it is shown.
        r.TimeMs = Noon(20);
        r.Sample = "late-01";
        r.Type = "pzt-d";
        ASSERT_TRUE(other.Insert(r));
    }
    // The page does not follow changes in the file by itself. The new record appears only after
    // Refresh.
    EXPECT_EQ(Samples().size(), 7);
    Find<QPushButton>("ButtonResultsRefresh")->click();
    Page().WaitIdle();
    EXPECT_EQ(Samples().value(0), "late-01");
    EXPECT_EQ(Status(), "8 records");
    // Refresh reads the filter lists again as well. Index 0 is "(all)", so a real type is found at
    // 1 or above.
    EXPECT_GE(Find<QComboBox>("ComboResultsType")->findText("pzt-d"), 1);
}

TEST_F(ResultsPageTest, HeaderClicksSortAndVerdictsHaveTheirColours) {
    QHeaderView* header = Table()->horizontalHeader();
    const int keff = Column("keff [%]");
    const auto click = [&] {
        // Scrolls first, because the column may be out of sight and the header position below
        // depends on the scrolling. The click goes to the middle of the section, away from the
        // edges where the header would start a resize.
        Table()->scrollTo(Table()->model()->index(0, keff));
        const int x = header->sectionViewportPosition(keff) + header->sectionSize(keff) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        Page().WaitIdle();
    };
    click();
    EXPECT_EQ(Page().Order().Key, "keff_percent");
    // Rising from 30.25 to 50.5, with the record without a keff at the end.
    EXPECT_EQ(Samples(), QStringList({"ring-01", "ring-02", "disc-01", "disc-04", "disc-02", "disc-03",
                                      "plate, \"x\""}));
    click();
    EXPECT_TRUE(Page().Order().Descending);
    // A second click on the same header reverses the order, but the record without a value stays
    // last instead of moving to the top.
    EXPECT_EQ(Samples(), QStringList({"disc-03", "disc-02", "disc-04", "disc-01", "ring-02", "ring-01",
                                      "plate, \"x\""}));
    // keff is shown with two decimals, so 50.5 reads "50.50".
    EXPECT_EQ(Table()->model()->index(0, keff).data().toString(), "50.50");

    const int verdict = Column("Verdict");
    const auto colour = [&](const QString& sample) {
        // The row is looked up at each call, since the clicks above have changed the order.
        return Table()->model()->index(RowOf(sample), verdict).data(Qt::ForegroundRole).value<QColor>();
    };
    EXPECT_EQ(colour("disc-03"), ToQColor(VerdictColor(Verdict::Defect)));
    EXPECT_EQ(colour("disc-02"), ToQColor(VerdictColor(Verdict::OK)));
    EXPECT_EQ(Table()->model()->index(RowOf("plate, \"x\""), verdict).data().toString(), "---");
    // Rules out that both checks above pass because the two verdicts share one colour.
    EXPECT_NE(colour("disc-03"), colour("disc-02"));
}

TEST_F(ResultsPageTest, StatisticsAgreeWithFiguresComputedHere) {
    Pick("ComboResultsQuantity", "keff [%]");
    Pick("ComboResultsType", "pzt-a");
    Page().WaitIdle();
    // computed here: keff of the pzt-a records against 47 ± 3
    const std::vector<double> v{45.0, 47.5, 50.5, 46.25};
    // The mean is 189.25 / 4 = 47.3125 and the squared deviations add up to 16.671875.
    double mean = 0, squares = 0;
    for (double x : v)
        mean += x / v.size();
    for (double x : v)
        squares += (x - mean) * (x - mean);
    // Divided by n - 1, as for a sample: sqrt(16.671875 / 3) is about 2.3574.
    const double sd = std::sqrt(squares / (v.size() - 1));
    // The band 44 .. 50 is 6 wide, so Cp is about 0.4242. The mean lies nearer to the upper limit,
    // 2.6875 away against 3.3125 from the lower, so the upper one decides Cpk, about 0.3800.
    const double cp = 6 / (6 * sd), cpk = std::min(50 - mean, mean - 44) / (3 * sd);
    const QStringList texts = StatsTexts();
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[0], "4");
    // In the order of table rows 1 to 6; row 0, the count, is checked above.
    const double want[] = {mean, sd, 45.0, 50.5, cp, cpk};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(texts[i + 1].toStdString());
        EXPECT_FALSE(texts[i + 1].contains(',')); // "." whatever the locale
        bool ok = false;
        // The texts are rounded to seven significant digits, which costs at most 5e-7 of the
        // value, so a relative 1e-6 leaves room for the rounding and little else.
        EXPECT_NEAR(texts[i + 1].toDouble(&ok), want[i], 1e-6 * std::fabs(want[i]));
        EXPECT_TRUE(ok);
    }
    EXPECT_EQ(texts[7], "25.0 %"); // 50.5 lies outside 44 .. 50
    // quarvex-cli gives the same figures: the type's tolerance as the
    // catalogue holds it now (the records hold none)
    QProcess cli;
    cli.start(QStringLiteral(QUARVEX_CLI),
              {"results", "stats", "--type", "pzt-a", "--quantity", "keff", "--json", "--db",
               "sqlite:" + dbFile, "--catalogue", appDir.file("QC.txt")});
    // Up to a minute for the program to finish. On a failure its error output goes into the test's
    // message.
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    // The JSON carries plain numbers, so they are formatted as the page does before the texts are
    // compared.
    EXPECT_EQ(QString::number(o["cp"].toDouble(), 'g', 7), texts[5]);
    EXPECT_EQ(QString::number(o["cpk"].toDouble(), 'g', 7), texts[6]);
    // The program gives a fraction and the page a percentage: 0.25 becomes "25.0 %".
    EXPECT_EQ(QString::number(o["out_of_tolerance"].toDouble() * 100, 'f', 1) + " %", texts[7]);
    // the points for the charts: oldest first
    ASSERT_EQ(Page().Points().size(), 4u);
    // disc-01 of the 2nd comes first and disc-04 of the 12th last, the reverse of the table's
    // default order.
    EXPECT_EQ(Page().Points()[0].Value, 45.0);
    EXPECT_EQ(Page().Points()[3].Id, ids["disc-04"]);

    // without a tolerance in the catalogue: no capability, no share
    for (const auto& [type, quantity] : {std::pair{"pzt-b", "keff [%]"}, std::pair{"pzt-a", "eps(rel)"}}) {
        // Two different reasons for a missing tolerance: pzt-b is not in the catalogue at all,
        // while pzt-a is there but has no tolerance for eps(rel).
        Pick("ComboResultsType", type);
        Pick("ComboResultsQuantity", quantity);
        Page().WaitIdle();
        const QStringList none = StatsTexts();
        // From position 5 on: Cp, Cpk and the share out of tolerance.
        EXPECT_EQ(none.mid(5), QStringList({"---", "---", "---"})) << type << " " << quantity;
    }
    EXPECT_EQ(StatsTexts()[0], "0"); // no eps(rel) stored
}

// Another database chosen that does not answer: nothing of the one before
// stays in sight (rows, lists, statistics, chart points), and the page says why.
TEST_F(ResultsPageTest, NothingOfThePreviousDatabaseStaysWhenTheNextDoesNotAnswer) {
    Pick("ComboResultsQuantity", "keff [%]");
    Page().WaitIdle();
    // Makes sure there are rows and figures that could be left behind.
    ASSERT_EQ(Samples().size(), 7);
    ASSERT_NE(StatsTexts()[0], "---");
    // A valid address at which no server answers, so the connection fails.
    qputenv("QUARVEX_RESULTS_DB", "postgresql://nobody@127.0.0.1:1/none");
    // Leaving the page and coming back makes it read the variable again and turn to the other
    // database.
    ui->PageControl1->setCurrentIndex(0);
    ui->PageControl1->setCurrentWidget(form->findChild<QWidget*>("TabSheetResults"));
    Page().WaitIdle();
    EXPECT_TRUE(Samples().isEmpty());
    // All eight figures are blanked, even the count: it reads "---" and not "0", which would stand
    // for a search that found nothing.
    EXPECT_EQ(StatsTexts(), QStringList(8, "---"));
    EXPECT_TRUE(Page().Points().empty());
    EXPECT_EQ(Find<QComboBox>("ComboResultsOperator")->count(), 1); // "(all)" alone
    // The status line names the database that failed.
    EXPECT_THAT(Status().toStdString(), testing::HasSubstr("postgresql://nobody@127.0.0.1:1/none"));
}

// The record is shown with its own sample and results; the Sample page keeps
// what the station typed, with which the next sample is measured and stored.
TEST_F(ResultsPageTest, DoubleClickOpensTheRecordOnTheMeasurementPage) {
    ui->Edit4->setText("station sample");
    ui->Edit8->setText("station operator");
    ui->Edit3->setText("station material");
    ui->Edit6->setText("station notes");
    ui->Edit11->setText("78.540");
    // Taken after the area field was filled, to show further down that opening a record leaves the
    // session's geometry alone.
    const double area = session.geometry.ElectrodeAreaMM2;
    const int row = RowOf("disc-02");
    // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
    // the table itself.
    const QRect cell = Table()->visualRect(Table()->model()->index(row, 1));
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(Table()->viewport(), Qt::LeftButton, {}, cell.center());
    Page().WaitIdle();
    EXPECT_EQ(ui->PageControl1->currentWidget(), ui->TabSheet3);
    // All 101 points of the stored spectrum arrived.
    EXPECT_EQ(ui->fastgraph1->Series[1].Points.size(), 101);
    // The record's own sample data goes into session.shown, while the edit fields checked next
    // keep the station's texts.
    EXPECT_EQ(session.shown.Get().Sample.Name, "disc-02");
    EXPECT_EQ(session.shown.Get().Sample.Operator, "bob");
    EXPECT_EQ(session.shown.Get().Sample.Material, "mat-1");
    EXPECT_EQ(ui->Edit4->text(), "station sample");
    EXPECT_EQ(ui->Edit8->text(), "station operator");
    EXPECT_EQ(ui->Edit3->text(), "station material");
    EXPECT_EQ(ui->Edit6->text(), "station notes");
    EXPECT_EQ(ui->Edit11->text(), "78.540");
    EXPECT_EQ(session.geometry.ElectrodeAreaMM2, area);
    // The stored results appear with each label's own number of decimals: 47.5 as "47.50", 1.2345
    // as "1.234500", 230.5 as "230.500".
    EXPECT_EQ(ui->Label30->text(), "47.50");
    EXPECT_EQ(ui->Label24->text(), "1.234500");
    EXPECT_EQ(ui->Label25->text(), "151");
    EXPECT_EQ(ui->Label28->text(), "200.000");
    EXPECT_EQ(ui->Label29->text(), "230.500");
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // a record without a spectrum says so and leaves the page as it is
    ui->PageControl1->setCurrentWidget(form->findChild<QWidget*>("TabSheetResults"));
    SelectRow(RowOf("disc-01"));
    Trigger("ActionResultsOpen");
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_THAT(dialogs.Messages[0].Text.toStdString(), testing::HasSubstr("disc-01 holds no spectrum"));
    // The record opened before is still the one shown.
    EXPECT_EQ(session.shown.Get().Sample.Name, "disc-02");
}

TEST_F(ResultsPageTest, ARecordJoinsTheComparisonSet) {
    SelectRow(RowOf("disc-02"));
    Trigger("ActionResultsAddToSet");
    // The record takes this place in the set: its box is ticked and carries the sample's name.
    EXPECT_TRUE(ui->CheckBox3->isChecked());
    EXPECT_EQ(ui->CheckBox3->text(), "disc-02");
    // Both curves, |Z| and theta, must arrive with all their points.
    EXPECT_EQ(ui->qgraph->Series[1].Points.size(), 101);
    EXPECT_EQ(ui->qgraph->Series[2].Points.size(), 101);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(ResultsPageTest, DeletingAsksFirst) {
    const struct {
        ModalResult Answer;
        // "No" has to come first, because the record must still exist for the "Yes" round.
        bool Kept;
    } cases[] = {{ModalResult::mrNo, true}, {ModalResult::mrYes, false}};
    for (const auto& c : cases) {
        // Emptied for each round, so that the count of 1 below covers this deletion alone.
        dialogs.Messages.clear();
        SelectRow(RowOf("ring-01"));
        // The answer is prepared before the action, which asks while it runs.
        dialogs.MessageAnswers = {c.Answer};
        Trigger("ActionResultsDelete");
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Confirmation);
        EXPECT_EQ(dialogs.Messages[0].Buttons, mbYesNo);
        EXPECT_THAT(dialogs.Messages[0].Text.toStdString(), testing::HasSubstr("\"ring-01\""));
        EXPECT_EQ(Samples().contains("ring-01"), c.Kept);
        // Looks into the database through a connection of its own, so a row that only vanished
        // from the table would not pass.
        EXPECT_EQ(ResultsDb(Where()).Find(ids["ring-01"]).has_value(), c.Kept);
    }
    // Only the confirmed record is gone, 7 - 1 = 6.
    EXPECT_EQ(Samples().size(), 6);
}

// Splits one CSV line (quotes around a text that holds a comma or a quote).
QStringList CsvCells(const QString& line) {
    // Starts with one empty cell, so there is always a last cell to append to and an empty line
    // gives one empty cell.
    QStringList cells{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        // Inside quotes a doubled quote stands for one quote character, and the second of the pair
        // is skipped. The name of the last seed is written as "plate, ""x""" and comes back as
        // plate, "x". This test must precede the next one, which would take the pair for an end
        // and a new start.
        if (quoted && ch == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            cells.back() += '"';
            ++i;
        } else if (ch == '"') {
            // A single quote opens or closes the quoted part and is not kept.
            quoted = !quoted;
        } else if (ch == ',' && !quoted) {
            // Only a comma outside quotes ends a cell. One at the end of the line leaves an empty
            // last cell.
            cells << QString();
        } else {
            cells.back() += ch;
        }
    }
    return cells;
}

TEST_F(ResultsPageTest, TheCsvExportReadsBackAsTheFilteredRecords) {
    Pick("ComboResultsOperator", "ann");
    Page().WaitIdle();
    const QString file = appDir.file("export.csv");
    // The answer to the file dialog that the export button opens.
    dialogs.FileAnswers = {FileAnswer{file}};
    Find<QPushButton>("ButtonResultsExport")->click();
    Page().WaitIdle();
    EXPECT_EQ(Status(), "4 records written to " + file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end in CR LF. Skipping empty parts drops the one after the last line end, leaving the
    // header and four records.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0] + "\r\n", ResultsCsvHeader()); // the columns of quarvex-cli results export
    // Columns are found by name below, so the test does not depend on their order.
    const QStringList names = CsvCells(lines[0]);
    ResultsDb db(Where());
    QStringList samples;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = CsvCells(line);
        // A comma in a sample name that was not quoted would give a cell too many here.
        ASSERT_EQ(cells.size(), names.size()) << line.toStdString();
        // The id leads back to the stored record, against which the cells are compared.
        const std::optional<ResultRecord> r = db.Find(cells[names.indexOf("id")]);
        ASSERT_TRUE(r);
        samples << cells[names.indexOf("sample")];
        EXPECT_EQ(cells[names.indexOf("sample")], r->Sample);
        EXPECT_EQ(cells[names.indexOf("operator")], "ann");
        const QString keff = cells[names.indexOf("keff_percent")];
        // An empty cell must mean that no keff is stored, as for the plate, and not a zero.
        EXPECT_EQ(keff.isEmpty() ? std::nullopt : std::optional(keff.toDouble()), r->KEffPercent);
        // The seeds lie at full seconds, so a time text without milliseconds loses nothing.
        EXPECT_EQ(QDateTime::fromString(cells[names.indexOf("time")], Qt::ISODate).toMSecsSinceEpoch(),
                  r->TimeMs);
    }
    // The export keeps the table's order, newest first.
    EXPECT_EQ(samples, QStringList({"plate, \"x\"", "ring-02", "disc-03", "disc-01"}));
}

TEST_F(ResultsPageTest, PagesComeAsTheTableScrollsAndARecordCanBeSelected) {
    {
        ResultsDb db(Where());
        // One transaction for all the inserts; SQLite would otherwise commit each of them on its
        // own, which is slow.
        db.Begin();
        for (int i = 0; i < 2 * ResultsPage::kPageRows + 50; ++i) {
            ResultRecord r;
            r.Id = QString("bulk-%1").arg(i, 4, 10, QChar('0'));
            // One minute further back for each record, all before the first seed. The seven seeds
            // therefore stay on top, and the last bulk record, 450 minutes before noon, is the
            // oldest of all.
            r.TimeMs = Noon(1) - 60000LL * (i + 1);
            r.Sample = r.Id;
            r.Type = "bulk";
            r.KEffPercent = 40 + i % 10;
            ASSERT_TRUE(db.Insert(r));
        }
        db.Commit();
    }
    Find<QPushButton>("ButtonResultsRefresh")->click();
    Page().WaitIdle();
    QAbstractItemModel* m = Table()->model();
    EXPECT_EQ(m->rowCount(), ResultsPage::kPageRows); // one page, not the whole table
    // Reaching the end of the scroll range makes the view ask the model for one more page.
    Table()->verticalScrollBar()->setValue(Table()->verticalScrollBar()->maximum());
    Page().WaitIdle();
    EXPECT_EQ(m->rowCount(), 2 * ResultsPage::kPageRows);

    // the oldest record lies on a page not fetched yet
    Page().SelectRecord("bulk-0449");
    Page().WaitIdle();
    // Selecting the record fetched what was missing: 450 bulk records and 7 seeds. The oldest is
    // in the last row, 456.
    EXPECT_EQ(m->rowCount(), 457);
    EXPECT_EQ(Table()->currentIndex().row(), 456);
    EXPECT_EQ(Table()->currentIndex().data(ResultsTableModel::kIdRole).toString(), "bulk-0449");
}

TEST_F(ResultsPageTest, PrintRunsTheHandlerTheChartsLeave) {
    QPushButton* print = Find<QPushButton>("ButtonResultsPrint");
    EXPECT_TRUE(print->isEnabled()); // the charts' report is there from the start
    // An empty handler means there is nothing to print, so the button goes grey.
    Page().SetPrintHandler({});
    EXPECT_FALSE(print->isEnabled());
    int printed = 0;
    // A new handler replaces the former one and enables the button again at once.
    Page().SetPrintHandler([&] { ++printed; });
    EXPECT_TRUE(print->isEnabled());
    print->click();
    EXPECT_EQ(printed, 1);
}

} // namespace

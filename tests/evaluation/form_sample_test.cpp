// The "Sample" page on the real window: the shapes with their dimension
// fields, the electrode distance and area with their defaults, the sample
// name and "OK".
#include "chart/fastgraph.h"
#include "tests/evaluation/sampleform.h"

#include <QPlainTextEdit>
#include <cmath>
#include <numbers>

namespace {

using Field = QLineEdit* Ui::TForm1::*;

// A member pointer names a field without being tied to one window, so a table row built once can
// be applied through ui->* to whichever form is current.
struct Typed {
    Field field;
    QString text;
};

class SamplePage : public SampleForm {
  protected:
    void SetUp() override { Start(); }
};

// Each row starts a new form, picks the shape, enters the texts in order, then compares the three
// fields and the stored area. The field texts are rounded to three decimals while the stored area
// is not: a disc of diameter 20 shows 314.159 but must hold 100 times pi.
TEST_F(SamplePage, GeometryTable) {
    struct Case {
        const char* name;
        int shape;
        std::vector<Typed> typed;
        // Expected texts of Edit10, Edit5 and Edit11, in that order.
        QString first, second, area;
        double areaMM2;
    };
    // A circle's area is its diameter squared times this factor, and a ring's is the difference of
    // the two squares times it: diameters 20 and 10 give 300 * pi / 4 = 235.619.
    const double quarterPi = std::numbers::pi / 4;
    // Where only the area is known the dimensions follow from it: a disc of 100 has the diameter
    // sqrt(400 / pi) = 11.284, and a rectangle of 2 becomes a square with sides of 1.414.
    const Case cases[] = {
        {"disc from the form's area", 1, {}, "11.284", "0", "100.000", 100},
        {"disc from its diameter",
         1,
         {{&Ui::TForm1::Edit10, "20"}},
         "20.000",
         "0",
         "314.159",
         100 * std::numbers::pi},
        {"disc from a small area", 1, {{&Ui::TForm1::Edit11, "12.5"}}, "3.989", "0", "12.500", 12.5},
        // the outer diameter is read back as typed, "11.284", not the exact one
        {"ring: inner diameter 0 becomes 10",
         3,
         {{&Ui::TForm1::Edit5, "0"}},
         "11.284",
         "10.000",
         "21.464",
         (11.284 * 11.284 - 100) * quarterPi},
        {"ring: inner diameter left empty",
         3,
         {{&Ui::TForm1::Edit10, "20"}, {&Ui::TForm1::Edit5, ""}},
         "20.000",
         "10.000",
         "235.619",
         300 * quarterPi},
        {"ring: inner above outer gives a negative area",
         3,
         {{&Ui::TForm1::Edit10, "5"}, {&Ui::TForm1::Edit5, "6"}},
         "5.000",
         "6.000",
         "-8.639",
         -11 * quarterPi},
        {"rectangle from the area, then length and width",
         2,
         {{&Ui::TForm1::Edit10, "4"}, {&Ui::TForm1::Edit5, "2.5"}},
         "4.000",
         "2.500",
         "10.000",
         10},
        {"rectangle from a typed area", 2, {{&Ui::TForm1::Edit11, "2"}}, "1.414", "1.414", "2.000", 2},
        {"arbitrary: the area as typed, dimensions untouched",
         0,
         {{&Ui::TForm1::Edit11, "55.5"}},
         "10.000",
         "10.000",
         "55.500",
         55.5},
        {"area 0 becomes 100", 1, {{&Ui::TForm1::Edit11, "0"}}, "11.284", "0", "100.000", 100},
        {"area that is no number becomes 100",
         0,
         {{&Ui::TForm1::Edit11, "abc"}},
         "10.000",
         "10.000",
         "100.000",
         100},
        {"diameter 0 becomes 10", 1, {{&Ui::TForm1::Edit10, "0"}}, "10.000", "0", "78.540", 100 * quarterPi},
        {"length that is no number becomes 10",
         2,
         {{&Ui::TForm1::Edit10, "x"}},
         "10.000",
         "10.000",
         "100.000",
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries of one row would otherwise carry over into the next. Rows that type only an area
        // or one dimension rely on the starting values of the other fields.
        form.reset();
        Start();
        // Rows with shape 0 run on the selection the form starts with.
        if (c.shape != 0) ChooseShape(c.shape);
        for (const Typed& t : c.typed)
            Enter(ui->*t.field, t.text);
        EXPECT_EQ(ui->Edit10->text(), c.first);
        EXPECT_EQ(ui->Edit5->text(), c.second);
        EXPECT_EQ(ui->Edit11->text(), c.area);
        // The tolerance only absorbs floating-point error; it is far below the three-decimal
        // rounding, so an area read back from its displayed text would fail for the disc of
        // diameter 20.
        EXPECT_NEAR(session.geometry.ElectrodeAreaMM2, c.areaMM2, 1e-9);
    }
}

TEST_F(SamplePage, ShapesShowTheirDimensionFields) {
    struct Case {
        int shape;
        QString first, second; // empty: hidden
    };
    // All rows run on the same form, so their order matters: 3 after 0 must bring both fields
    // back, and 1 after 3 must hide the second one again.
    const Case cases[] = {
        {1, "Diameter [mm]", ""},
        {2, "Length [mm]", "Width [mm]"},
        {3, "Outer Diameter [mm]", "Inner Diameter [mm]"},
        {0, "", ""},
        {3, "Outer Diameter [mm]", "Inner Diameter [mm]"},
        {1, "Diameter [mm]", ""},
    };
    // at start only the area is shown
    EXPECT_TRUE(ui->Label11->isHidden());
    EXPECT_TRUE(ui->Edit10->isHidden());
    EXPECT_TRUE(ui->Label13->isHidden());
    EXPECT_TRUE(ui->Edit5->isHidden());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ChooseShape(c.shape);
        // In Qt isVisible() is true only if every ancestor is shown as well, so these checks also
        // need the sample page to be the current tab.
        EXPECT_EQ(ui->Label11->isVisible(), !c.first.isEmpty());
        EXPECT_EQ(ui->Edit10->isVisible(), !c.first.isEmpty());
        EXPECT_EQ(ui->Label13->isVisible(), !c.second.isEmpty());
        EXPECT_EQ(ui->Edit5->isVisible(), !c.second.isEmpty());
        // The caption is compared only while it is shown; the text of a hidden label is left open.
        if (!c.first.isEmpty()) {
            EXPECT_EQ(ui->Label11->text(), c.first);
        }
        if (!c.second.isEmpty()) {
            EXPECT_EQ(ui->Label13->text(), c.second);
        }
    }
}

TEST_F(SamplePage, ElectrodeDistanceAndItsDefault) {
    // The 0 comes after 2.5 on the same form, so 1.000 shows that the default is put in and not
    // the previous distance kept.
    const struct {
        QString typed, shown;
        double mm;
    } cases[] = {{"2.5", "2.500", 2.5}, {"0", "1.000", 1.0}, {"x", "1.000", 1.0}};
    for (const auto& c : cases) {
        Enter(ui->Edit9, c.typed);
        EXPECT_EQ(ui->Edit9->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(session.geometry.ElectrodeDistanceMM, c.mm) << c.typed.toStdString();
    }
}

TEST_F(SamplePage, EnterRunsTheExitHandlerOfEachField) {
    ChooseShape(2); // both dimension fields shown
    const struct {
        Field field;
        QString typed, shown;
    } cases[] = {{&Ui::TForm1::Edit4, "a:b", "a_b"},
                 {&Ui::TForm1::Edit5, "3", "3.000"},
                 {&Ui::TForm1::Edit9, "2", "2.000"},
                 {&Ui::TForm1::Edit10, "4", "4.000"},
                 {&Ui::TForm1::Edit11, "50", "50.000"}};
    // Each field is checked right after its own entry, since a later one may rewrite it: for a
    // rectangle, a typed area also sets length and width.
    for (const auto& c : cases) {
        TypeAndReturn(ui->*c.field, c.typed);
        EXPECT_EQ((ui->*c.field)->text(), c.shown) << c.typed.toStdString();
    }
}

TEST_F(SamplePage, SampleNameIsFileSafeAndTitlesTheChart) {
    Enter(ui->Edit4, "a/b:c");
    EXPECT_EQ(ui->Edit4->text(), "a_b_c");
    EXPECT_EQ(ui->fastgraph1->Title, "a_b_c");

    // Both forbidden characters are replaced one for one, so the safe name still has 81 characters
    // and the title loses just the last y.
    const QString longName = QString(40, u'x') + "<>" + QString(39, u'y'); // 81 characters
    Enter(ui->Edit4, longName);
    const QString safe = QString(40, u'x') + "__" + QString(39, u'y');
    EXPECT_EQ(ui->Edit4->text(), safe); // the field keeps the whole name
    EXPECT_EQ(ui->fastgraph1->Title, safe.left(80));
    EXPECT_EQ(ui->fastgraph1->Title.size(), 80);
}

TEST_F(SamplePage, OkShowsTheMeasurementPage) {
    // Without this precondition the test would also pass if the measurement page were already open
    // before the click.
    ASSERT_EQ(ui->PageControl1->currentWidget(), ui->TabSheet2);
    QTest::mouseClick(ui->Button18, Qt::LeftButton);
    EXPECT_EQ(ui->PageControl1->currentWidget(), ui->TabSheet3);
    EXPECT_EQ(ui->PageControl1->tabText(ui->PageControl1->currentIndex()), "Measurement");
}

} // namespace

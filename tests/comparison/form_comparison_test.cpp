// The comparison page on the real window: slots filled from diagrams and data
// tables, the curve kind and the slot switches, the range fields, a new set,
// the set saved as a picture and the eleventh curve.
#include "base/textfile.h"
#include "comparison/curveslots.h"
#include "records/datatable.h"
#include "tests/instrument/measuringform.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace {

// A stored measurement: |Z| in series 3 and theta in series 4 with `n`
// points; `scale` tells the files apart. Series 1 and 2 hold other values
// so that a copy of the wrong series shows.
QString WriteDiagram(const QString& path, double scale, int n = 5) {
    // With `n` = 5 and `scale` = 2 the frequencies run from 10 to 50, |Z| from 200 to 204 and
    // theta from 0 down to -8. The first |Z| value is 100 times `scale`, so later checks for 200
    // or 300 name the file a curve came from.
    TFastGraph g;
    for (int i = 0; i < n; ++i) {
        const double f = 10.0 * (i + 1);
        g.AddPoint(1, f, -1);
        g.AddPoint(2, f, -2);
        g.AddPoint(3, f, scale * (100 + i));
        g.AddPoint(4, f, -scale * i);
    }
    g.SaveToFile(path);
    return path;
}

// The rows pass through DataTableLines, so the tests read the layout the program itself writes.
// The path is returned so that a call can stand directly inside Add.
QString WriteTable(const QString& path, const std::vector<DataTableRow>& rows) {
    DataTableHeader h;
    h.SampleName = "t1";
    WriteTextLines(path, DataTableLines(h, rows));
    return path;
}

// Two numberings are in use here: Box takes a slot from 1 to 10, Visible takes a series from 1 to
// 20. Slot n owns series 2n-1 for |Z| and 2n for theta, so slot 2 is series 3 and 4.
struct ComparisonForm : MeasuringForm {
    TFastGraph& q() const { return *ui->qgraph; }
    // Callers append the file name without a separator, so the path has to end with one.
    QString Dir() const { return appDir.path(); }
    // "Add Curve to Set..." answered with the file (type entry 2 for a table).
    void Add(const QString& file, int typeEntry = 0) {
        // The answer has to be queued before the click, because the click is what opens the dialog
        // that takes it.
        dialogs.FileAnswers.push_back(FileAnswer{file, typeEntry});
        ui->Button19->click();
    }
    // The lookup goes by object name and findChild gives null when no such box exists. The tests
    // use the result unchecked, so renaming a box in the form means changing the table below too.
    QCheckBox* Box(int slot) const { return form->findChild<QCheckBox*>(SlotBoxName(slot)); }
    static QString SlotBoxName(int slot) {
        // The box numbers are not consecutive: 5 is left out, so slot 2 is CheckBox4 but slot 3 is
        // CheckBox6. The index is not checked, so `slot` must lie in 1 to 10.
        static const int numbers[] = {3, 4, 6, 7, 8, 9, 10, 11, 12, 13};
        return QStringLiteral("CheckBox%1").arg(numbers[slot - 1]);
    }
    bool Visible(int series) const { return q().Series[series].Visible; }
};

TEST(ComparisonPage, SlotColorsAndStartState) {
    ComparisonForm f;
    // A TColor keeps red in its lowest byte, so 0x0000FF is the clRed that the next test expects
    // for slot 1, and 0xFF0000 is blue.
    const TColor colors[] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF, 0xFFFF00,
                             0xFF00FF, 0x000080, 0x800000, 0x008000, 0x008080};
    for (int slot = 1; slot <= 10; ++slot) {
        SCOPED_TRACE(slot);
        for (int s : {2 * slot - 1, 2 * slot}) {
            EXPECT_EQ(f.q().Series[s].Color, colors[slot - 1]);
            EXPECT_EQ(f.q().Series[s].Axis, 0);
            EXPECT_EQ(f.q().Series[s].Width, 1);
            EXPECT_EQ(f.q().Series[s].Style, psSolid);
        }
        // A slot that was never filled reads "empty", while one cleared by a new set reads "leer".
        // The tests below use the difference to tell whether clearing took place.
        EXPECT_EQ(f.Box(slot)->text(), "empty");
        EXPECT_EQ(FromQColor(f.Box(slot)->palette().color(QPalette::WindowText)), colors[slot - 1]);
    }
    EXPECT_EQ(f.q().Title, "Curve Comparison");
    EXPECT_TRUE(f.q().YAxis.Log);
}

TEST(ComparisonPage, FirstCurveGoesToSlotOneInRed) {
    ComparisonForm f;
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    ASSERT_EQ(f.dialogs.Files.size(), 1);
    // This refers into the list of recorded dialogs, so it is read completely before the next Add
    // makes the list grow.
    const FileDialogRequest& r = f.dialogs.Files[0].Request;
    EXPECT_EQ(r.Title, "Open Diagram...");
    EXPECT_EQ(r.Filter, "Diagram (dia)|*.dia|Datatable (txt)|*.txt");
    EXPECT_EQ(r.FilterIndex, 1);
    EXPECT_EQ(r.DefaultExt, "dia");

    // Series 3 and 4 of the file land in series 1 and 2 of the page. Had the file's own series 1
    // and 2 been copied, every Y would be -1 or -2.
    const TFastPointList& z = f.q().Series[1].Points;
    const TFastPointList& theta = f.q().Series[2].Points;
    ASSERT_EQ(z.size(), 5u);
    ASSERT_EQ(theta.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(z[i].X, 10.0 * (i + 1));
        EXPECT_DOUBLE_EQ(z[i].Y, 100 + i);
        EXPECT_DOUBLE_EQ(theta[i].Y, -i);
    }
    EXPECT_EQ(f.q().Series[1].Color, clRed);
    EXPECT_TRUE(f.Visible(1));
    // Theta is loaded along with |Z| but stays hidden, since the page starts with the impedance
    // kind selected.
    EXPECT_FALSE(f.Visible(2));
    EXPECT_TRUE(f.Box(1)->isChecked());
    EXPECT_EQ(f.Box(1)->text(), "a.dia");
    EXPECT_TRUE(f.ui->tmpgraph->Series[3].Points.empty()); // the buffer is emptied
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());

    f.Add(WriteDiagram(f.Dir() + "b.dia", 2));
    EXPECT_EQ(f.q().Series[3].Points.Count(), 5);
    EXPECT_DOUBLE_EQ(f.q().Series[3].Points[0].Y, 200);
    EXPECT_EQ(f.Box(2)->text(), "b.dia");
    EXPECT_EQ(f.q().Series[1].Points.Count(), 5); // slot 1 untouched
}

TEST(ComparisonPage, NewSetAnsweredYesEmptiesItAndTheNextCurveGoesToSlotOne) {
    ComparisonForm f;
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    f.Add(WriteDiagram(f.Dir() + "b.dia", 2));
    f.dialogs.MessageAnswers.push_back(ModalResult::mrYes);
    f.ui->Button20->click();
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.dialogs.Messages[0].Text, "Delete Set?");
    EXPECT_EQ(f.dialogs.Messages[0].Buttons, mbYesNo);
    for (int slot = 1; slot <= 10; ++slot) {
        EXPECT_EQ(f.Box(slot)->text(), "leer");
        EXPECT_FALSE(f.Box(slot)->isChecked());
        EXPECT_TRUE(f.q().Series[2 * slot - 1].Points.empty());
    }
    // Clearing also sets the fill position back: without that, this third file would go to slot 3
    // instead of slot 1.
    f.Add(WriteDiagram(f.Dir() + "c.dia", 3));
    EXPECT_EQ(f.Box(1)->text(), "c.dia");
    EXPECT_DOUBLE_EQ(f.q().Series[1].Points[0].Y, 300);
    EXPECT_TRUE(f.Visible(1));
    EXPECT_EQ(f.Box(2)->text(), "leer");
}

TEST(ComparisonPage, NewSetAnsweredNoChangesNothing) {
    ComparisonForm f;
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    f.dialogs.MessageAnswers.push_back(ModalResult::mrNo);
    f.ui->Button20->click();
    EXPECT_EQ(f.Box(1)->text(), "a.dia");
    EXPECT_TRUE(f.Box(1)->isChecked());
    EXPECT_EQ(f.q().Series[1].Points.Count(), 5);
    EXPECT_TRUE(f.Visible(1));
    // An untouched slot still reading "empty" shows that the clearing did not run at all, as it
    // would have left "leer" here.
    EXPECT_EQ(f.Box(2)->text(), "empty");
}

TEST(ComparisonPage, CurveAddedWhilePhaseIsShownAppearsAtOnce) {
    ComparisonForm f;
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    f.ui->RadioGroup1_1->click(); // "Phase theta"
    EXPECT_FALSE(f.Visible(1));
    EXPECT_TRUE(f.Visible(2));
    // The new curve takes slot 2, so its theta is series 4 and its |Z| is series 3. Visibility on
    // adding has to follow the selected kind, not default to |Z|.
    f.Add(WriteDiagram(f.Dir() + "b.dia", 2));
    EXPECT_TRUE(f.Visible(4));
    EXPECT_FALSE(f.Visible(3));

    f.ui->RadioGroup1_0->click(); // "Impedance |Z|": all checked slots' |Z|, no phase
    for (int s : {1, 3})
        EXPECT_TRUE(f.Visible(s)) << s;
    // The even series cover the theta of all ten slots, including the eight that hold no curve.
    for (int s = 2; s <= 20; s += 2)
        EXPECT_FALSE(f.Visible(s)) << s;
}

TEST(ComparisonPage, UncheckingHidesOnlyTheShownKindAndTheKindFollowsTheBoxes) {
    ComparisonForm f;
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    f.Add(WriteDiagram(f.Dir() + "b.dia", 2));
    // Going to phase and back means the visible flags tested next were set by the kind switch and
    // not merely left over from adding the curves.
    f.ui->RadioGroup1_1->click();
    f.ui->RadioGroup1_0->click();
    ASSERT_TRUE(f.Visible(1));
    f.Box(1)->click(); // unchecked while |Z| is shown
    EXPECT_FALSE(f.Visible(1));
    EXPECT_FALSE(f.Visible(2));
    EXPECT_TRUE(f.Visible(3));

    f.ui->RadioGroup1_1->click(); // the phase of slot 1 stays hidden, slot 2's shows
    EXPECT_FALSE(f.Visible(2));
    EXPECT_TRUE(f.Visible(4));
    EXPECT_FALSE(f.Visible(1));
    EXPECT_FALSE(f.Visible(3));

    f.Box(1)->click(); // checked again: its phase shows, its |Z| is not touched
    EXPECT_TRUE(f.Visible(2));
    EXPECT_FALSE(f.Visible(1));
}

TEST(ComparisonPage, DataTableColumnsTwoAndThreeBecomeTheCurves) {
    ComparisonForm f;
    // The first column is the frequency. The second row therefore becomes the point (2.5, 1000.5)
    // in series 1 and (2.5, -45.25) in series 2.
    const QString table =
        WriteTable(f.Dir() + "t.txt", {{1.5, 2000.25, -88.5}, {2.5, 1000.5, -45.25}, {3.5, 500.125, 10.0}});
    f.Add(table, 2);
    // The request still proposes entry 1, the diagram type; the 2 passed to Add is the choice made
    // in the dialog's answer.
    EXPECT_EQ(f.dialogs.Files[0].Request.FilterIndex, 1);
    ASSERT_EQ(f.q().Series[1].Points.Count(), 3);
    ASSERT_EQ(f.q().Series[2].Points.Count(), 3);
    EXPECT_DOUBLE_EQ(f.q().Series[1].Points[1].X, 2.5);
    EXPECT_DOUBLE_EQ(f.q().Series[1].Points[1].Y, 1000.5);
    EXPECT_DOUBLE_EQ(f.q().Series[2].Points[2].Y, 10.0);
    EXPECT_DOUBLE_EQ(f.q().Series[2].Points[0].Y, -88.5);
    EXPECT_EQ(f.Box(1)->text(), "t.txt");
}

TEST(ComparisonPage, DamagedTableFillsNoSlot) {
    ComparisonForm f;
    const QString table = WriteTable(f.Dir() + "bad.txt", {{1.5, 2000.25, -88.5}});
    QStringList lines = ReadTextLines(table);
    lines << "2.5 abc -1";
    WriteTextLines(table, lines);
    f.Add(table, 2);
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    // The table with its one good row takes 21 lines, so the appended line is number 22, counted
    // from 1. A change in the length of the table's header moves this number.
    EXPECT_TRUE(f.dialogs.Messages[0].Text.contains("line 22")) << f.dialogs.Messages[0].Text.toStdString();
    // The good row ahead of the damaged line must not reach the chart either: a table is taken
    // whole or not at all.
    EXPECT_TRUE(f.q().Series[1].Points.empty());
    EXPECT_EQ(f.Box(1)->text(), "empty");
    EXPECT_FALSE(f.Box(1)->isChecked());
    // a good file afterwards goes to slot 1, without the damaged file's rows
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    EXPECT_EQ(f.q().Series[1].Points.Count(), 5);
}

TEST(ComparisonPage, MissingFileIsAnErrorAndFillsNoSlot) {
    ComparisonForm f;
    f.Add(f.Dir() + "none.dia");
    EXPECT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.Box(1)->text(), "empty");
    EXPECT_TRUE(f.q().Series[1].Points.empty());
}

TEST(ComparisonPage, EleventhCurveIsRefused) {
    ComparisonForm f;
    for (int slot = 1; slot <= 10; ++slot)
        f.Add(WriteDiagram(f.Dir() + QString("s%1.dia").arg(slot), slot));
    ASSERT_TRUE(f.dialogs.Messages.isEmpty());
    EXPECT_EQ(f.Box(10)->text(), "s10.dia");
    // Slot 10 is series 19 and 20, the last pair.
    EXPECT_EQ(f.q().Series[19].Points.Count(), 5);

    // The refusal has to come before the file dialog, which is why no answer is queued and the
    // count of dialogs stays at ten.
    f.ui->Button19->click(); // no file is asked for
    EXPECT_EQ(f.dialogs.Files.size(), 10);
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_TRUE(f.dialogs.Messages[0].Text.contains("ten curves"));
    EXPECT_TRUE(f.dialogs.Messages[0].Text.contains("New Set..."));
    EXPECT_EQ(f.q().Series[19].Points.Count(), 5);
    EXPECT_EQ(f.q().Series[20].Points.Count(), 5);
    EXPECT_EQ(f.Box(10)->text(), "s10.dia");
}

// Columns [first, last] of the right-most run of dark pixels in rows
// [top, bottom): runs closer than 4 columns belong together (one label).
std::pair<int, int> RightMostInk(const QImage& image, int top, int bottom) {
    // Only pixels darker than mid-grey count, so the faint edges of smoothed text do not widen a
    // run. The row limits are clamped to the image.
    auto inked = [&](int x) {
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            if (qGray(image.pixel(x, y)) < 128) return true;
        return false;
    };
    // When the rows hold no ink, `last` runs down to -1 and the result is {-1, -1}.
    int last = image.width() - 1;
    while (last >= 0 && !inked(last))
        --last;
    // The limit moves along with `first`: from ink at column 50, ink at 46 is still joined and the
    // search goes on down to 42, but if 46 to 49 are blank it ends there. This keeps the digits of
    // one label together.
    int first = last;
    for (int x = last - 1; x >= 0 && x >= first - 4; --x)
        if (inked(x)) first = x;
    return {first, last};
}

// A tick label at the chart's right edge is drawn whole inside the widget.
TEST(ComparisonPage, RightMostTickLabelIsWhole) {
    ComparisonForm f;
    f.form->show();
    f.ui->PageControl1->setCurrentWidget(f.ui->TabSheet5);
    const struct {
        const char* from;
        const char* to;
        const char* lastLabel;
    } cases[] = {{"100", "300", "300"}, {"150", "250", "250"}, {"1", "1000", "1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        f.ui->Edit18->setText(c.from);
        PressEnter(f.ui->Edit18);
        f.ui->Edit19->setText(c.to);
        PressEnter(f.ui->Edit19);
        // Pending layout and paint events are handled first, so that the grab shows the new range
        // at the final size.
        QApplication::processEvents();
        const QImage shown = f.q().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QFont font = f.q().font();
        // QFontInfo gives the pixel size really used, even for a font set in points. Setting it
        // explicitly makes the comparison image draw the text at the same size.
        const int h = QFontInfo(font).pixelSize();
        font.setPixelSize(h);
        // the label row: below the ticks, above the axis title
        const int axis = 1 + f.q().PlotRect.Bottom;
        // For a font 12 pixels high the rows searched run from 6 up to, but not including, 18
        // below the axis.
        const auto [first, last] = RightMostInk(shown, axis + h / 3 + 2, axis + (3 * h) / 2);
        // the same text drawn alone
        QImage alone(8 * h, 2 * h, QImage::Format_RGB32);
        // A new QImage has undefined contents, so without the fill stray dark pixels could count
        // as ink.
        alone.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&alone);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(h, QFontMetrics(font).ascent(), QString::fromLatin1(c.lastLabel));
        }
        const auto [aloneFirst, aloneLast] = RightMostInk(alone, 0, alone.height());
        // Ink in the very last column would mean that the label touches the edge and may be cut
        // off.
        EXPECT_LT(last, shown.width() - 1);
        // A label that lost part of a digit would be narrower than the same text drawn alone; one
        // pixel is allowed for rounding of its position.
        EXPECT_NEAR(last - first, aloneLast - aloneFirst, 1) << "ink from " << first << " to " << last;
    }
}

TEST(ComparisonPage, RangeFieldsKeepInsideTheAnalyzersRange) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"0", 0.04},        {"0.01", 0.04}, {"12.5", 12.5}, {"200000", 110000},
                 {"110000", 110000}, {"-5", 0.04},   {"abc", 0.04}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets a new window, so a limit left by the case before cannot make it pass.
        ComparisonForm f;
        f.ui->Edit18->setText(c.text);
        PressEnter(f.ui->Edit18);
        EXPECT_DOUBLE_EQ(f.q().XAxis.Min, c.expected);
        EXPECT_EQ(f.ui->Edit18->text(), c.text); // the text stays as typed
        // The same text goes into both fields, so the two ends become equal, for example 110000
        // and 110000 for "200000". Each end is limited by itself and neither pushes the other
        // away.
        f.ui->Edit19->setText(c.text);
        PressEnter(f.ui->Edit19);
        EXPECT_DOUBLE_EQ(f.q().XAxis.Max, c.expected);
    }
}

TEST(ComparisonPage, LogarithmicSwitch) {
    ComparisonForm f;
    f.ui->CheckBox14->click();
    EXPECT_FALSE(f.q().YAxis.Log);
    f.ui->CheckBox14->click();
    EXPECT_TRUE(f.q().YAxis.Log);
}

TEST(ComparisonPage, SaveSetAsBitmapAsksBeforeOverwriting) {
    ComparisonForm f;
    f.Add(WriteDiagram(f.Dir() + "a.dia", 1));
    f.ui->Edit19->setText("60"); // the curve's frequencies fill the chart's width
    PressEnter(f.ui->Edit19);
    const QString bmp = f.Dir() + "set.bmp";
    {
        QFile old(bmp);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The name comes without an extension; type entry 2 is the bitmap, so the file meant is
    // set.bmp, the one that already exists.
    f.dialogs.FileAnswers.push_back(FileAnswer{f.Dir() + "set", 2});
    f.dialogs.MessageAnswers.push_back(ModalResult::mrCancel);
    f.ui->Button21->click();
    const FileDialogRequest& r = f.dialogs.Files.back().Request;
    EXPECT_EQ(r.Title, "Save Set...");
    EXPECT_EQ(r.Filter, "Windows Metafile (wmf)|*.wmf|Bitmap (bmp)|*.bmp|Jpeg (jpg)|*.jpg");
    EXPECT_EQ(r.DefaultExt, "wmf");
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_EQ(f.dialogs.Messages[0].Text, "Overwrite Existing File?");
    EXPECT_EQ(f.dialogs.Messages[0].Buttons, mbOKCancel);
    // The three bytes of "old" are still there after Cancel.
    EXPECT_EQ(QFileInfo(bmp).size(), 3); // not written

    // Each queued answer serves one dialog, so the second attempt needs both the file and the
    // reply again.
    f.dialogs.FileAnswers.push_back(FileAnswer{f.Dir() + "set", 2});
    f.dialogs.MessageAnswers.push_back(ModalResult::mrOK);
    f.ui->Button21->click();
    QImage image(bmp, "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), f.q().size());
    // the red |Z| curve of slot 1 is in the picture
    bool red = false;
    // The search wants pure red and stops at the first such pixel. It relies on slot 1 being drawn
    // in clRed.
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
}

} // namespace

// The number fields of the real window, connected to the simulated analyzer
// "sim0": a decimal comma typed into a field is read exactly as a point; what
// the window sends, logs, computes and writes back into the field uses ".".
#include "base/misc.h"
#include "chart/fastgraph.h"
#include "tests/instrument/measuringform.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Typed {
    QLineEdit* Ui::TForm1::*field;
    QString text;  // with a decimal comma
    QString shown; // the field after it was left
};

struct Case {
    const char* name;
    std::vector<Typed> typed;     // typed and left in this order
    std::function<QString()> use; // the step that uses the values; what it used, sent or logged
    QString expected;
};

class FieldsForm : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shared_ = new MeasuringForm;
        shared_->form->show();
        shared_->Connect("sim0");
        shared_->dialogs.Messages.clear(); // the two calibration boxes
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }

    // Typed key by key as a user does, then left with Tab, which runs the
    // field's exit handler.
    void TypeAndLeave(QLineEdit* field, const QString& text) {
        for (QWidget* w = field; w; w = w->parentWidget())
            if (w->parentWidget() && w->parentWidget()->parentWidget() == ui->PageControl1)
                ui->PageControl1->setCurrentWidget(w);
        QApplication::setActiveWindow(f.form.get());
        QApplication::processEvents();
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        ASSERT_EQ(field->text(), text);
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_FALSE(field->hasFocus()) << field->objectName().toStdString();
    }

    static QString Fixed(int decimals, double v) {
        return QString::fromStdString(FormatFixed(1, decimals, v));
    }
    static QString Sent(const char* prefix) {
        QStringList found;
        for (const std::string& line : CommandsSent())
            if (QString::fromStdString(line).startsWith(QLatin1String(prefix)))
                found << QString::fromStdString(line);
        return found.join(" | ");
    }

    MeasuringForm& f = *shared_;
    Ui::TForm1* ui = shared_->ui;
    Session& session = shared_->session;
    static MeasuringForm* shared_;
};
MeasuringForm* FieldsForm::shared_ = nullptr;

TEST_F(FieldsForm, DecimalCommaReadsAsPoint) {
    const Case cases[] = {
        {"voltage level",
         {{&Ui::TForm1::Edit14, "0,25", "0.250"}},
         [&] {
             ui->Button17->click(); // "Apply"
             return Sent("POWMOD") + " / " + f.Log().filter("Voltagelevel").join("");
         },
         "POWMOD VOLT;POWE 0.250 / Voltagelevel = 0.250 set."},
        {"bias",
         {{&Ui::TForm1::Edit15, "-1,5", "-1.500"}},
         [&] {
             ui->Button17->click();
             return Sent("DCMOD") + " / " + f.Log().filter("Biaslevel").join("");
         },
         "DCMOD VOLT;DCV -1.500;DCO / Biaslevel = -1.500 set."},
        {"range fields",
         {{&Ui::TForm1::Edit1, "95,5", "95.500"}, {&Ui::TForm1::Edit2, "110,5", "110.500"}},
         [&] {
             return Sent("ST") + " / " + Fixed(3, f.graph->XAxis.Min) + " .. " + Fixed(3, f.graph->XAxis.Max);
         },
         // leaving the start field applies it with the stop shown, then the stop field
         "STAR 95500.000 | STOP 200000.000 | STAR 95500.000 | STOP 110500.000 / 95.500 .. 110.500"},
        {"spot frequency",
         {{&Ui::TForm1::Edit7, "2,5", "2.500"}},
         [&] {
             ui->Button8->click(); // "CT / eps / tand"
             return Sent("CENT");
         },
         "CENT 2500.000;SPAN 0;SING"},
        {"electrode distance",
         {{&Ui::TForm1::Edit9, "0,75", "0.750"}},
         [&] { return Fixed(6, session.geometry.ElectrodeDistanceMM); },
         "0.750000"},
        {"diameter",
         {{&Ui::TForm1::Edit10, "9,5", "9.500"}},
         [&] { return Fixed(3, session.geometry.ElectrodeAreaMM2) + " " + ui->Edit11->text(); },
         "70.882 70.882"},
        {"keff tolerance",
         {{&Ui::TForm1::Edit26, "2,2", "2.200000000"}},
         [&] { return Fixed(9, session.quality.QcKTol); },
         "2.200000000"},
        {"capacitance nominal",
         {{&Ui::TForm1::Edit21, "12,5", "12.500000000"}},
         [&] { return Fixed(9, session.quality.QcCapNominal); },
         "12.500000000"},
        {"comparison range",
         {{&Ui::TForm1::Edit18, "1,5", "1,5"}, {&Ui::TForm1::Edit19, "250,5", "250,5"}},
         [&] { return Fixed(3, ui->qgraph->XAxis.Min) + " .. " + Fixed(3, ui->qgraph->XAxis.Max); },
         "1.500 .. 250.500"},
    };
    // the diameter field shows for a circular disc
    ui->ComboBox3->setCurrentIndex(1);
    f.form->ComboBox3Change();
    for (const Case& c : cases) {
        for (const QChar mark : {QChar(','), QChar('.')}) {
            SCOPED_TRACE(std::string(c.name) + " with " + mark.toLatin1());
            f.form->zoom(100, 200); // a span of its own before every case
            ui->Memo2->clear();
            sicl::Transcript::Global().Clear();
            for (const Typed& t : c.typed) {
                QString text = t.text;
                TypeAndLeave(ui->*t.field, text.replace(',', mark));
            }
            const QString used = c.use();
            EXPECT_EQ(used, c.expected);
            for (const Typed& t : c.typed) {
                QString shown = t.shown;
                EXPECT_EQ((ui->*t.field)->text(), shown.replace(',', mark))
                    << (ui->*t.field)->objectName().toStdString();
            }
        }
    }
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
}

} // namespace

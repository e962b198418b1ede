// The main window as it opens: pages, menu, controls with their texts, lists
// and states, the session's start values and working folders, the layout at
// 800 x 600, and the exit handlers with the Enter key.
#include "app/controls.h"
#include "app/form1.h"
#include "app/session.h"
#include "base/errors.h"
#include "chart/fastgraph.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Builds a fresh main window for each test and checks it from the outside: the widgets through ui
// and Find, the state it writes into session, the messages it sends to dialogs, and the folders
// under appDir. The window is constructed but not shown in SetUp, so tests that need focus call
// ShowActive first, and the layout test shows it itself. Nothing connects an analyzer here, so the
// expected values are those of an unconnected start.
class FormTest : public ::testing::Test {
  protected:
    // Constructing the form already fills the session and creates the working folders, so tests
    // can check both without another call. The path under appDir makes backup/ and data/ land in
    // the temporary folder.
    void SetUp() override {
        form = std::make_unique<TForm1>(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
        ui = form->ui();
    }
    // Keyboard focus exists only in the active window, so hasFocus() and focus changes mean
    // nothing before this has run. The ASSERT leaves just this helper; the calling test goes on
    // after a failure.
    void ShowActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        ASSERT_TRUE(form->isActiveWindow());
    }
    // A wrong name or type is recorded as a failure but does not stop the test, and null is
    // returned. A caller that wants to continue after a missing control has to check the result.
    template <class T = QWidget> T* Find(const QString& name) {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // The members are destroyed in reverse order, so the form goes first while the session, the
    // dialogs and the folder it was given still exist. Keep form declared after them.
    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    // Belongs to the form and is valid only as long as the form is; after form.reset() it must not
    // be used.
    Ui::TForm1* ui = nullptr;
};

// The text a control shows: caption, form text or group title.
QString TextOf(const QWidget* w) {
    // qobject_cast gives null for a null pointer, so a control that was not found falls through to
    // "<no text>", as does one of an unhandled class. That text matches no expected value, so both
    // cases fail instead of crashing. QAbstractButton covers push buttons, check boxes and radio
    // buttons alike.
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return QStringLiteral("<no text>");
}

// Keeps the order of the entries, so comparing the result checks positions as well as texts.
QStringList Items(const QComboBox* c) {
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

// Titles and menu entries are compared as whole lists, so an added, missing or moved entry fails
// too. This matters for the pages because other tests address them by number, such as 1 for
// "Sample" and 2 for "Measurement".
TEST_F(FormTest, WindowPagesAndMenu) {
    EXPECT_EQ(form->windowTitle(), "Quarvex 2.1 for Agilent 4294A");
    EXPECT_EQ(form->size(), QSize(800, 600));
    const QTabWidget* pages = ui->PageControl1;
    QStringList titles;
    for (int i = 0; i < pages->count(); ++i)
        titles << pages->tabText(i);
    // the five pages in their order, then the page of the results database
    EXPECT_EQ(titles, (QStringList{"Options", "Sample", "Measurement", "Protocol", "Quality Control Spectrum",
                                   "Results"}));
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->tabPosition(), QTabWidget::South);

    QStringList menu;
    for (const QAction* a : ui->MainMenu1->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{"File", "Info"}));
    QStringList file;
    // A separator has no caption of its own to compare, so it is written as "-" to fix its place
    // in the list.
    for (const QAction* a : ui->Datei1->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(file, (QStringList{"Open...", "Save...", "Print...", "-", "Exit"}));
}

TEST_F(FormTest, ControlTextsOnTheirPages) {
    // One row per control: object name, exact text and the page it must be on. Blanks count, as in
    // "Curve " with its trailing blank.
    struct Case {
        const char* name;
        const char* text;
        const char* page;
    };
    const Case cases[] = {
        {"Edit17", "gpib0", "TabSheet1"},
        {"Button12", "Connect...", "TabSheet1"},
        {"Edit12", "1", "TabSheet1"},
        {"Edit14", "0.500", "TabSheet1"},
        {"Edit15", "0.000", "TabSheet1"},
        {"Button17", "Apply", "TabSheet1"},
        {"Button13", "Preset", "TabSheet1"},
        {"Button11", "Calibrate New Sampleholder", "TabSheet1"},
        {"Button15", "Change Color", "TabSheet1"},
        {"CheckBox5", "Show Points", "TabSheet1"},
        {"RadioGroup2", "Save in Textfile:", "TabSheet1"},
        {"Edit9", "1.000", "TabSheet2"},
        {"Edit11", "100.000", "TabSheet2"},
        {"Edit10", "10.000", "TabSheet2"},
        {"Edit5", "10.000", "TabSheet2"},
        {"Button18", "OK", "TabSheet2"},
        {"Edit21", "0.000000000", "TabSheet2"},
        {"Edit26", "0.000000000", "TabSheet2"},
        {"Label44", "Hullcurve File:", "TabSheet2"},
        {"Button23", "Use Current Sample Data [+/-10%]", "TabSheet2"},
        {"Button22", "Add / Replace Type", "TabSheet2"},
        {"Button24", "Delete Type", "TabSheet2"},
        {"CheckBox15", "Aggressive Quality Control (Popup)", "TabSheet2"},
        {"CheckBox1", "|Z| logarithmic", "TabSheet3"},
        {"CheckBox2", "theta logarithmic", "TabSheet3"},
        {"Edit1", "0.040", "TabSheet3"},
        {"Edit2", "110000.000", "TabSheet3"},
        {"Button6", "Read New Spectrum", "TabSheet3"},
        {"Button7", "Read More Points", "TabSheet3"},
        {"Button8", "CT / eps / tand", "TabSheet3"},
        {"Button10", "Coupling Factor", "TabSheet3"},
        {"Button9", "Coupling Factor Manual", "TabSheet3"},
        {"Edit7", "1.000", "TabSheet3"},
        {"Label21", "kt         [%]", "TabSheet3"},
        {"Label24", "---", "TabSheet3"},
        {"Label31", "---", "TabSheet3"},
        {"Label39", "---", "TabSheet3"},
        {"Label35", "---", "TabSheet3"},
        {"Button1", "Add Header", "TabSheet4"},
        {"Button2", "Add Measured Data", "TabSheet4"},
        {"Button4", "Save Protocol", "TabSheet4"},
        {"Button5", "Load Protocol", "TabSheet4"},
        {"Button3", "Delete Protocol", "TabSheet4"},
        {"Button14", "Print Protocol", "TabSheet4"},
        {"RadioGroup1", "Curve ", "TabSheet5"},
        {"Edit18", "0.04", "TabSheet5"},
        {"Edit19", "110000", "TabSheet5"},
        {"CheckBox14", "Logarithmic", "TabSheet5"},
        {"Button19", "Add Curve to Set...", "TabSheet5"},
        {"Button21", "Save Set...", "TabSheet5"},
        {"Button20", "New Set...", "TabSheet5"},
        {"CheckBox3", "empty", "TabSheet5"},
        {"CheckBox13", "empty", "TabSheet5"},
    };
    // A missing control is already reported by Find, so the loop skips it and still checks the
    // remaining rows.
    for (const auto& c : cases) {
        const QWidget* w = Find(c.name);
        if (!w) continue;
        EXPECT_EQ(TextOf(w), QString::fromUtf8(c.text)) << c.name;
        // isAncestorOf holds at any depth, so a control nested in a group box or panel still
        // counts as being on the page.
        EXPECT_TRUE(Find(c.page)->isAncestorOf(w)) << c.name << " not on " << c.page;
    }
    // the ten slots of the comparison set
    for (const int n : {3, 4, 6, 7, 8, 9, 10, 11, 12, 13})
        EXPECT_EQ(TextOf(Find(QStringLiteral("CheckBox%1").arg(n))), "empty") << n;
    EXPECT_EQ(ui->SpinEdit2->value(), 17);
    EXPECT_EQ(ui->SpinEdit2->minimum(), 1);
    EXPECT_EQ(ui->SpinEdit2->maximum(), 99);
}

TEST_F(FormTest, ListsAndStartSelections) {
    // The list is pinned by its length and two entries: with 21 items the valid indexes run from 0
    // to 20, so item 20 is the last one.
    EXPECT_EQ(ui->ComboBox1->count(), 21);
    EXPECT_EQ(ui->ComboBox1->itemText(7), "|Y| - -theta");
    EXPECT_EQ(ui->ComboBox1->itemText(20), "eps' - eps''");
    EXPECT_EQ(ui->ComboBox1->currentText(), "|Z| - theta");
    EXPECT_EQ(Items(ui->ComboBox2), QStringList{"none"});
    EXPECT_TRUE(ui->ComboBox2->isEditable());
    EXPECT_EQ(ui->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(Items(ui->ComboBox3),
              (QStringList{"Arbitrary Geometry", "Circular Disc / Rod", "Rectangular Disc / Rod", "Ring"}));
    EXPECT_EQ(ui->ComboBox3->currentText(), "Arbitrary Geometry");
    EXPECT_EQ(Items(ui->ComboBox4),
              (QStringList{"k31 - Transversal Mode", "k33 - Longitudinal Mode", "kt  - Thickness Mode",
                           "k15 - Shear Mode", "kp  - Planar Mode"}));
    EXPECT_EQ(ui->ComboBox4->currentText(), "kt  - Thickness Mode");
    EXPECT_EQ(Items(ui->ComboBox5),
              (QStringList{"Arbitrary Geometry", "Circular Plate / Rod", "Rectangular Plate / Rod", "Ring"}));
    // ItemIndex counts the group's buttons from 0, so 0 means that the first button is checked.
    EXPECT_EQ(ItemIndex(ui->RadioGroup1), 0);
    EXPECT_EQ(ui->RadioGroup1_0->text(), "Impedance |Z|");
    EXPECT_EQ(ui->RadioGroup1_1->text(), "Phase theta");
    EXPECT_EQ(ItemIndex(ui->RadioGroup2), 0);
    EXPECT_EQ(ui->RadioGroup2_0->text(), "All Points");
    EXPECT_EQ(ui->RadioGroup2_1->text(), "Visible Points Only");
    EXPECT_TRUE(ui->CheckBox1->isChecked());
    EXPECT_FALSE(ui->CheckBox2->isChecked());
    EXPECT_TRUE(ui->CheckBox14->isChecked());
    EXPECT_FALSE(ui->CheckBox15->isChecked());
}

TEST_F(FormTest, EnabledHiddenAndLook) {
    // These are the buttons disabled while no analyzer is connected; the next list holds buttons
    // that work without one.
    for (const char* name : {"Button6", "Button7", "Button8", "Button17", "Button13", "Button11"})
        EXPECT_FALSE(Find(name)->isEnabled()) << name;
    for (const char* name : {"Button12", "Button10", "Button9", "Button18", "Button22"})
        EXPECT_TRUE(Find(name)->isEnabled()) << name;
    // isHidden() tells whether the control itself was hidden. isVisible() would not do here: it is
    // false for every control, since the window has not been shown.
    for (const char* name : {"ComboBox1", "ComboBox5", "Edit25", "Label44", "Button14", "Edit10", "Edit5",
                             "Label11", "Label13", "tmpgraph"})
        EXPECT_TRUE(Find(name)->isHidden()) << name;
    for (const char* name : {"fastgraph1", "qgraph", "Memo1", "Memo2", "Edit4", "ComboBox4", "Label21"})
        EXPECT_FALSE(Find(name)->isHidden()) << name;

    EXPECT_TRUE(ui->Memo2->isReadOnly());
    EXPECT_TRUE(ui->Memo2->font().bold());
    EXPECT_EQ(ui->Memo2->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(ui->Memo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(ui->Memo2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(ui->Memo1->isReadOnly());
    EXPECT_EQ(ui->Memo1->font().family(), "Courier New");
    EXPECT_EQ(ui->Memo1->font().pixelSize(), 11);
    // font() returns the font that was asked for, QFontInfo the one actually found. Where Courier
    // New is not installed the family check still passes, and this one makes sure that the
    // replacement is fixed pitch too.
    EXPECT_TRUE(QFontInfo(ui->Memo1->font()).fixedPitch());
    EXPECT_TRUE(ui->Button12->font().bold());
    for (const QLabel* verdict : {ui->Label39, ui->Label40, ui->Label35})
        EXPECT_TRUE(verdict->font().bold());
    // The colour number holds red in its lowest byte and blue in its third, the reverse of the
    // usual RGB notation: 0x0000FF is red and 0xFF0000 is blue.
    EXPECT_EQ(ShapeBrushColor(ui->Shape1), 0x0000FFu); // red, the first curve's colour
    EXPECT_EQ(ShapeBrushColor(ui->Shape2), 0xFF0000u); // blue

    // Looking them up as TFastGraph proves that the widgets are real charts and not plain QWidgets
    // with the right names.
    for (const char* name : {"fastgraph1", "qgraph", "tmpgraph"})
        EXPECT_NE(form->findChild<TFastGraph*>(name), nullptr) << name;
    EXPECT_TRUE(ui->TabSheet3->isAncestorOf(ui->fastgraph1));
    EXPECT_TRUE(ui->TabSheet5->isAncestorOf(ui->qgraph));
    EXPECT_EQ(ui->tmpgraph->size(), QSize(129, 43));
    EXPECT_EQ(ui->fastgraph1->cursor().shape(), Qt::CrossCursor);
}

// The first half checks what constructing the form left in the session; the second half changes
// the fields and runs FormCreate again to show that the values are read from the texts and are not
// fixed constants.
TEST_F(FormTest, SessionStartValuesAndWorkingFolders) {
    EXPECT_EQ(session.records.AppDir, appDir.path());
    EXPECT_EQ(session.records.BackupDir, appDir.file("backup/"));
    EXPECT_EQ(session.records.DataDir, appDir.file("data/"));
    // The folders must exist on disk, not just be named in the session: the temporary folder has
    // none of its own, so the form has created them.
    EXPECT_TRUE(QFileInfo(session.records.BackupDir).isDir());
    EXPECT_TRUE(QFileInfo(session.records.DataDir).isDir());
    EXPECT_EQ(form->OpenDialog1.InitialDir, session.records.DataDir);
    EXPECT_EQ(form->SaveDialog1.InitialDir, session.records.DataDir);

    EXPECT_EQ(session.measuring.ZoomStack[0].Start, 0.04);
    EXPECT_EQ(session.measuring.ZoomStack[0].Stop, 110000);
    EXPECT_EQ(session.measuring.ZoomLevel, 0);
    EXPECT_EQ(session.measuring.SpanStart, 0); // until the first connect, zoom or range entry
    EXPECT_EQ(session.measuring.SpanStop, 0);
    EXPECT_EQ(session.measuring.OscLevelVolts, 0.5);
    EXPECT_EQ(session.measuring.BiasVolts, 0);
    EXPECT_EQ(session.measuring.ParamIndex, 1);
    EXPECT_EQ(session.measuring.Averaging, 1);
    EXPECT_TRUE(session.measuring.LogTraceA);
    EXPECT_FALSE(session.measuring.LogTraceB);
    EXPECT_EQ(session.graph.CursorX, -200);
    EXPECT_TRUE(session.records.ProtocolHeaderDue);
    EXPECT_FALSE(session.records.ProtocolDirty);
    EXPECT_EQ(session.measuring.DeviceId, 0);
    EXPECT_EQ(session.geometry.ElectrodeDistanceMM, 1.0);
    EXPECT_EQ(session.geometry.ElectrodeAreaMM2, 100); // as the "Sample" page shows it
    EXPECT_FALSE(session.graph.ResonanceMarked);
    EXPECT_FALSE(session.graph.PickMinPending);
    EXPECT_FALSE(session.graph.PickMaxPending);
    EXPECT_TRUE(session.graph.GraphMessage.isEmpty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // oscillator level and bias come from the fields' texts
    ui->Edit14->setText(" 0.250 V");
    ui->Edit15->setText("-3.5");
    // so do the electrode distance and area
    ui->Edit9->setText("0,5");
    ui->Edit11->setText("78.54");
    // setText does not leave a field, so no exit handler has run and the session still holds the
    // old values until this call. Reading tolerates a leading blank and a unit, " 0.250 V" giving
    // 0.25, and takes a decimal comma, "0,5" giving 0.5.
    form->FormCreate();
    EXPECT_EQ(session.measuring.OscLevelVolts, 0.25);
    EXPECT_EQ(session.measuring.BiasVolts, 3.5);
    EXPECT_EQ(session.geometry.ElectrodeDistanceMM, 0.5);
    EXPECT_EQ(session.geometry.ElectrodeAreaMM2, 78.54);
    // The field is written back with three decimals after it was read: "78.54" becomes "78.540".
    EXPECT_EQ(ui->Edit11->text(), "78.540");
}

// Decides which widgets the layout check measures. The search starts at the parent, so a text area
// counts itself although it is a scroll area, while its viewport and the line edit inside a combo
// or spin box are left out; they would otherwise overlap their own container.
bool IsControl(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p))
            return false; // a part of a compound control
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const TFastGraph*>(w) || w->objectName().startsWith("Shape");
}

// Every visible control of the page shows its whole text, lies inside the
// window and overlaps no other control.
void ExpectPageFits(TForm1& form, int page) {
    // The page must be the current one, since widgets on other pages are not visible and would be
    // skipped. Processing events lets the layout settle, also after a caller has changed texts,
    // before anything is measured.
    form.ui()->PageControl1->setCurrentIndex(page);
    QApplication::processEvents();
    QList<const QWidget*> controls;
    for (const QWidget* w : form.ui()->PageControl1->widget(page)->findChildren<QWidget*>())
        if (w->isVisible() && IsControl(w)) controls << w;
    // With no controls found the loops below would pass without checking anything.
    ASSERT_GT(controls.size(), 5) << page;
    // Controls have different parents, so their own coordinates cannot be compared. Everything is
    // mapped to the form's coordinates first.
    auto where = [&](const QWidget* w) { return QRect(w->mapTo(&form, QPoint(0, 0)), w->size()); };
    for (const QWidget* w : controls) {
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(form.rect().contains(where(w))) << name;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
        if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            // The size hint of a line edit does not depend on its text, so the text itself is
            // measured, with 8 pixels to spare: a text 50 pixels wide needs a field of at least
            // 58.
            EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()) + 8, e->width()) << name;
        } else if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                   qobject_cast<const QComboBox*>(w)) {
            // For these controls the size hint follows from the text they show, so a narrower
            // control would cut it off.
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
        }
        for (const QWidget* other : controls) {
            if (other != w) {
                // Neighbours may touch: a control covering pixels 0 to 9 and one starting at 10 do
                // not intersect. An overlapping pair is reported twice, once from each side.
                EXPECT_FALSE(where(w).intersects(where(other)))
                    << name << " overlaps " << other->objectName().toStdString();
            }
        }
    }
}

TEST_F(FormTest, LayoutFitsAt800x600) {
    form->show();
    QApplication::processEvents();
    // The checks are meant for exactly this size. If showing the window had enlarged it, a page
    // that fits would prove nothing about 800 x 600.
    ASSERT_EQ(form->size(), QSize(800, 600));
    for (int page = 0; page < ui->PageControl1->count(); ++page)
        ExpectPageFits(*form, page);

    // the widest states the pages take in use: a ring's two diameters shown,
    // long results and verdicts
    ui->Label11->setText("Outer Diameter [mm]");
    ui->Label13->setText("Inner Diameter [mm]");
    // These four are hidden at the start, so the loop over the pages above has not measured them.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label11, ui->Edit10, ui->Label13, ui->Edit5})
        w->show();
    ExpectPageFits(*form, 1);
    for (QLabel* result : {ui->Label24, ui->Label25, ui->Label27, ui->Label28, ui->Label29, ui->Label30,
                           ui->Label26, ui->Label31})
        result->setText("110000.123456");
    for (QLabel* verdict : {ui->Label39, ui->Label40, ui->Label35})
        verdict->setText("DEFECT");
    ui->Label21->setText("k31      [%]");
    // Page 2 is measured again because the long results, the verdicts and the changed label all
    // lie on "Measurement".
    ExpectPageFits(*form, 2);
}

// sendEvent hands the key straight to the widget and returns when it has been handled. Neither
// focus nor a shown window is needed, so fields on any page can be tested.
void PressEnter(QWidget* w, int key = Qt::Key_Return) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &press);
}

// Enter runs the exit handler in exactly the thirteen listed fields.
TEST_F(FormTest, EnterRunsExitHandlerInTheListedFields) {
    QStringList ran;
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        // Handlers that note the field's name stand in for the real work, so a field that reacts
        // to Enter shows up in the list. The name test keeps out the inner line edits of combo and
        // spin boxes.
        if (e->objectName().startsWith("Edit"))
            form->SetExitHandler(e, [&ran, e] { ran << e->objectName(); });
    }
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (e->objectName().startsWith("Edit")) PressEnter(e);
    // One list follows the object tree and the other the order of EnterKeyFields(), so both are
    // sorted before they are compared.
    ran.sort();
    QStringList expected = TForm1::EnterKeyFields();
    expected.sort();
    EXPECT_EQ(ran, expected);
    // The comparison above uses the form's own list, which would let a shortened or extended list
    // pass. The count catches that.
    EXPECT_EQ(expected.size(), 13);

    ran.clear();
    // Qt reports the main Return key and the keypad's Enter as different key codes, Key_Return and
    // Key_Enter, so a handler that tests for one would miss the other.
    PressEnter(ui->Edit18, Qt::Key_Enter); // the keypad's Enter as well
    EXPECT_EQ(ran, QStringList{"Edit18"});
}

// The counters tell the two triggers apart: Enter raises the count for Edit14 to 1 with the focus
// unchanged, and moving on raises it to 2.
TEST_F(FormTest, EnterKeepsTheFocusAndLeavingRunsTheHandler) {
    ShowActive();
    int edit14 = 0, edit3 = 0;
    form->SetExitHandler(ui->Edit14, [&] { ++edit14; });
    form->SetExitHandler(ui->Edit3, [&] { ++edit3; });
    ui->Edit14->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(ui->Edit14->hasFocus());
    PressEnter(ui->Edit14);
    EXPECT_EQ(edit14, 1);
    EXPECT_TRUE(ui->Edit14->hasFocus());

    // leaving the field for another control runs the handler once more
    ui->Edit15->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(edit14, 2);

    // a field outside the list ignores Enter and acts only when left
    ui->PageControl1->setCurrentIndex(1);
    // Edit3 can take the focus because its page has just been made current; a widget on a hidden
    // page would not get it.
    ui->Edit3->setFocus(Qt::MouseFocusReason);
    PressEnter(ui->Edit3);
    EXPECT_EQ(edit3, 0);
    ui->Edit4->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit3, 1);
    // Edit14 had lost the focus before, so neither the change of page nor the work in Edit3 may
    // run its handler a third time.
    EXPECT_EQ(edit14, 2);
}

TEST_F(FormTest, ErrorInExitHandlerIsShownAndTheFocusStays) {
    ShowActive();
    // An exception must not pass through Qt's event delivery, so the form has to catch it where it
    // runs the handler and turn it into an error message with the exception's text.
    form->SetExitHandler(ui->Edit12, [] { throw EConvertError("'1x' is not a valid integer value"); });
    ui->Edit12->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    PressEnter(ui->Edit12);
    // An ASSERT, because the next lines read Messages[0], which does not exist in an empty list.
    // The exact count also shows that the error is reported once.
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0].Text, "'1x' is not a valid integer value");
    EXPECT_EQ(dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_TRUE(ui->Edit12->hasFocus());
}

TEST_F(FormTest, ExitMenuClosesAndInfoAsksForTheAboutWindow) {
    ShowActive();
    int about = 0;
    // The form just announces the wish through a signal and does not open the window itself, so
    // counting the emissions is enough here.
    QObject::connect(form.get(), &TForm1::aboutRequested, [&] { ++about; });
    ui->Hilfe1->trigger();
    EXPECT_EQ(about, 1);
    EXPECT_TRUE(form->isVisible());
    ui->Beenden1->trigger();
    // Closing hides the window but does not delete it; the test still owns the form, so it can be
    // asked.
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

// Ending the program after a start without measurement, protocol or analyzer
// asks nothing and writes no backup.
TEST_F(FormTest, EndingWithNothingToKeepAsksAndWritesNothing) {
    ShowActive();
    // Text in this field alone does not count as something to keep, so ending must still ask
    // nothing.
    ui->Edit4->setText("S1");
    ui->Beenden1->trigger();
    // Destroying the form as well covers anything written on the way out. The session and the
    // dialogs belong to the test and can still be read afterwards.
    form.reset();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(QDir(session.records.BackupDir).isEmpty());
}

// Does not use the fixture, so it builds the same objects as locals, again with the form last so
// that it is destroyed first.
TEST(RadioGroup, ItemIndexFollowsTheCheckedButton) {
    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    TForm1 form(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
    QGroupBox* group = form.ui()->RadioGroup1;
    SetItemIndex(group, 1);
    EXPECT_EQ(ItemIndex(group), 1);
    EXPECT_TRUE(form.ui()->RadioGroup1_1->isChecked());
    EXPECT_FALSE(form.ui()->RadioGroup1_0->isChecked());
    // -1 stands for no button checked. It has to work both ways: setting it clears the group, and
    // reading the group then gives -1.
    SetItemIndex(group, -1);
    EXPECT_EQ(ItemIndex(group), -1);
    // Checks a button directly, without SetItemIndex, to show that the index is derived from the
    // buttons and not remembered from the last call.
    form.ui()->RadioGroup1_0->setChecked(true);
    EXPECT_EQ(ItemIndex(group), 0);
    // The three colour bytes differ, red 0x20, green 0x40 and blue 0x80, so a swap of any two of
    // them between setting and reading would show.
    SetShapeBrushColor(form.ui()->Shape1, 0x00804020);
    EXPECT_EQ(ShapeBrushColor(form.ui()->Shape1), 0x00804020u);
}

} // namespace

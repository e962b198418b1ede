#pragma once
// The real main window offscreen with scripted dialogs in a temporary program
// folder, on the "Sample" page, for the quality-control tests; helpers that
// type and leave fields as a user does.
#include "app/form1.h"
#include "app/session.h"
#include "base/textfile.h"
#include "quality/sampletype.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

class QualityForm : public ::testing::Test {
  protected:
    // The window opens on a catalogue written beforehand, if any.
    void Start(const QByteArray* catalogue = nullptr) {
        if (catalogue) Write(appDir.file("QC.txt"), *catalogue);
        form = std::make_unique<TForm1>(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
        ui = form->ui();
        form->show();
        QApplication::setActiveWindow(form.get());
        ui->PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        ASSERT_TRUE(form->isActiveWindow());
    }
    void Start(const std::vector<SampleType>& records) {
        const QByteArray bytes = Bytes(records);
        Start(&bytes);
    }

    static QByteArray Bytes(const std::vector<SampleType>& records) {
        QByteArray bytes;
        for (const QString& line : CatalogueLines(records))
            bytes += ToWin1252(line) + "\r\n";
        return bytes;
    }
    static void Write(const QString& fileName, const QByteArray& bytes) {
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString& fileName) {
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QByteArray Catalogue() const { return Read(appDir.file("QC.txt")); }
    QStringList Backups() const {
        return QDir(appDir.file("backup")).entryList({"QC_*.txt"}, QDir::Files, QDir::Name);
    }

    QStringList Types() const {
        QStringList items;
        for (int i = 0; i < ui->ComboBox2->count(); ++i)
            items << ui->ComboBox2->itemText(i);
        return items;
    }
    // Typed as a user does: the old text selected and replaced key by key.
    void TypeInto(QLineEdit* field, const QString& text) {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        if (text.isEmpty() && field->hasSelectedText()) QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void TypeName(const QString& name) { TypeInto(ui->ComboBox2->lineEdit(), name); }
    // Tab to the next control, which runs the field's exit handler.
    void Leave(QWidget* field) {
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_FALSE(field->hasFocus()) << field->objectName().toStdString();
    }
    void Enter(QLineEdit* field, const QString& text) {
        TypeInto(field, text);
        Leave(field);
    }
    // A list item picked with the arrow keys.
    void Choose(int index) {
        QComboBox* list = ui->ComboBox2;
        list->setFocus(Qt::MouseFocusReason);
        while (list->currentIndex() != index) {
            const int before = list->currentIndex();
            QTest::keyClick(list, before < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(list->currentIndex(), before);
        }
    }
    // Sample A read from the simulated analyzer in 150 .. 250 kHz, its coupling
    // factors evaluated, and the type "A" made from it with "Use Current
    // Sample Data [+/-10%]". Call it inside ASSERT_NO_FATAL_FAILURE.
    void MeasureSampleAMadeTypeA() {
        ui->Edit17->setText("sim0");
        ui->Button12->click(); // "Connect..."
        ui->Button6->click();  // "Read New Spectrum"
        for (const auto& [field, text] : {std::pair{ui->Edit1, "150"}, std::pair{ui->Edit2, "250"}})
            Enter(field, text);
        dialogs.MessageAnswers = {ModalResult::mrOK}; // read more points when asked
        ui->Button10->click();                        // "Coupling Factor"
        ASSERT_NE(ui->Label30->text(), "---");
        ui->Edit4->setText("A");
        ui->Button23->click(); // "Use Current Sample Data [+/-10%]"
        ASSERT_EQ(ui->ComboBox2->currentText(), "A");
    }
    QStringList Fields() const {
        return {ui->Edit21->text(), ui->Edit22->text(), ui->Edit23->text(),
                ui->Edit24->text(), ui->Edit20->text(), ui->Edit26->text()};
    }
    std::vector<double> Values() const {
        return {session.quality.QcCapNominal, session.quality.QcCapTol,   session.quality.QcTanNominal,
                session.quality.QcTanTol,     session.quality.QcKNominal, session.quality.QcKTol};
    }
    QStringList Verdicts() const { return {ui->Label39->text(), ui->Label40->text(), ui->Label35->text()}; }

    // Messages of one kind, texts only.
    QStringList Said(MsgKind kind) const {
        QStringList texts;
        for (const AskedMessage& m : dialogs.Messages)
            if (m.Kind == kind) texts << m.Text;
        return texts;
    }

    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    Ui::TForm1* ui = nullptr;
};

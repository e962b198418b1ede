// The protocol page: header and data lines from what the window shows,
// saving, loading and deleting, and the protocol's part of ending the program.
#include "app/backupfile.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/misc.h"
#include "app/samplename.h"
#include "app/session.h"
#include "app/textfile.h"
#include "app/timestamp.h"
#include "records/protocol.h"
#include "ui_form1.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The memo's lines as typed or loaded. toPlainText() would turn non-breaking
// spaces into blanks, so a loaded and saved protocol would lose its bytes.
QStringList MemoLines(const QPlainTextEdit* memo) {
    const QTextDocument* document = memo->document();
    // An empty document still has one block, which would come back as one empty line. Callers test
    // the list with isEmpty() to skip the backup of an empty page.
    if (document->isEmpty()) return {};
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.text().split(QChar::LineSeparator); // Shift+Enter
    return lines;
}

} // namespace

// Takes the captions as text, not the values behind them, so a protocol line shows the same digits
// as the window. The heading and the data line are both built from this one struct.
ProtocolFields TForm1::ShownResults() const {
    ProtocolFields f;
    f.SampleName = ui_->Edit4->text();
    f.SpotKHz = ui_->Edit7->text();
    f.ModeName = ui_->Label21->text().left(4);
    f.FMin = ui_->Label28->text();
    f.FMax = ui_->Label29->text();
    f.Capacity = ui_->Label24->text();
    f.LossTangent = ui_->Label25->text();
    f.Permittivity = ui_->Label27->text();
    f.KEff = ui_->Label30->text();
    f.KMode = ui_->Label26->text();
    f.QMech = ui_->Label31->text();
    return f;
}

void TForm1::AddHeader() {
    // Holds back textChanged until the function returns, so the handler for typed text does not
    // run for lines the program adds. The unsaved flag is therefore set by hand below.
    const QSignalBlocker programChange(ui_->Memo1);
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system(); // date and time are for people
    for (const QString& line :
         HeaderLines(ui_->Edit3->text(), ui_->Edit4->text(), ui_->Edit6->text(),
                     locale.toString(now.date(), QLocale::ShortFormat),
                     locale.toString(now.time(), QLocale::LongFormat), ui_->Edit8->text()))
        ui_->Memo1->appendPlainText(line);
    ui_->Memo1->appendPlainText(ColumnHeading(ShownResults()));
    // The block ends with a column heading, so the next data line needs none of its own.
    session_.records.ProtocolHeaderDue = false;
    session_.records.ProtocolDirty = true;
}

// Appends one data line and puts in front of it whatever heading is still needed: the whole header
// block on an empty page, only the column heading when one is due, otherwise nothing.
void TForm1::AddMeasuredData() {
    const QSignalBlocker programChange(ui_->Memo1);
    // This must come before the test of ProtocolHeaderDue: AddHeader clears that flag, so a fresh
    // page does not get two column headings. Its own signal blocker restores the blocked state it
    // found, so signals stay blocked here afterwards.
    if (ui_->Memo1->toPlainText().isEmpty()) AddHeader();
    if (session_.records.ProtocolHeaderDue) ui_->Memo1->appendPlainText(ColumnHeading(ShownResults()));
    ui_->Memo1->appendPlainText(DataLine(ShownResults()));
    session_.records.ProtocolHeaderDue = false;
    session_.records.ProtocolDirty = true;
}

// Returns true only after the file was written. A cancelled dialog or a refused overwrite gives
// false, which LoadProtocol, DeleteProtocol and ProtocolMayBeLeft take as a reason to stop.
bool TForm1::SaveProtocol() {
    SaveDialog1.Filter = QStringLiteral("Protocol (txt)|*.txt");
    SaveDialog1.FilterIndex = 1;
    SaveDialog1.DefaultExt = QStringLiteral("txt");
    SaveDialog1.Title = QStringLiteral("Save Protocol...");
    // SaveMeasurement uses the same dialog object and leaves its own type callback there, which
    // must not change the extension of a protocol.
    SaveDialog1.OnTypeChange = nullptr;
    if (!session_.records.ProtocolFileName.isEmpty())
        SaveDialog1.FileName = QFileInfo(session_.records.ProtocolFileName).fileName();
    const auto answer = dialogs_.SaveFile(SaveDialog1);
    if (!answer) return false;
    if (QFileInfo::exists(answer->FileName) &&
        dialogs_.MessageDlg(QStringLiteral("Overwrite Existing File ?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return false;
    session_.records.ProtocolFileName = answer->FileName;
    WriteTextLines(answer->FileName, MemoLines(ui_->Memo1));
    // Cleared only after the write, so an exception from it leaves the protocol marked as unsaved.
    session_.records.ProtocolDirty = false;
    return true;
}

void TForm1::LoadProtocol() {
    if (session_.records.ProtocolDirty) {
        const ModalResult r =
            dialogs_.MessageDlg(QStringLiteral("Save Old Protocol?"), MsgKind::Confirmation, mbYesNoCancel);
        if (r == ModalResult::mrCancel || r == ModalResult::mrNone) return;
        // a save asked for that did not happen keeps the protocol
        if (r == ModalResult::mrYes && !SaveProtocol()) return;
    }
    // Read after the possible save above, which may have changed the name. It is put back when the
    // chosen file turns out to be too large.
    const QString previous = session_.records.ProtocolFileName;
    OpenDialog1.Filter = QStringLiteral("Protocol (txt)|*.txt");
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.DefaultExt = QStringLiteral("txt");
    OpenDialog1.Title = QStringLiteral("Load Protocol...");
    OpenDialog1.OnTypeChange = nullptr;
    const auto answer = dialogs_.OpenFile(OpenDialog1);
    if (!answer) return;
    session_.records.ProtocolFileName = answer->FileName;
    // No text means the file exceeds the size limit; the memo has not been touched at that point,
    // so the old protocol stays on the page.
    const std::optional<QString> text = ReadProtocolText(answer->FileName);
    if (!text) {
        dialogs_.MessageDlg(QStringLiteral("File is too large!"), MsgKind::Error, mbOK);
        session_.records.ProtocolFileName = previous;
        return;
    }
    {
        // Without the blocker, filling the memo would count as typing and mark a freshly loaded
        // protocol as unsaved.
        const QSignalBlocker programChange(ui_->Memo1);
        ui_->Memo1->clear();
        ui_->Memo1->setPlainText(*text);
    }
    if (dialogs_.MessageDlg(QStringLiteral("Add Current Header?"), MsgKind::Confirmation, mbYesNo) ==
        ModalResult::mrYes)
        AddHeader();
}

// Acts only on unsaved changes; a protocol that is saved stays as it is.
void TForm1::DeleteProtocol() {
    if (!session_.records.ProtocolDirty) return;
    const QStringList lines = MemoLines(ui_->Memo1);
    // The backup is written before the question, so the text is kept in the backup folder even
    // when the answer is "No".
    if (!lines.isEmpty())
        WriteBackup({session_.records.BackupDir, QString::fromStdString(TimeStamp()),
                     FileSafeName(ui_->Edit4->text()), QStringLiteral("_prt.txt")},
                    [&](const QString& path) { WriteTextLines(path, lines); });
    const ModalResult r =
        dialogs_.MessageDlg(QStringLiteral("Save Old Protocol?"), MsgKind::Confirmation, mbYesNoCancel);
    if (r == ModalResult::mrCancel || r == ModalResult::mrNone) return;
    // a save asked for that did not happen keeps the protocol
    if (r == ModalResult::mrYes && !SaveProtocol()) return;
    {
        const QSignalBlocker programChange(ui_->Memo1);
        ui_->Memo1->clear();
    }
    // The emptied page starts with a new header, which marks it as unsaved again.
    AddHeader();
}

// Tells whether the program may end as far as the protocol is concerned, asking only when there
// are unsaved changes and no earlier answer.
bool TForm1::ProtocolMayBeLeft() {
    if (endAnswered_ || !session_.records.ProtocolDirty) return true;
    const ModalResult r =
        dialogs_.MessageDlg(QStringLiteral("Save Protocol?"), MsgKind::Confirmation, mbYesNoCancel);
    // "Yes" allows leaving only if the save took place, "No" allows it at once, and "Cancel" or a
    // closed question keeps the program open.
    if (r == ModalResult::mrYes ? !SaveProtocol() : r != ModalResult::mrNo) return false;
    // Remembers the answer, so that AskSaveProtocolAtEnd does not ask a second time.
    endAnswered_ = true;
    return true;
}

// Works on a copy of the name with the protocol's own tail, so the caller can use the same name
// for other backups. An empty page writes no file.
void TForm1::WriteProtocolBackup(const BackupName& name, int first) {
    const QStringList lines = MemoLines(ui_->Memo1);
    if (lines.isEmpty()) return;
    BackupName protocol = name;
    protocol.Tail = QStringLiteral("_prt.txt");
    WriteBackup(
        protocol, [&](const QString& path) { WriteTextLines(path, lines); }, first);
}

// Offers no "Cancel", and the result of SaveProtocol is not used: a save dialog that is cancelled
// here does not hold up the end.
void TForm1::AskSaveProtocolAtEnd() {
    if (!endAnswered_ && session_.records.ProtocolDirty &&
        dialogs_.MessageDlg(QStringLiteral("Save Changes in Protocol?"), MsgKind::Confirmation, mbYesNo) ==
            ModalResult::mrYes)
        SaveProtocol();
}

void TForm1::ConnectProtocolControls() {
    const auto onClick = [this](QAbstractButton* control, void (TForm1::*handler)()) {
        connect(control, &QAbstractButton::clicked, this,
                [this, handler] { Guarded(dialogs_, [&] { (this->*handler)(); }); });
    };
    onClick(ui_->Button1, &TForm1::AddHeader);
    onClick(ui_->Button2, &TForm1::AddMeasuredData);
    // SaveProtocol returns bool and does not fit the void handler type of onClick, so it gets its
    // own lambda.
    connect(ui_->Button4, &QAbstractButton::clicked, this,
            [this] { Guarded(dialogs_, [&] { SaveProtocol(); }); });
    onClick(ui_->Button5, &TForm1::LoadProtocol);
    onClick(ui_->Button3, &TForm1::DeleteProtocol);
    // what the user types into the protocol is an unsaved change too, so that
    // ending the program asks before it is lost
    connect(ui_->Memo1, &QPlainTextEdit::textChanged, this,
            [this] { session_.records.ProtocolDirty = true; });
}

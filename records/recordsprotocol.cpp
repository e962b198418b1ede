// The records controller's protocol page: header and data lines from what the
// window shows, saving, loading and deleting, and the protocol's part of
// ending the program.
#include "app/dialogs.h"
#include "base/backupfile.h"
#include "base/textfile.h"
#include "chart/diagramfile.h"
#include "chart/fastgraph.h"
#include "evaluation/results.h"
#include "instrument/measuringstate.h"
#include "records/datatable.h"
#include "records/protocol.h"
#include "records/recordscontroller.h"
#include "records/recordsstate.h"
#include "results/recordbuilder.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The memo's lines as typed or loaded. toPlainText() would turn non-breaking
// spaces into blanks, so a loaded and saved protocol would lose its bytes.
QStringList MemoLines(const QPlainTextEdit* memo) {
    const QTextDocument* document = memo->document();
    // A text document holds at least one block even when nothing was typed, so without this test
    // an empty memo would come back as one empty line. DeleteProtocol and WriteProtocolBackup rely
    // on the empty list to skip a backup of nothing.
    if (document->isEmpty()) return {};
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.text().split(QChar::LineSeparator); // Shift+Enter
    return lines;
}

} // namespace

// Takes the texts from the labels and fields instead of calculating anew, so a protocol line
// agrees with what the window shows, digit for digit. The mode name is cut to the caption's first
// four characters, as WriteDataTable does it.
ProtocolFields RecordsController::ShownResults() const {
    ProtocolFields f;
    f.SampleName = c_.SampleName->text();
    f.SpotKHz = c_.SpotKHz->text();
    f.ModeName = c_.ModeCaption->text().left(4);
    f.FMin = c_.FMin->text();
    f.FMax = c_.FMax->text();
    f.Capacity = c_.Capacity->text();
    f.LossTangent = c_.LossTangent->text();
    f.Permittivity = c_.Permittivity->text();
    f.KEff = c_.KEff->text();
    f.KMode = c_.KMode->text();
    f.QMech = c_.QMech->text();
    return f;
}

void RecordsController::AddHeader() {
    QPlainTextEdit* memo = c_.Protocol;
    // Lines appended by the program are not typing, so the memo's signals stay blocked until the
    // method returns. The unsaved mark is therefore set by hand below.
    const QSignalBlocker programChange(memo);
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system(); // date and time are for people
    for (const QString& line :
         HeaderLines(c_.Material->text(), c_.SampleName->text(), c_.Notes->text(),
                     locale.toString(now.date(), QLocale::ShortFormat),
                     locale.toString(now.time(), QLocale::LongFormat), c_.Operator->text()))
        memo->appendPlainText(line);
    memo->appendPlainText(ColumnHeading(ShownResults()));
    // The column heading has just been written; clearing the flag keeps the next data line from
    // getting a second one.
    state_.ProtocolHeaderDue = false;
    state_.ProtocolDirty = true;
}

void RecordsController::AddMeasuredData() {
    QPlainTextEdit* memo = c_.Protocol;
    const QSignalBlocker programChange(memo);
    // This has to come before the test of ProtocolHeaderDue: on an empty page AddHeader writes the
    // column heading too and clears the flag. Its own signal blocker restores the state it found,
    // so the memo is still blocked afterwards.
    if (memo->toPlainText().isEmpty()) AddHeader();
    if (state_.ProtocolHeaderDue) memo->appendPlainText(ColumnHeading(ShownResults()));
    memo->appendPlainText(DataLine(ShownResults()));
    state_.ProtocolHeaderDue = false;
    state_.ProtocolDirty = true;
    // the protocol line stands whatever becomes of the database
    if (hooks_.StoreRecord) hooks_.StoreRecord(RecordOfShown());
}

SampleInfo RecordsController::TypedSample() const {
    SampleInfo s;
    s.Operator = c_.Operator->text();
    s.Material = c_.Material->text();
    s.Name = c_.SampleName->text();
    s.Notes = c_.Notes->text();
    s.Shape = c_.Shape->currentText();
    s.DistanceMM = CaptionValue(c_.DistanceMM->text());
    s.AreaMM2 = CaptionValue(c_.AreaMM2->text());
    return s;
}

ResultRecord RecordsController::RecordOfShown() const {
    // the measurement shown, stored as the station's sample is set now:
    // what is typed on the Sample page, whatever was opened meanwhile
    Measurement m = shown_.Get();
    m.Sample = TypedSample();
    // Values, Fit and TypeInForce are called without a test, unlike StoreRecord. A window that
    // sets StoreRecord must set these three as well, since an empty std::function throws when
    // called.
    ResultRecord r =
        RecordOf(m, hooks_.Values(), diagram::ToBytes(*c_.Chart, m.Sample.Name + QStringLiteral(".dia")),
                 QDateTime::currentMSecsSinceEpoch(), StationName(), hooks_.Fit());
    if (const std::optional<JudgedType> type = hooks_.TypeInForce()) ApplyJudgedType(r, *type);
    return r;
}

void RecordsController::HeadingDue() {
    // Only a note for later: the heading is written by the next AddMeasuredData, so choosing
    // several modes in a row without adding data still gives a single heading.
    state_.ProtocolHeaderDue = true;
}

void RecordsController::ProtocolTyped() {
    // what the user types into the protocol is an unsaved change too, so that
    // ending the program asks before it is lost
    state_.ProtocolDirty = true;
}

bool RecordsController::SaveProtocol() {
    saveDialog_.Filter = QStringLiteral("Protocol (txt)|*.txt");
    saveDialog_.FilterIndex = 1;
    saveDialog_.DefaultExt = QStringLiteral("txt");
    saveDialog_.Title = QStringLiteral("Save Protocol...");
    // The request is shared with SaveMeasurement, which leaves its own type-change handler in it.
    // That handler belongs to the measurement file types and must not act on the protocol's single
    // type.
    saveDialog_.OnTypeChange = nullptr;
    if (!state_.ProtocolFileName.isEmpty())
        saveDialog_.FileName = QFileInfo(state_.ProtocolFileName).fileName();
    const auto answer = dialogs_.SaveFile(saveDialog_);
    // Cancelling here or declining the overwrite returns before the file name, the file or the
    // unsaved mark is touched. Callers take false as "not saved" and keep the text.
    if (!answer) return false;
    if (QFileInfo::exists(answer->FileName) &&
        dialogs_.MessageDlg(QStringLiteral("Overwrite Existing File ?"), MsgKind::Confirmation, mbOKCancel) !=
            ModalResult::mrOK)
        return false;
    state_.ProtocolFileName = answer->FileName;
    WriteTextLines(answer->FileName, MemoLines(c_.Protocol));
    // Cleared only once the write has returned, so a write that ends in an exception leaves the
    // protocol marked as unsaved.
    state_.ProtocolDirty = false;
    return true;
}

void RecordsController::LoadProtocol() {
    if (state_.ProtocolDirty) {
        const ModalResult r =
            dialogs_.MessageDlg(QStringLiteral("Save Old Protocol?"), MsgKind::Confirmation, mbYesNoCancel);
        // mrNone counts as Cancel, so nothing is replaced without an explicit Yes or No.
        if (r == ModalResult::mrCancel || r == ModalResult::mrNone) return;
        // a save asked for that did not happen keeps the protocol
        if (r == ModalResult::mrYes && !SaveProtocol()) return;
    }
    // Read after the save question, because SaveProtocol may just have given the protocol a new
    // name. It is put back if the chosen file turns out to be too large, as the old text then
    // stays on the page.
    const QString previous = state_.ProtocolFileName;
    openDialog_.Filter = QStringLiteral("Protocol (txt)|*.txt");
    openDialog_.FilterIndex = 1;
    openDialog_.DefaultExt = QStringLiteral("txt");
    openDialog_.Title = QStringLiteral("Load Protocol...");
    openDialog_.OnTypeChange = nullptr;
    const auto answer = dialogs_.OpenFile(openDialog_);
    if (!answer) return;
    state_.ProtocolFileName = answer->FileName;
    const std::optional<QString> text = ReadProtocolText(answer->FileName);
    if (!text) {
        dialogs_.MessageDlg(QStringLiteral("File is too large!"), MsgKind::Error, mbOK);
        state_.ProtocolFileName = previous;
        return;
    }
    {
        const QSignalBlocker programChange(c_.Protocol);
        c_.Protocol->clear();
        c_.Protocol->setPlainText(*text);
    }
    // A Yes appends the header below the loaded text and, through AddHeader, marks the protocol as
    // changed.
    if (dialogs_.MessageDlg(QStringLiteral("Add Current Header?"), MsgKind::Confirmation, mbYesNo) ==
        ModalResult::mrYes)
        AddHeader();
}

// Acts only on unsaved changes; a protocol that is saved stays as it is.
void RecordsController::DeleteProtocol() {
    if (!state_.ProtocolDirty) return;
    const QStringList lines = MemoLines(c_.Protocol);
    // The backup is written before the question, so a copy exists whatever the answer is, also
    // after No.
    if (!lines.isEmpty())
        WriteBackup(SampleBackupName({}, QStringLiteral("_prt.txt")),
                    [&](const QString& path) { WriteTextLines(path, lines); });
    const ModalResult r =
        dialogs_.MessageDlg(QStringLiteral("Save Old Protocol?"), MsgKind::Confirmation, mbYesNoCancel);
    if (r == ModalResult::mrCancel || r == ModalResult::mrNone) return;
    // a save asked for that did not happen keeps the protocol
    if (r == ModalResult::mrYes && !SaveProtocol()) return;
    {
        const QSignalBlocker programChange(c_.Protocol);
        c_.Protocol->clear();
    }
    // The emptied page starts with a new header, which AddHeader marks as unsaved; a second delete
    // right after this one therefore asks again.
    AddHeader();
}

bool RecordsController::ProtocolMayBeLeft() {
    // With nothing unsaved the answer is yes, but endAnswered_ stays false, so changes made later
    // are still asked about.
    if (endAnswered_ || !state_.ProtocolDirty) return true;
    const ModalResult r =
        dialogs_.MessageDlg(QStringLiteral("Save Protocol?"), MsgKind::Confirmation, mbYesNoCancel);
    // Yes followed by a cancelled save returns false, and so does Cancel or mrNone. Only No, or
    // Yes with a finished save, lets the program end. The flag below is not set on the false path,
    // so the next attempt asks again.
    if (r == ModalResult::mrYes ? !SaveProtocol() : r != ModalResult::mrNo) return false;
    endAnswered_ = true;
    return true;
}

void RecordsController::WriteProtocolBackup(const BackupName& name, int first) {
    const QStringList lines = MemoLines(c_.Protocol);
    if (lines.isEmpty()) return;
    // Only the tail is replaced, so the caller can pass the same name here and to
    // WriteDataTableBackup, and the two files differ in their endings.
    BackupName protocol = name;
    protocol.Tail = QStringLiteral("_prt.txt");
    WriteBackup(
        protocol, [&](const QString& path) { WriteTextLines(path, lines); }, first);
}

void RecordsController::AskSaveProtocolAtEnd() {
    // There is no Cancel and the result of SaveProtocol is not used, because the window goes in
    // either case.
    if (!endAnswered_ && state_.ProtocolDirty &&
        dialogs_.MessageDlg(QStringLiteral("Save Changes in Protocol?"), MsgKind::Confirmation, mbYesNo) ==
            ModalResult::mrYes)
        SaveProtocol();
}

void RecordsController::SkipEndQuestions() {
    endAnswered_ = true;
}

/*
 * Carries out the program's dialog requests with Qt's modal dialogs and translates between the two
 * sides' conventions: message kinds, filter lists, 1-based filter numbers and packed colours.
 * Message boxes go through a local QMessageBox subclass that records a close without a click,
 * which MessageDlg reads to choose its result. Opening and saving share RunFileDialog. Where a
 * result is optional, an empty one means that the user cancelled.
 */
#include "app/qtdialogs.h"

#include "app/apptitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <utility>

namespace {

QString Caption(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning:
        return QStringLiteral("Warning");
    case MsgKind::Error:
        return QStringLiteral("Error");
    case MsgKind::Information:
        return QStringLiteral("Information");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirm");
    case MsgKind::Custom:
        break;
    }
    // Reached for Custom, which has no caption of its own and so carries the application's title.
    return ApplicationTitle();
}

QMessageBox::Icon Icon(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    case MsgKind::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// Qt separates patterns with spaces and filters with ";;", so a pair "Data" and "*.dat;*.txt"
// becomes "Data (*.dat *.txt)".
QString QtFilter(const QString& filter) {
    QStringList out;
    for (const auto& [desc, pattern] : ParseFilterList(filter))
        out << desc + QStringLiteral(" (") + QString(pattern).replace(u';', u' ') + u')';
    return out.join(QStringLiteral(";;"));
}

// A message box that tells a close without a button (Escape, the title bar's
// close button) from a click. QMessageBox makes the only button of a box its
// escape button, so Escape on an "OK" box would otherwise read as OK.
class MessageBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;
    // The button that Escape and closing stand for; none unless set.
    QAbstractButton* CancelButton = nullptr;
    bool ClosedWithoutButton() const { return closedWithoutButton_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Handled before the base class sees the key, because QMessageBox would click its own
        // escape button.
        if (e->matches(QKeySequence::Cancel)) {
            CloseWithoutButton();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (!clickedButton()) closedWithoutButton_ = true;
        // Calls QDialog's handler and skips QMessageBox's, which ignores the close when it has no
        // escape button and otherwise records that button as clicked.
        QDialog::closeEvent(e);
    }

  private:
    // With a Cancel button, Escape becomes a real click on it; without one, the box is rejected
    // and the flag tells MessageDlg that no button was chosen.
    void CloseWithoutButton() {
        if (CancelButton) {
            CancelButton->click();
        } else {
            closedWithoutButton_ = true;
            reject();
        }
    }
    bool closedWithoutButton_ = false;
};

} // namespace

ModalResult QtDialogs::MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons) {
    MessageBox box(Icon(kind), Caption(kind), text, QMessageBox::NoButton, parent_);
    // The order here is the order in which buttons are made, and the first one made becomes the
    // default: Yes, No and Cancel together default to Yes.
    const std::pair<MsgButton, std::pair<QString, ModalResult>> table[] = {
        {mbYes, {QStringLiteral("&Yes"), ModalResult::mrYes}},
        {mbNo, {QStringLiteral("&No"), ModalResult::mrNo}},
        {mbOK, {QStringLiteral("OK"), ModalResult::mrOK}},
        {mbCancel, {QStringLiteral("Cancel"), ModalResult::mrCancel}},
        {mbAbort, {QStringLiteral("&Abort"), ModalResult::mrAbort}},
        {mbRetry, {QStringLiteral("&Retry"), ModalResult::mrRetry}},
        {mbIgnore, {QStringLiteral("&Ignore"), ModalResult::mrIgnore}},
        {mbAll, {QStringLiteral("&All"), ModalResult::mrAll}},
    };
    QList<std::pair<QAbstractButton*, ModalResult>> made;
    for (const auto& [flag, def] : table) {
        if (!(buttons & flag)) continue;
        const auto role =
            def.second == ModalResult::mrCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        made.append({box.addButton(def.first, role), def.second});
    }
    if (!made.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(made.first().first));
    for (const auto& [b, r] : made)
        if (r == ModalResult::mrCancel) box.CancelButton = b;
    box.exec();
    // The result is found by comparing button pointers, not by exec's return value or the button's
    // role.
    if (!box.ClosedWithoutButton())
        for (const auto& [b, r] : made)
            if (box.clickedButton() == b) return r;
    // Closed without a click: Cancel if it was offered, otherwise mrNone, so Escape on a box with
    // only OK does not return mrOK.
    return (buttons & mbCancel) ? ModalResult::mrCancel : ModalResult::mrNone;
}

std::optional<FileDialogResult> QtDialogs::RunFileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dlg(parent_, request.Title, request.InitialDir);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    const QStringList filters = QtFilter(request.Filter).split(QStringLiteral(";;"));
    dlg.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]; a number outside the list leaves the
    // dialog's own choice.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dlg.selectNameFilter(filters[request.FilterIndex - 1]);
    if (!request.FileName.isEmpty()) dlg.selectFile(request.FileName);
    // A local copy, since request is const; what it holds after OnTypeChange becomes the new
    // suffix. The lambda captures locals by reference, which is sound because its connection ends
    // with dlg.
    QString defaultExt = request.DefaultExt;
    dlg.setDefaultSuffix(defaultExt);
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&](const QString& f) {
        if (request.OnTypeChange) {
            request.OnTypeChange(static_cast<int>(filters.indexOf(f)) + 1, defaultExt);
            dlg.setDefaultSuffix(defaultExt);
        }
    });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
    return FileDialogResult{dlg.selectedFiles().first(),
                            static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1};
}

std::optional<FileDialogResult> QtDialogs::OpenFile(const FileDialogRequest& request) {
    return RunFileDialog(request, false);
}

std::optional<FileDialogResult> QtDialogs::SaveFile(const FileDialogRequest& request) {
    return RunFileDialog(request, true);
}

std::optional<std::uint32_t> QtDialogs::ChooseColor(std::uint32_t initial) {
    // Red is in the lowest byte, then green, then blue: 0xFF8000 means red 0, green 128, blue 255.
    // Higher bits are ignored and come back as zero.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, parent_);
    if (!c.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

bool QtDialogs::PrintSetup(QPrinter& printer) {
    // The dialog works on the caller's printer, so accepted settings stay there; nothing is
    // printed here.
    QPrintDialog dlg(&printer, parent_);
    return dlg.exec() == QDialog::Accepted;
}

void QtDialogs::InformationSound() {
    QApplication::beep();
}

std::optional<QString> QtDialogs::AskPassword(const QString& prompt) {
    bool ok = false;
    // The parent is the active window, not parent_, so the prompt belongs to whichever window is
    // in use. The ok flag tells an empty password from a cancelled prompt.
    const QString password = QInputDialog::getText(QApplication::activeWindow(), ApplicationTitle(), prompt,
                                                   QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return password;
}

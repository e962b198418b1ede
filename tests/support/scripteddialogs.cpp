/*
 * Each call is recorded before its answer is taken from the front of that dialog's own queue, so a
 * test queues answers in the order the program asks. With an empty queue, a message box falls back
 * to a default button, a colour or print dialog counts as cancelled, and a file dialog also fails
 * the test.
 */
#include "tests/support/scripteddialogs.h"

#include <gtest/gtest.h>

ModalResult ScriptedDialogs::MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons) {
    Messages.append({text, kind, buttons});
    if (!MessageAnswers.empty()) {
        const ModalResult r = MessageAnswers.front();
        MessageAnswers.pop_front();
        return r;
    }
    // Yes is tested before OK, so a box offering both gives mrYes.
    if (buttons & mbYes) return ModalResult::mrYes;
    if (buttons & mbOK) return ModalResult::mrOK;
    return ModalResult::mrNone;
}

std::optional<FileDialogResult> ScriptedDialogs::AnswerFile(bool save, const FileDialogRequest& request) {
    Files.append({save, request});
    if (FileAnswers.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << request.Title.toStdString();
        return std::nullopt;
    }
    const std::optional<FileAnswer> a = FileAnswers.front();
    FileAnswers.pop_front();
    // A queued nullopt is a scripted Cancel and, unlike an empty queue, adds no failure.
    if (!a) return std::nullopt;
    int index = request.FilterIndex;
    QString ext = request.DefaultExt;
    // Picking the preselected entry again is no change, so the reaction stays silent.
    if (a->PickFilterIndex > 0 && a->PickFilterIndex != index) {
        index = a->PickFilterIndex;
        if (request.OnTypeChange) request.OnTypeChange(index, ext);
    }
    QString name = a->FileName;
    // A relative "a.txt" with folder "/tmp" or "/tmp/" becomes "/tmp/a.txt".
    if (!name.startsWith(u'/') && !request.InitialDir.isEmpty())
        name = request.InitialDir + (request.InitialDir.endsWith(u'/') ? "" : "/") + name;
    return FileDialogResult{ApplyDefaultExt(name, ext), index};
}

std::optional<FileDialogResult> ScriptedDialogs::OpenFile(const FileDialogRequest& request) {
    return AnswerFile(false, request);
}

std::optional<FileDialogResult> ScriptedDialogs::SaveFile(const FileDialogRequest& request) {
    return AnswerFile(true, request);
}

std::optional<std::uint32_t> ScriptedDialogs::ChooseColor(std::uint32_t) {
    ++ColorRequests;
    if (ColorAnswers.empty()) return std::nullopt;
    const auto a = ColorAnswers.front();
    ColorAnswers.pop_front();
    return a;
}

bool ScriptedDialogs::PrintSetup(QPrinter& printer) {
    ++PrintSetupRequests;
    if (OnPrintSetup) OnPrintSetup(printer);
    if (PrintSetupAnswers.empty()) return false;
    const bool a = PrintSetupAnswers.front();
    PrintSetupAnswers.pop_front();
    return a;
}

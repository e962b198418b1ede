#pragma once
// Dialogs for tests: answers come from queues, and every question asked is
// recorded. An unexpected question fails the test instead of blocking.

#include "app/dialogs.h"

#include <QList>
#include <deque>
#include <functional>

struct AskedMessage {
    QString Text;
    MsgKind Kind;
    MsgButtons Buttons;
};

struct AskedFile {
    bool Save;
    FileDialogRequest Request;
};

// A scripted answer to a file dialog: the file name typed (a name without an
// extension receives the default extension), and optionally another type
// entry picked before, which runs the dialog's type-change reaction.
struct FileAnswer {
    QString FileName;
    int PickFilterIndex = 0; // 0: keep the preselected entry
};

class ScriptedDialogs : public Dialogs {
  public:
    ModalResult MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons) override;
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
    bool PrintSetup(QPrinter& printer) override;
    void InformationSound() override { ++Sounds; }
    std::optional<QString> AskPassword(const QString& prompt) override {
        PasswordPrompts << prompt;
        if (PasswordAnswers.empty()) return std::nullopt;
        const std::optional<QString> answer = PasswordAnswers.front();
        PasswordAnswers.pop_front();
        return answer;
    }

    // Answers, consumed in order. A message box without a queued answer
    // is answered with its first button (OK for an error box) and recorded.
    std::deque<ModalResult> MessageAnswers;
    std::deque<std::optional<FileAnswer>> FileAnswers; // nullopt: Cancel
    std::deque<std::optional<std::uint32_t>> ColorAnswers;
    std::deque<bool> PrintSetupAnswers;
    std::deque<std::optional<QString>> PasswordAnswers; // nullopt (or none queued): Cancel
    // What the user sets in the print dialog before answering (printer, file,
    // orientation); runs for every print dialog shown.
    std::function<void(QPrinter&)> OnPrintSetup;

    QList<AskedMessage> Messages;
    QList<AskedFile> Files;
    int ColorRequests = 0;
    int PrintSetupRequests = 0;
    int Sounds = 0;
    QStringList PasswordPrompts;

  private:
    std::optional<FileDialogResult> AnswerFile(bool save, const FileDialogRequest& request);
};

#pragma once
// Dialogs for benchmarks of window code: no question is asked, every one is
// answered at once (OK, no file, no colour, no printer, no password).
#include "app/dialogs.h"

class NoDialogs : public Dialogs {
  public:
    ModalResult MessageDlg(const QString&, MsgKind, MsgButtons) override { return ModalResult::mrOK; }
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::uint32_t> ChooseColor(std::uint32_t) override { return std::nullopt; }
    bool PrintSetup(QPrinter&) override { return false; }
    void InformationSound() override {}
    std::optional<QString> AskPassword(const QString&) override { return std::nullopt; }
};

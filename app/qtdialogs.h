/*
 * Declares the Qt implementation of the Dialogs interface, whose questions block until the user
 * answers; opening and saving share one private routine.
 */
#pragma once
#include "app/dialogs.h"

class QWidget;

// The dialogs shown to a person, parented to the main window.
class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    ModalResult MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons) override;
    std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) override;
    std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
    bool PrintSetup(QPrinter& printer) override;
    void InformationSound() override;
    std::optional<QString> AskPassword(const QString& prompt) override;

  private:
    std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request, bool save);
    // Not owned, and null gives dialogs without a parent. SetParent must replace or clear it
    // before that window is destroyed.
    QWidget* parent_;
};

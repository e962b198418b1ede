#pragma once
// Everything the program asks the user through standard dialogs goes through
// this interface: a Qt implementation for the program, a scripted one for
// tests.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QPrinter;

enum class MsgKind { Warning, Error, Information, Confirmation, Custom };

enum MsgButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
};
using MsgButtons = unsigned;
constexpr MsgButtons mbYesNo = mbYes | mbNo;
constexpr MsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgButtons mbOKCancel = mbOK | mbCancel;

// What closed a message box. Closing it with the window's close box or Escape
// gives mrCancel when there is a Cancel button, otherwise mrNone.
enum class ModalResult { mrNone, mrOK, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo, mrAll };

struct FileDialogRequest {
    QString Title;
    // "Description|*.ext|Description|*.ext"
    QString Filter;
    int FilterIndex = 1; // counted from 1
    QString DefaultExt;  // without the dot
    QString InitialDir;
    QString FileName;
    // Called with the newly chosen type entry (from 1) and the current default
    // extension, which it may change.
    std::function<void(int filterIndex, QString& defaultExt)> OnTypeChange;
    // Whether the save dialog itself asks before an existing file is chosen;
    // most saves ask their own question instead.
    bool ConfirmOverwrite = false;
};

struct FileDialogResult {
    QString FileName; // full path; the default extension appended when none was typed
    int FilterIndex = 1;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual ModalResult MessageDlg(const QString& text, MsgKind kind, MsgButtons buttons) = 0;
    virtual std::optional<FileDialogResult> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogResult> SaveFile(const FileDialogRequest& request) = 0;
    // A colour 0x00BBGGRR, or nothing when cancelled.
    virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) = 0;
    // The printer set-up dialog for the given printer; false when cancelled.
    virtual bool PrintSetup(QPrinter& printer) = 0;
    // The system's information sound.
    virtual void InformationSound() = 0;
    // A password typed in a hidden field (e.g. for the results database's
    // server); nothing when cancelled. It is never written anywhere.
    virtual std::optional<QString> AskPassword(const QString& prompt) = 0;
};

// Splits a filter list "Desc|*.a|Desc|*.b" into its (description, pattern) pairs.
QList<QPair<QString, QString>> ParseFilterList(const QString& filter);

// Appends ".ext" to a file name without an extension, as the file dialogs do.
QString ApplyDefaultExt(const QString& fileName, const QString& defaultExt);

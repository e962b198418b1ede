// The message boxes a person sees: what a click, Escape and the window's close
// button return, on real boxes.
#include "app/qtdialogs.h"
#include "tests/support/modalanswer.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the buttons the box offers, the act that answers it while it is open, and
// the result expected from that.
struct Case {
    const char* name;
    MsgButtons buttons;
    std::function<void(QWidget*)> act;
    ModalResult expected;
};

TEST(QtDialogs, MessageBoxResults) {
    // Escape and the close button give mrCancel where a Cancel button exists and mrNone where it
    // does not, so a Yes/No box can return neither Yes nor No.
    const Case cases[] = {
        {"OK clicked", mbOK, ClickButton("OK"), ModalResult::mrOK},
        {"OK box, Escape", mbOK, PressEscape, ModalResult::mrNone},
        {"OK box, closed", mbOK, CloseWindow, ModalResult::mrNone},
        {"OK/Cancel, Escape", mbOKCancel, PressEscape, ModalResult::mrCancel},
        {"OK/Cancel, closed", mbOKCancel, CloseWindow, ModalResult::mrCancel},
        {"OK/Cancel, OK clicked", mbOKCancel, ClickButton("OK"), ModalResult::mrOK},
        {"Yes/No, No clicked", mbYesNo, ClickButton("No"), ModalResult::mrNo},
        {"Yes/No, Escape", mbYesNo, PressEscape, ModalResult::mrNone},
        {"Yes/No/Cancel, closed", mbYesNoCancel, CloseWindow, ModalResult::mrCancel},
        {"Yes/No/Cancel, Yes clicked", mbYesNoCancel, ClickButton("Yes"), ModalResult::mrYes},
    };
    QtDialogs dialogs;
    for (const Case& c : cases) {
        // The answer is set up before the call, because MessageDlg hands back its result only
        // after the box has been answered.
        WhenModalShown(c.act);
        EXPECT_EQ(dialogs.MessageDlg("Calibration - Open Contacts", MsgKind::Custom, c.buttons), c.expected)
            << c.name;
    }
}

TEST(QtDialogs, EnterOnAOneButtonBoxIsOK) {
    QtDialogs dialogs;
    // The key goes to the box itself, with no button clicked.
    WhenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(dialogs.MessageDlg("Calibration - Close Contacts", MsgKind::Custom, mbOK), ModalResult::mrOK);
}

} // namespace

// The splash and About windows.
#include "app/aboutbox.h"
#include "app/programicon.h"
#include "app/splash.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The size of the window's picture; empty when it has none.
QSize PictureSize(const QWidget& w) {
    // Looks the label up by its object name. Without one the result is QSize(), which is -1 by -1,
    // so a comparison fails instead of a null pointer being followed.
    const auto* image = w.findChild<QLabel*>("Image1");
    return image ? image->pixmap().size() : QSize();
}

TEST(Splash, BorderlessBlackOnTopWithThePicture) {
    TSplashScreen splash;
    EXPECT_EQ(splash.size(), QSize(436, 159));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(splash.timer().interval(), 2200);
    EXPECT_EQ(splash.windowTitle(), "Quarvex 2.1 für Agilent 4294A");
    EXPECT_EQ(PictureSize(splash), QSize(436, 159)); // decoded from the built-in JPEG
}

TEST(Splash, ClosesOnAClick) {
    TSplashScreen splash;
    // Queued before exec(), which blocks: the zero timer fires once the dialog's own event loop
    // runs, so the click meets an open splash.
    QTimer::singleShot(0, &splash, [&] {
        const QPointF at(100, 50);
        QMouseEvent click(QEvent::MouseButtonPress, at, splash.mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent does not look for the widget under the mouse, so the test picks it as a real
        // click would: the child at that point, or the window itself where there is none.
        QApplication::sendEvent(splash.childAt(at.toPoint()) ? splash.childAt(at.toPoint()) : &splash,
                                &click);
    });
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    // Closing by a click must also stop the timer, or it would tick on after the splash is gone.
    EXPECT_FALSE(splash.timer().isActive());
}

TEST(Splash, ClosesOnTheFirstTick) {
    // No click is sent here, so the timer has to end exec(). The 20 keeps the wait short against
    // the usual 2200 ms.
    TSplashScreen splash(20);
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_FALSE(splash.timer().isActive());
}

TEST(AboutBox, ContentsAndOkHides) {
    TAboutBox about;
    EXPECT_EQ(about.windowTitle(), "Info");
    EXPECT_EQ(about.size(), QSize(436, 268));
    EXPECT_TRUE(about.isHidden());
    EXPECT_EQ(PictureSize(about), QSize(436, 153));
    const QStringList lines = TAboutBox::Lines();
    // Stops the test here if the lines read by index below do not exist.
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines[0], "Quarvex Version 2.1 für Agilent 4294A");
    EXPECT_EQ(lines[1], "");
    const auto* text = about.findChild<QLabel*>("Memo1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), lines.join('\n'));
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);

    about.ShowNonModal();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    auto* ok = about.findChild<QPushButton*>("OKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    // OK is clicked from code without an event loop, so the window has to be hidden by the time
    // click() returns.
    ok->click();
    EXPECT_FALSE(about.isVisible());
}

TEST(ProgramIcon, EverySizeOfTheIconThemeBuiltIn) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().size(), 8);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        // QIcon scales a larger picture down but not up, so a missing 24 could still pass here;
        // the count of eight above is needed as well.
        EXPECT_EQ(image.size(), QSize(size, size)) << size;
        // opaque in the middle, transparent in the rounded corner
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
}

TEST(ProgramIcon, DesktopFileNameIsTheMenuEntrys) {
    // The test run has to set this variable to the source folder. If it is unset the path starts
    // at /packaging and the check fails.
    const QString entry =
        qEnvironmentVariable("QUARVEX_TEST_SOURCE_DIR") + "/packaging/" + DesktopFileName() + ".desktop";
    EXPECT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
}

} // namespace

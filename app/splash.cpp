/*
 * Shows a borderless picture window that accepts itself on a click or its first timer tick, and
 * loads the built-in pictures. The timer starts when the window is shown, not when it is built.
 */
#include "app/splash.h"

#include "app/apptitle.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

// Needed when the resource is linked in from a static library; repeated calls do no harm.
// Q_INIT_RESOURCE must not be used inside a namespace, hence a global function.
static void InitArtworkResource() {
    Q_INIT_RESOURCE(artwork);
}

QPixmap ArtworkPicture(const QString& name) {
    InitArtworkResource();
    return QPixmap(QStringLiteral(":/artwork/") + name, "JPEG");
}

bool SplashWanted() {
    // A variable that is set but empty counts as unset.
    return qEnvironmentVariableIsEmpty("QUARVEX_NO_SPLASH");
}

TSplashScreen::TSplashScreen(int intervalMs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Otherwise closing the splash, the only window so far, could count as the last window closing
    // and ask the application to quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(ApplicationTitle());
    setFixedSize(436, 159);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ArtworkPicture(QStringLiteral("splash.jpg")));
    picture->setAlignment(Qt::AlignCenter);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks reach the window
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        timer_.stop();
        accept();
    });
}

void TSplashScreen::showEvent(QShowEvent* event) {
    // On a 1920x1080 screen at the origin this is (959, 539) - (217, 79), so the top left corner
    // lands at (742, 460).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    timer_.start();
    QDialog::showEvent(event);
}

void TSplashScreen::mousePressEvent(QMouseEvent*) {
    timer_.stop();
    accept();
}

/*
 * Assembles a fixed-size dialog from a picture, a block of text and one button. The constructor
 * builds everything once; closing with OK only hides the window, so ShowNonModal can bring the
 * same one back repeatedly.
 */
#include "app/aboutbox.h"

#include "app/splash.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

QStringList TAboutBox::Lines() {
    return {
        QStringLiteral("Quarvex Version 2.1 für Agilent 4294A"),
        QString(),
        QStringLiteral("Impedance spectra, coupling factors and quality control"),
        QStringLiteral("of piezoelectric ceramic samples."),
        QStringLiteral("Runs without an analyzer on stored measurements."),
    };
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Info"));
    // Keeps this window out of Qt's decision to quit when the last window closes.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(436, 268);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // The picture takes the full width; 268 - 153 = 115 pixels remain below it for text and
    // button.
    picture->setFixedSize(436, 153);
    picture->setPixmap(ArtworkPicture(QStringLiteral("about.jpg")));

    auto* text = new QLabel(Lines().join(u'\n'), this);
    text->setObjectName(QStringLiteral("Memo1"));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(picture);
    // The stretch factor gives the text the spare height, which holds the button row at the
    // bottom.
    layout->addWidget(text, 1);
    layout->addLayout(buttons);
}

void TAboutBox::ShowNonModal() {
    // rect() starts at (0, 0), so its centre is the offset from corner to middle: for an available
    // area of 1920 x 1080 at the origin, (959 - 217, 539 - 133) = (742, 406).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

#pragma once
// The About window ("Info"): the program's picture, its name and version and a
// few lines about it; "OK" hides it again. It is created hidden with the main
// window and shown without being modal.

#include <QDialog>

class TAboutBox : public QDialog {
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
    // Shows the window centred on the screen, in front, not modal.
    void ShowNonModal();
    static QStringList Lines();
};

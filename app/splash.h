#pragma once
// The splash window shown before the main window: borderless, black, on top,
// centred, with the program's picture. A click on it or the first tick of its
// timer closes it.

#include <QDialog>
#include <QTimer>

class TSplashScreen : public QDialog {
  public:
    static constexpr int kIntervalMs = 2200;
    explicit TSplashScreen(int intervalMs = kIntervalMs, QWidget* parent = nullptr);
    const QTimer& timer() const { return timer_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QTimer timer_;
};

// The splash window is left out when QUARVEX_NO_SPLASH is set (tests, scripts).
bool SplashWanted();

// The program's pictures, decoded from the JPEGs built into the program.
class QPixmap;
QPixmap ArtworkPicture(const QString& name);

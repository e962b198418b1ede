#pragma once
// Answers the next modal dialog the way a person would: a timer waits for it
// to appear and then acts on the real widget (key press, close button, click).
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `act` on the first modal dialog shown after this call, from the event
// loop of that dialog. Polls every 10 ms; gives up after `limitMs`.
inline void WhenModalShown(std::function<void(QWidget*)> act, int limitMs = 5000) {
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act), waited, limitMs] {
        *waited += 10;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        } else if (*waited > limitMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

inline void PressEscape(QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }

inline void CloseWindow(QWidget* w) { w->close(); }

// Clicks the button with this text ("&" ignored) on a message box.
inline std::function<void(QWidget*)> ClickButton(const QString& text) {
    return [text](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text().remove(u'&') == text) {
                b->click();
                return;
            }
    };
}

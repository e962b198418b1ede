#pragma once
// Signals that ask the program to end (SIGTERM at a shutdown, SIGHUP when the
// terminal or session goes), delivered on the event loop. The handler only
// writes the signal's number into a socket pair; a socket notifier reads it
// on the event loop, so no work runs inside the signal handler.

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT
  public:
    // Catches the signals from now on; one instance per process. What
    // arrives before Listen() waits in the socket pair.
    explicit EndSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    // Gives the signals their default handling back.
    ~EndSignals() override;

    // Emits received() for every signal caught, from now on on the event loop.
    void Listen();

  signals:
    void received(int signalNumber);

  private:
    void ReadOne();

    QList<int> signals_;
    QSocketNotifier* notifier_ = nullptr;
};

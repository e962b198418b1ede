#pragma once
// How the window runs the acquisition engine's sequences: the sequence on a
// worker thread, the window's thread meanwhile in a local event loop, so that
// the window repaints, shows the progress text and answers the window system.
// Only the window's thread touches widgets, the chart and the session: the
// worker reaches them through the runner's host, whose calls wait for that
// thread to run them. Input to the window is held off while a sequence runs -
// clicks and keys are dropped, not replayed afterwards - except "Stop" beside
// the progress text and Escape, which stop the sequence.
//
// A local loop rather than an asynchronous handler keeps each handler one
// piece that returns when its action is over, as its callers (and the
// coupling factor's request for more points) expect.

#include <QString>
#include <functional>

class Dialogs;
class QPushButton;
class QRect;
class QWidget;
namespace acquisition {
class Run;
}
namespace hp4294 {
struct Device;
}

// What a running sequence shows in the window.
struct SequenceView {
    std::function<void(const QString&)> Log;      // one line of the instrument log
    std::function<void(const QString&)> Progress; // the engine's progress text (unchanged text: nothing)
    std::function<void(const QString&)> ShowNow;  // a progress text shown at once, repainted on top
    std::function<void()> DropProgress;           // no progress text left standing
};

class SequenceRunner {
  public:
    // The window whose input is held off, the chart that carries "Stop".
    SequenceRunner(QWidget& window, QWidget& chart, Dialogs& dialogs, SequenceView view);
    ~SequenceRunner();
    SequenceRunner(const SequenceRunner&) = delete;
    SequenceRunner& operator=(const SequenceRunner&) = delete;

    // Runs the sequence and returns when it has ended: true when it ran to its
    // end, false when it was stopped (or another sequence was running). Errors
    // pass on to the caller. A progress text given shows at once, before
    // anything else repaints.
    bool Run(const std::function<void(acquisition::Run&)>& sequence, const hp4294::Device& device,
             const QString& progress = {});
    bool Running() const;
    // Asks the running sequence to stop: "Stop", Escape, closing the window.
    void Stop();
    // Closing asked for while a sequence runs stops it; the window closes when
    // it has ended. True when the close was put off so.
    bool PutOffClose();
    // "Stop" beside the progress text's box (or in the chart's middle).
    void PlaceStopButton(const QRect& messageBox);

  private:
    class Gate;
    class Host;
    QWidget& window_;
    QWidget& chart_;
    Dialogs& dialogs_;
    SequenceView view_;
    Gate* gate_ = nullptr; // a child of the window
};

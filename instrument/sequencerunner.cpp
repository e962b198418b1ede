/*
 * Runs an instrument sequence on a worker thread while the window's thread stays in a nested event
 * loop, and returns once the worker has ended. The gate, installed as an application-wide event
 * filter, swallows input to the window and holds the stop flag that the engine's run is given. The
 * worker's calls to the host are queued to the window's thread and block until that thread has run
 * them, so the loop must be turning for the sequence to advance. Exceptions cross between the
 * threads as exception pointers, in both directions.
 */
#include "instrument/sequencerunner.h"

#include "app/busycursor.h"
#include "app/dialogs.h"
#include "instrument/acquisition.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

// Holds off the window's input while a sequence runs; carries "Stop".
class SequenceRunner::Gate : public QObject {
  public:
    Gate(QWidget& window, QWidget& chart, SequenceRunner& runner)
        : QObject(&window), window_(window), runner_(runner) {
        stopButton = new QPushButton(QStringLiteral("Stop"), &chart);
        stopButton->setObjectName(QStringLiteral("StopButton"));
        stopButton->setFocusPolicy(Qt::NoFocus); // a field keeps its focus, and no exit handler runs
        stopButton->setCursor(Qt::ArrowCursor);
        stopButton->hide();
        connect(stopButton, &QPushButton::clicked, this, [this] { runner_.Stop(); });
    }

    // Atomic because the window's thread sets it while the worker's run holds a reference to it.
    // The two flags below are plain, as they belong to the window's thread alone.
    std::atomic<bool> stop{false};
    bool running = false;
    bool closePending = false;
    QPushButton* stopButton = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsInput(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) // a shortcut of an action: none acts while the window waits
            return event->type() == QEvent::Shortcut && !QApplication::activeModalWidget();
        // Only widgets whose top-level window is the gated one are blocked, so a message box
        // opened by Confirm can still be answered while the sequence waits for it.
        if (widget->window() != &window_) return false; // the compensation's boxes, other windows
        if (widget == stopButton) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            runner_.Stop();
        // Returning true ends delivery here, so the widget does not see the event. Escape takes
        // this way too, after it has asked for the stop.
        return true;
    }

  private:
    static bool IsInput(QEvent::Type type) {
        // Paint, timer, resize and close events are not in the list and pass through, which lets
        // the window repaint and lets a close request arrive during a sequence.
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }

    QWidget& window_;
    SequenceRunner& runner_;
};

// The engine's host in the window: each call runs on the window's thread
// while the worker waits for it.
class SequenceRunner::Host : public acquisition::Host {
  public:
    Host(QObject& windowThread, Dialogs& dialogs, const SequenceView& view)
        : windowThread_(windowThread), dialogs_(dialogs), view_(view) {}

    void Log(const std::string& line) override {
        OnWindowThread([&] { view_.Log(QString::fromStdString(line)); });
    }
    void Progress(const std::string& text) override {
        OnWindowThread([&] { view_.Progress(QString::fromStdString(text)); });
    }
    bool Confirm(const std::string& text) override {
        bool ok = false;
        OnWindowThread([&] {
            // the hourglass is not shown over the box
            QGuiApplication::restoreOverrideCursor();
            const auto busyAgain =
                qScopeGuard([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
            ok =
                dialogs_.MessageDlg(QString::fromStdString(text), MsgKind::Custom, mbOK) == ModalResult::mrOK;
        });
        return ok;
    }

  private:
    // An error on the window's thread ends the sequence like one of its own.
    void OnWindowThread(const std::function<void()>& call) {
        std::exception_ptr error;
        // The blocking connection deadlocks if it is used from the window's own thread, so these
        // calls belong to the worker. Because the caller waits, the lambda may capture its locals
        // by reference.
        QMetaObject::invokeMethod(
            &windowThread_,
            [&] {
                // An exception must not travel through Qt's event dispatch; it is caught here and
                // thrown again on the worker's side.
                try {
                    call();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error) std::rethrow_exception(error);
    }

    QObject& windowThread_;
    Dialogs& dialogs_;
    const SequenceView& view_;
};

SequenceRunner::SequenceRunner(QWidget& window, QWidget& chart, Dialogs& dialogs, SequenceView view)
    : window_(window), chart_(chart), dialogs_(dialogs), view_(std::move(view)),
      gate_(new Gate(window, chart, *this)) {}

// The gate and its button belong to the window, which deletes them.
SequenceRunner::~SequenceRunner() = default;

bool SequenceRunner::Running() const {
    return gate_->running;
}

void SequenceRunner::Stop() {
    // A request with no sequence running is ignored, and Run clears the flag at its start, so an
    // old stop cannot end the next sequence.
    if (gate_->running) gate_->stop = true;
}

bool SequenceRunner::PutOffClose() {
    if (!gate_->running) return false;
    gate_->closePending = true;
    Stop();
    return true;
}

bool SequenceRunner::Run(const std::function<void(acquisition::Run&)>& sequence, const hp4294::Device& device,
                         const QString& progress) {
    Gate& gate = *gate_;
    // This return comes before the scope guard exists, so a refused nested call leaves the running
    // sequence's filter, button and flags untouched.
    if (gate.running) return false; // one sequence at a time
    gate.running = true;
    gate.stop = false;
    qApp->installEventFilter(&gate);
    PlaceStopButton(QRect());
    gate.stopButton->show();
    const auto ended = qScopeGuard([&] {
        qApp->removeEventFilter(&gate);
        gate.stopButton->hide();
        gate.running = false;
        if (gate.closePending) {
            gate.closePending = false;
            // The close is posted with a zero timer so that it happens from the event loop, after
            // this function and the handler that called it have returned, not in the middle of
            // their work.
            QTimer::singleShot(0, &window_, &QWidget::close);
        }
    });
    BusyCursor busy;
    if (!progress.isEmpty()) view_.ShowNow(progress);
    Host host(gate, dialogs_, view_);
    acquisition::Run run(host, gate.stop, device);
    bool completed = false;
    std::exception_ptr error;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            completed = acquisition::Execute(run, sequence);
        } catch (...) {
            error = std::current_exception();
        }
        // The quit is queued, not called directly: if the worker ends before exec has started, the
        // request waits in the queue and ends the loop then, whereas a direct quit would be lost
        // and the loop would run on.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Joining before completed and error are read makes the worker's writes to them visible here,
    // and keeps the locals it refers to alive until it is done.
    worker.join();
    // a stopped or failed sequence leaves no progress text standing
    if (!completed) view_.DropProgress();
    if (error) std::rethrow_exception(error);
    return completed;
}

void SequenceRunner::PlaceStopButton(const QRect& messageBox) {
    QPushButton* b = gate_->stopButton;
    const QSize size = b->sizeHint();
    // QRect::right() is the last column inside the box: a box at x 100 and 200 wide gives 299, so
    // the button starts at 307. Without a box, a button 80 wide on a chart 400 wide starts at 160.
    const QPoint at = messageBox.isEmpty()
                          ? QPoint(chart_.width() / 2 - size.width() / 2, chart_.height() / 2)
                          : QPoint(messageBox.right() + 8, messageBox.center().y() - size.height() / 2);
    if (b->geometry() != QRect(at, size)) b->setGeometry(QRect(at, size));
}

// How the window runs the acquisition engine's sequences: the sequence on a
// worker thread, the window's thread meanwhile in a local event loop, so that
// the window repaints, shows the progress text and answers the window system.
// Only this thread touches widgets, the chart and the session: the worker
// reaches them through SequenceHost, whose calls wait for this thread to run
// them. Input to the window is held off while a sequence runs - clicks and
// keys are dropped, not replayed afterwards - except "Stop" beside the
// progress text and Escape, which stop the sequence.
//
// A local loop rather than an asynchronous handler keeps each handler one
// piece that returns when its action is over, as its callers (and the
// coupling factor's request for more points) expect.
#include "app/busycursor.h"
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "instrument/acquisition.h"
#include "ui_form1.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

class SequenceGate : public QObject {
  public:
    explicit SequenceGate(TForm1& form) : QObject(&form), form_(form) {
        stopButton = new QPushButton(QStringLiteral("Stop"), form.ui()->fastgraph1);
        stopButton->setObjectName(QStringLiteral("StopButton"));
        stopButton->setFocusPolicy(Qt::NoFocus); // a field keeps its focus, and no exit handler runs
        stopButton->setCursor(Qt::ArrowCursor);
        stopButton->hide();
        connect(stopButton, &QPushButton::clicked, this, [this] { form_.StopSequence(); });
    }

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
        if (widget->window() != &form_) return false; // the compensation's boxes, other windows
        if (widget == stopButton) return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            form_.StopSequence();
        return true;
    }

  private:
    static bool IsInput(QEvent::Type type) {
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

    TForm1& form_;
};

// The engine's host in the window: each call runs on the window's thread
// while the worker waits for it.
class SequenceHost : public acquisition::Host {
  public:
    explicit SequenceHost(TForm1& form) : form_(form) {}

    void Log(const std::string& line) override {
        OnWindowThread([&] { form_.LogLine(QString::fromStdString(line)); });
    }
    void Progress(const std::string& text) override {
        OnWindowThread([&] {
            const QString shown = QString::fromStdString(text);
            if (shown != form_.session().graph.GraphMessage) form_.ShowGraphMessageNow(shown);
        });
    }
    bool Confirm(const std::string& text) override {
        bool ok = false;
        OnWindowThread([&] {
            // the hourglass is not shown over the box
            QGuiApplication::restoreOverrideCursor();
            const auto busyAgain =
                qScopeGuard([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
            ok = form_.dialogs().MessageDlg(QString::fromStdString(text), MsgKind::Custom, mbOK) ==
                 ModalResult::mrOK;
        });
        return ok;
    }

  private:
    // An error on the window's thread ends the sequence like one of its own.
    void OnWindowThread(const std::function<void()>& call) {
        std::exception_ptr error;
        QMetaObject::invokeMethod(
            &form_,
            [&] {
                try {
                    call();
                } catch (...) {
                    error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (error) std::rethrow_exception(error);
    }

    TForm1& form_;
};

void TForm1::InitSequenceRunner() {
    sequence_ = new SequenceGate(*this);
}

bool TForm1::SequenceRunning() const {
    return sequence_->running;
}

void TForm1::StopSequence() {
    if (sequence_->running) sequence_->stop = true;
}

bool TForm1::PutOffCloseWhileRunning() {
    if (!sequence_->running) return false;
    sequence_->closePending = true;
    StopSequence();
    return true;
}

bool TForm1::RunSequence(const std::function<void(acquisition::Run&)>& sequence, const hp4294::Device& device,
                         const QString& progress) {
    SequenceGate& gate = *sequence_;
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
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
    BusyCursor busy;
    if (!progress.isEmpty()) ShowGraphMessageNow(progress);
    SequenceHost host(*this);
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
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (!completed && !session_.graph.GraphMessage.isEmpty()) {
        // a stopped or failed sequence leaves no progress text standing
        session_.graph.GraphMessage.clear();
        ui_->fastgraph1->Invalidate();
    }
    if (error) std::rethrow_exception(error);
    return completed;
}

void TForm1::PlaceStopButton(const QRect& messageBox) {
    QPushButton* b = sequence_->stopButton;
    const QSize size = b->sizeHint();
    const QWidget* chart = ui_->fastgraph1;
    const QPoint at = messageBox.isEmpty()
                          ? QPoint(chart->width() / 2 - size.width() / 2, chart->height() / 2)
                          : QPoint(messageBox.right() + 8, messageBox.center().y() - size.height() / 2);
    if (b->geometry() != QRect(at, size)) b->setGeometry(QRect(at, size));
}

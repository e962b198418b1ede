/*
 * Runs a stored function when its field loses the focus or, where enabled, on Enter. Set and
 * EnableEnterKey register the field through Watch, which installs this object as event filter;
 * eventFilter then decides which events reach Run.
 */
#include "app/exithandlers.h"

#include "app/guard.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

ExitHandlers::ExitHandlers(Dialogs& dialogs, QObject* parent) : QObject(parent), dialogs_(dialogs) {}

void ExitHandlers::Watch(QWidget* field) {
    // Callers insert the field after this check; being in either container means the filter is
    // already installed.
    if (!handlers_.contains(field) && !enterKey_.contains(field)) {
        field->installEventFilter(this);
        // The containers are keyed by address, so entries must go with the widget, or a later one
        // at the same address would inherit them.
        connect(field, &QObject::destroyed, this, [this](QObject* o) {
            handlers_.remove(o);
            enterKey_.remove(o);
        });
    }
}

void ExitHandlers::Set(QWidget* field, std::function<void()> handler) {
    Watch(field);
    handlers_.insert(field, std::move(handler));
}

void ExitHandlers::EnableEnterKey(QWidget* field) {
    Watch(field);
    enterKey_.insert(field);
}

void ExitHandlers::Run(QWidget* field) {
    const auto it = handlers_.constFind(field);
    // A handler that moves the focus away causes FocusOut on its own field; running_ stops it from
    // starting again.
    if (it == handlers_.constEnd() || running_ == field) return;
    // a copy: the handler may replace itself
    const std::function<void()> handler = *it;
    running_ = field;
    Guarded(dialogs_, handler);
    running_ = nullptr;
}

bool ExitHandlers::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QWidget*>(watched);
    if (!field) return false;
    if (event->type() == QEvent::KeyPress && enterKey_.contains(field)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Run(field);
            // Consumes the key, so the field itself does not see Enter.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A dialog, a menu or another window taking the focus does not leave
        // the field; the focus comes back to it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Run(field);
    }
    return false;
}

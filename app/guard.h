#pragma once
// Every handler runs inside this guard: an exception ends the action at the
// step that raised it and is shown in the standard error box. Exceptions never
// cross the event loop.

#include "app/dialogs.h"

#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>

void ShowException(Dialogs& dialogs, const std::exception& e);
void ShowUnknownException(Dialogs& dialogs);

// Runs the action; returns false when an exception ended it (after showing it).
template <class F> bool Guarded(Dialogs& dialogs, F&& action) {
    try {
        std::forward<F>(action)();
        return true;
    } catch (const std::exception& e) {
        ShowException(dialogs, e);
    } catch (...) {
        ShowUnknownException(dialogs);
    }
    return false;
}

// Runs each step inside its own guard: an error in one step is shown and the
// next step still runs. For sequences whose later steps must not be lost.
void RunSteps(Dialogs& dialogs, std::initializer_list<std::function<void()>> steps);

#pragma once
// Every handler runs inside this guard: an exception ends the action at the
// step that raised it and is shown in the standard error box. Exceptions never
// cross the event loop.

#include "app/dialogs.h"

#include <exception>
#include <utility>

void ShowException(Dialogs& dialogs, const std::exception& e);
void ShowUnknownException(Dialogs& dialogs);

template <class F> void Guarded(Dialogs& dialogs, F&& action) {
    try {
        std::forward<F>(action)();
    } catch (const std::exception& e) {
        ShowException(dialogs, e);
    } catch (...) {
        ShowUnknownException(dialogs);
    }
}

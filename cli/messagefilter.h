#pragma once
// The Qt message filter of quarvex-cli and quarvex-cli-draw.

// Drops Qt's note on the runtime folder it falls back to when XDG_RUNTIME_DIR
// is unset; every other message goes to the handler that was installed
// before. Call it once, before the application object is made.
void InstallCliMessageFilter();

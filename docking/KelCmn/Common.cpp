// The unit's shared state: the dock-position query and the application's activity.
#include "KelCmn.h"

TGetToolbarDockPosProcType GetToolbarDockPosProc = nullptr;

bool ApplicationIsActive() {
    return GetActiveWindow() != nullptr;
}

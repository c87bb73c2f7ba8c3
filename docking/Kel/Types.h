/*
 * Plain enumerations, sets over them and one parameter block, with no behaviour of their own.
 */
#pragma once
// The docking types that the frame geometry, the row model and the bars share; Kel.h
// re-exports them.
#include "vcl/Types.h"

enum TDockPosition { dpTop, dpBottom, dpLeft, dpRight };
enum TDockType { dtNotDocked, dtTopBottom, dtLeftRight };
using TDockableTo = TSet<TDockPosition>;
enum TDockBoundLinesValues { blTop, blBottom, blLeft, blRight };
using TDockBoundLines = TSet<TDockBoundLinesValues>;

enum TToolWindowDockMode { dmCanFloat, dmCannotFloat, dmCannotFloatOrChangeDocks };
enum TDragHandleStyle { dhDouble, dhNone, dhSingle };
// The first is owned by its form and hides when that is minimized; the second is owned by the
// application's window and topmost while enabled.
enum TToolWindowFloatingMode { fmOnTopOfParentForm, fmOnTopOfAllForms };
enum TToolWindowSizeHandle {
    twshLeft,
    twshRight,
    twshTop,
    twshTopLeft,
    twshTopRight,
    twshBottom,
    twshBottomLeft,
    twshBottomRight
};
// Combined as a set, so a change of the inactive state can redraw the caption alone.
enum TToolWindowNCRedrawWhatElement { twrdBorder, twrdCaption, twrdCloseButton };
using TToolWindowNCRedrawWhat = TSet<TToolWindowNCRedrawWhatElement>;

struct TToolWindowParams {
    bool RunInheritedAlign = true;
    bool CornerSizing = true;
    bool ClipCursorToWorkArea = true;
};

#pragma once
// The arithmetic of a toolbar's layout over plain items: where each control goes, where rows
// wrap and the client size it all needs. A toolbar builds the items from its children and
// applies the result; a measurement (another dock, another wrap width) only reads it.
#include "vcl/Types.h"

#include <cstdint>
#include <vector>

namespace ToolbarLayout {

// Which of a slave pair a control is, when the visibility should follow the orientation.
enum TSlaveRole { srNone, srTopBottom, srLeftRight };

struct TItem {
    int Width = 0; // the control's own size; separators get theirs from SizeHorz / SizeVert
    int Height = 0;
    bool Visible = true; // shown in this layout unless its slave role decides
    TSlaveRole Slave = srNone;
    bool Separator = false;
    int SizeHorz = 6; // a separator's length along a horizontal row
    int SizeVert = 6; // ... and along a vertical one
    bool Blank = false;
};

enum TOrientation {
    loHorizontal, // top and bottom docks: one row along X
    loVertical,   // left and right docks: one column along Y
    loFloating    // rows along X that wrap at the wrap width
};

struct TMargins {
    int Top = 0; // before the row, across it
    int Bottom = 0;
    int Left = 0; // before the first control, along the row
    int Right = 0;
};

struct TParams {
    TOrientation Orientation = loHorizontal;
    int WrapWidth = 0; // floating only; 0 keeps one row
    int BarSize = 8;   // the pitch of wrapped rows and the thickness reported
    int RowSize = 8;   // the cross size of separators and the span controls centre in
    TMargins Margins;
    int RowLineGap = 6;    // between wrapped rows, where their line goes
    int EmptyLength = 8;   // along the row of a toolbar that shows no control
    int WrapAllowance = 8; // floating only: what a row holds beyond its widest control
};

// A run of shown items ending with a separator (the last may not); members index the items.
struct TGroup {
    int SumWidth = 0; // of the members that are not separators
    int SumHeight = 0;
    std::vector<int> Members;
};

// A line between two wrapped rows; Y is the top of the row below it.
struct TRowLine {
    std::int16_t Y = 0;
    bool Blank = false;
};

struct TResult {
    std::vector<bool> Shown;  // per item
    std::vector<TRect> Rects; // per item; meaningful where Shown
    std::vector<TGroup> Groups;
    std::vector<TRowLine> RowLines;
    int RowCount = 1;
    TPoint ClientSize;
};

// Whether an item takes part in a vertical (left or right dock) or a horizontal layout: its
// slave role decides where it has one, else its visibility.
bool IsShown(const TItem& Item, bool Vertical);

// The thickness of the bar across its rows: the largest shown control (separators do not
// count), never below Minimum.
int BarSize(const std::vector<TItem>& Items, bool Vertical, int Minimum = 8);

// The width at which a floating layout wraps: WrapWidth raised to every control's width plus
// Allowance, shown or not, so that no control is ever wider than a row; INT_MAX when WrapWidth
// is 0.
int WrapLimit(const std::vector<TItem>& Items, int WrapWidth, int Allowance);

// Items come in layout order; hidden ones keep their place but take none.
std::vector<TGroup> BuildGroups(const std::vector<TItem>& Items, const std::vector<bool>& Shown);

// A separator that ends a wrapped row gets width 0 and a row line in the gap below the row; a
// group too long for a row breaks before the first control that does not fit, without a line.
TResult Layout(const std::vector<TItem>& Items, const TParams& Params);

// The item the keyboard goes to from Current by Step (1 forward, -1 back) among those that
// CanTake it, wrapping at the ends: -1 with Step 1 gives the first, Items' count with Step -1
// the last. Current itself when no other can take it; -1 when none can.
int NextKeyboardItem(const std::vector<bool>& CanTake, int Current, int Step);

} // namespace ToolbarLayout

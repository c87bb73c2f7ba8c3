// The toolbar layout over plain items.
#include "KelTlbr/ToolbarLayout.h"

#include <algorithm>
#include <climits>

namespace ToolbarLayout {

namespace {

// Turns a list of plain items into rectangles, row lines and a client size, keeping no state
// between calls. Layout marks the shown items, has BuildGroups cut them into runs that end at
// separators, and then walks the groups with AlongPos running along the row and CrossPos across
// it. Only a floating layout wraps, preferably between groups and inside one only when it is too
// long. Positions are kept as along and across until Place and the final size map them to X and Y.
int AlongSize(const TItem& Item, bool Vertical) {
    if (Item.Separator) return Vertical ? Item.SizeVert : Item.SizeHorz;
    return Vertical ? Item.Height : Item.Width;
}

// Separators span the row; controls keep their size and centre in it.
TRect Place(const TItem& Item, bool Vertical, int AlongPos, int CrossPos, int RowSize) {
    const int Size = AlongSize(Item, Vertical);
    if (Vertical)
        return Item.Separator
                   ? Bounds(CrossPos, AlongPos, RowSize, Size)
                   : Bounds(CrossPos + (RowSize - Item.Width) / 2, AlongPos, Item.Width, Size);
    // A control 16 high in a RowSize of 22 at CrossPos 2 gets its top at 2 + (22 - 16) / 2 = 5.
    return Item.Separator
               ? Bounds(AlongPos, CrossPos, Size, RowSize)
               : Bounds(AlongPos, CrossPos + (RowSize - Item.Height) / 2, Size, Item.Height);
}

} // namespace

// A slave role overrides Visible in both directions. Floating layouts count as horizontal, so
// srTopBottom items show there too.
bool IsShown(const TItem& Item, bool Vertical) {
    switch (Item.Slave) {
    case srTopBottom:
        return !Vertical;
    case srLeftRight:
        return Vertical;
    case srNone:
        break;
    }
    return Item.Visible;
}

int BarSize(const std::vector<TItem>& Items, bool Vertical, int Minimum) {
    int Size = Minimum;
    for (const TItem& Item : Items)
        if (!Item.Separator && IsShown(Item, Vertical))
            Size = std::max(Size, Vertical ? Item.Width : Item.Height);
    return Size;
}

// With WrapWidth 100, Allowance 8 and a control 120 wide the limit becomes 128.
int WrapLimit(const std::vector<TItem>& Items, int WrapWidth, int Allowance) {
    if (WrapWidth == 0) return INT_MAX;
    int Limit = WrapWidth;
    for (const TItem& Item : Items)
        if (!Item.Separator) Limit = std::max(Limit, Item.Width + Allowance);
    return Limit;
}

std::vector<TGroup> BuildGroups(const std::vector<TItem>& Items, const std::vector<bool>& Shown) {
    std::vector<TGroup> Groups;
    bool StartGroup = true;
    for (int I = 0; I < static_cast<int>(Items.size()); ++I) {
        // Skipped before StartGroup is touched, so a hidden separator does not end a group. Shown
        // needs an entry for each item.
        if (!Shown[I]) continue;
        if (StartGroup) Groups.emplace_back();
        TGroup& G = Groups.back();
        G.Members.push_back(I);
        // Button, separator, button gives the groups {0, 1} and {2}. The separator stays out of
        // the sums, so it does not count when a group is tested for fitting.
        StartGroup = Items[I].Separator;
        if (!StartGroup) {
            G.SumWidth += Items[I].Width;
            G.SumHeight += Items[I].Height;
        }
    }
    return Groups;
}

TResult Layout(const std::vector<TItem>& Items, const TParams& Params) {
    const bool Vertical = Params.Orientation == loVertical;
    const bool CanWrap = Params.Orientation == loFloating;
    const int Limit = CanWrap ? WrapLimit(Items, Params.WrapWidth, Params.WrapAllowance) : INT_MAX;
    const TMargins& M = Params.Margins;

    TResult R;
    for (const TItem& Item : Items)
        R.Shown.push_back(IsShown(Item, Vertical));
    R.Rects.resize(Items.size());
    R.Groups = BuildGroups(Items, R.Shown);

    int CrossPos = M.Top;
    int MaxAlong = M.Left;
    if (R.Groups.empty()) MaxAlong += Params.EmptyLength;
    int AlongPos = M.Left;
    bool NeedBreak = false;
    int LastSep = -1;
    int PrevMaxAlong = 0;
    for (std::size_t G = 0; G < R.Groups.size(); ++G) {
        const TGroup& Group = R.Groups[G];
        const int GroupSize = Vertical ? Group.SumHeight : Group.SumWidth;
        // With Limit 100, side margins of 2, separators of 6 and two groups of 60, the first needs
        // 2 + 60 + 2 = 64 and fits; the second would need 68 + 60 + 2 = 130 and starts a new row.
        if (CanWrap && (NeedBreak || AlongPos + GroupSize + M.Right > Limit)) {
            // A new row at the group boundary: the separator before it becomes a line.
            NeedBreak = false;
            AlongPos = M.Left;
            // The first group is already at the start of a row, so there is no row to close.
            if (G != 0) {
                CrossPos += Params.BarSize + Params.RowLineGap;
                ++R.RowCount;
                if (LastSep >= 0) {
                    // The collapsed separator no longer counts towards the width: in the example
                    // above MaxAlong goes back from 68 to 62.
                    MaxAlong = PrevMaxAlong;
                    R.Rects[LastSep].Right = R.Rects[LastSep].Left;
                    R.RowLines.push_back(
                        {static_cast<std::int16_t>(CrossPos), Items[LastSep].Blank});
                }
            }
        }
        MaxAlong = std::max(MaxAlong, AlongPos);
        for (int I : Group.Members) {
            const TItem& Item = Items[I];
            const int Size = AlongSize(Item, Vertical);
            if (CanWrap && !Item.Separator && AlongPos + Size + M.Right > Limit) {
                // The group is too long for a row: break before this control, no line.
                AlongPos = M.Left;
                CrossPos += Params.BarSize;
                ++R.RowCount;
                // The next group then starts on a row of its own, even if it would fit after the
                // rest of this one.
                NeedBreak = true;
            }
            R.Rects[I] = Place(Item, Vertical, AlongPos, CrossPos, Params.RowSize);
            AlongPos += Size;
            // Saved before this item's length is counted, so that a separator can be taken back at
            // a row break.
            PrevMaxAlong = MaxAlong;
            LastSep = Item.Separator ? I : -1;
            MaxAlong = std::max(MaxAlong, AlongPos);
        }
    }

    const int Along = MaxAlong + M.Right;
    const int Across = CrossPos + Params.BarSize + M.Bottom;
    R.ClientSize = Vertical ? TPoint{Across, Along} : TPoint{Along, Across};
    return R;
}

int NextKeyboardItem(const std::vector<bool>& CanTake, int Current, int Step) {
    const int N = static_cast<int>(CanTake.size());
    for (int K = 1; K <= N; ++K) {
        // The remainder is taken twice because it can be negative: with N 5, Current 0 and Step
        // -1, -1 becomes 4. K runs up to N, which brings the search back to Current; an empty list
        // never gets here.
        const int I = ((Current + Step * K) % N + N) % N;
        if (CanTake[I]) return I;
    }
    return -1;
}

} // namespace ToolbarLayout

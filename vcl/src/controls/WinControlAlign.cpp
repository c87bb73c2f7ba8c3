// TWinControl: aligning the children, with the arithmetic of vcl/AlignLayout.h over the real
// controls.
#include "ControlsPrivate.h"
#include "vcl/AlignLayout.h"

// Undoes one DisableAlign. While the level is above zero AlignControl only records
// csAlignmentNeeded, so a batch of changes ends in one Realign when the outermost pair closes:
// from level 2 the first call leaves 1 and does nothing more, the second reaches 0 and aligns.
void TWinControl::EnableAlign() {
    --FAlignLevel;
    if (FAlignLevel == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControl(TControl* AControl) {
    if (!FHandle || ComponentState().Contains(csDestroying)) return;
    if (FAlignLevel != 0) {
        SetControlState(ControlState() + TControlState{csAlignmentNeeded});
        return;
    }
    DisableAlign();
    TScopeExit Enable([this] {
        // Children moved during this pass may ask for alignment again and set the flag. It is
        // cleared before EnableAlign, which would otherwise answer those requests with another
        // Realign.
        SetControlState(ControlState() - TControlState{csAlignmentNeeded});
        EnableAlign();
    });
    TRect R = GetClientRect();
    AlignControls(AControl, R);
    Enable.Run();
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    struct TChildren {
        TWinControl* Parent;
        std::vector<TControl*> Children() const {
            std::vector<TControl*> List;
            for (int I = 0; I < Parent->ControlCount(); ++I)
                List.push_back(Parent->Controls(I));
            return List;
        }
        TAlign Align(const TControl* C) const { return C->Align(); }
        bool Shown(const TControl* C) const { return ShownInParent(C); }
        TRect Bounds(const TControl* C) const { return C->BoundsRect(); }
        void SetBounds(TControl* C, const TRect& R) const { C->SetAlignedBounds(R); }
#if VCL_EDITION >= 4
        AlignLayout::TAnchoring Anchoring(const TControl* C) const {
            return C->Anchoring();
        }
        TPoint ParentSize() const {
            return Parent->GetClientRect().BottomRight();
        }
#endif
    } Children{this};
    if (!AlignLayout::NeedsAlignment<TControl>(Children)) return;
    // The layout works in what AdjustClientRect leaves of Rect, so the adjustment has to come
    // first.
    AdjustClientRect(Rect);
    AlignLayout::AlignChildren(AControl, Rect, Children);
}

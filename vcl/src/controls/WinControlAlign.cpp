// TWinControl: aligning the children, with the arithmetic of vcl/AlignLayout.h over the real
// controls.
#include "ControlsPrivate.h"
#include "vcl/AlignLayout.h"

void TWinControl::EnableAlign() {
    --FAlignLevel;
    if (FAlignLevel == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControl(TControl* AControl) {
    if (!FHandle || ComponentState().Contains(csDestroying)) return;
    if (FAlignLevel != 0) {
        FControlState << csAlignmentNeeded;
        return;
    }
    DisableAlign();
    TScopeExit Enable([this] {
        FControlState >> csAlignmentNeeded;
        EnableAlign();
    });
    TRect R = GetClientRect();
    AlignControls(AControl, R);
    Enable.Run();
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    // A local class shares this member's access to the children's anchoring.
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
        void SetBounds(TControl* C, const TRect& R) const {
#if VCL_EDITION >= 4
            // The alignment moves it: its anchors keep the rules they had.
            C->FAnchorMove = true;
            TScopeExit Reset([C] { C->FAnchorMove = false; });
#endif
            C->SetBoundsRect(R);
        }
#if VCL_EDITION >= 4
        AlignLayout::TAnchoring Anchoring(const TControl* C) const {
            return {C->FAnchors, C->FAnchorRules, C->FOriginalParentSize};
        }
        TPoint ParentSize() const {
            return Parent->GetClientRect().BottomRight();
        }
#endif
    } Children{this};
    if (!AlignLayout::NeedsAlignment<TControl>(Children)) return;
    AdjustClientRect(Rect);
    AlignLayout::AlignChildren(AControl, Rect, Children);
}

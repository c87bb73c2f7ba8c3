// The caption's title bar for assistive technology: the caption text, the system menu under
// the icon and the caption buttons, each with its place, state and default action (pressing
// it), as the caption's geometry placed them.
#include "veskCap.h"

#include "Accessible.h"

#include "vcl/Accessible.h"

namespace {

// Parts in the system's own numbering of a title bar's buttons, the system menu first.
enum TTitlePart { tpSystemMenu = 1, tpMinimize, tpMaximize, tpHelp, tpClose, tpCount = tpClose };

// The two enums differ in order, so a cast would not do: part 5 is the close button, whose kind is
// 0. Parts 0 and 1 would also come out as sbClose, so callers must deal with them first.
constexpr TVeskCaptionSystemButtonKind KindOf(int Part) {
    return Part == tpMinimize   ? sbMinimize
           : Part == tpMaximize ? sbMaximize
           : Part == tpHelp     ? sbHelp
                                : sbClose;
}

std::string ButtonName(TVeskCaptionSystemButtonKind Kind, HWND Form) {
    switch (Kind) {
    case sbMinimize:
        return IsIconic(Form) ? "Restore" : "Minimize";
    case sbMaximize:
        return IsZoomed(Form) ? "Restore" : "Maximize";
    case sbHelp:
        return "Help";
    case sbClose:
        break;
    }
    return "Close";
}

// Describes the caption to accessibility clients as part 0, the title bar itself, and parts 1 to
// 5, its menu and buttons. It keeps no pointer to the caption but looks it up on each call, so a
// form without one gives a plain failure.
class TCaptionAccessible : public TAccessibleObject {
public:
    using TAccessibleObject::TAccessibleObject;

protected:
    int PartCount() override { return tpCount; }

    bool Describe(int Part, TAccessibleElement& E) override {
        TVeskCaption* Caption = CaptionOf();
        if (!Caption) return false;
        if (Part == 0) {
            E.Name = Caption->Form()->Caption();
            E.Role = ROLE_SYSTEM_TITLEBAR;
            E.Bounds = OnScreen(Caption->CaptionRect());
            return true;
        }
        E.DefaultAction = "Press";
        if (Part == tpSystemMenu) {
            E.Name = "System";
            E.Role = ROLE_SYSTEM_BUTTONMENU;
            E.DefaultAction = "Open";
            E.State = STATE_SYSTEM_HASPOPUP;
            E.Bounds = OnScreen(Caption->IconRect());
            // An empty icon rectangle means that there is no menu icon to show; the part is still
            // described, so the numbers of the others stay the same.
            if (Caption->IconRect().IsEmpty()) E.State |= STATE_SYSTEM_INVISIBLE;
            return true;
        }
        TVeskCaptionSystemButton* Button = Caption->Button(KindOf(Part));
        E.Name = ButtonName(KindOf(Part), Window());
        E.Role = ROLE_SYSTEM_PUSHBUTTON;
        // DBounds() is the place in the form's window; the button's own bounds as a control stay
        // empty.
        E.Bounds = OnScreen(Button->DBounds());
        if (!Button->Visible()) E.State |= STATE_SYSTEM_INVISIBLE;
        if (!Button->Enabled()) E.State |= STATE_SYSTEM_UNAVAILABLE;
        if (Button->Pressed()) E.State |= STATE_SYSTEM_PRESSED;
        return true;
    }

    bool DoDefaultAction(int Part) override {
        if (Part == 0) return false;
        TVeskCaption* Caption = CaptionOf();
        if (!Caption) return false;
        if (Part != tpSystemMenu) {
            TVeskCaptionSystemButton* Button = Caption->Button(KindOf(Part));
            // Refuses at once what cannot be pressed. RunAccessibleAction() checks again, as the
            // button may change before the posted message arrives.
            if (!Button->Visible() || !Button->Enabled()) return false;
        }
        // Posted: a menu or a close query must not keep the client waiting.
        return PostMessageA(Window(), CaptionAccessibleActionMessage(),
                            static_cast<WPARAM>(Part), 0) != 0;
    }

    int FocusedPart() override { return -1; }

    // Tests the same rectangles that Describe() reports, skipping invisible parts. A point on none
    // of them gives 0, the title bar itself.
    int PartAt(TPoint ScreenPoint) override {
        TVeskCaption* Caption = CaptionOf();
        if (!Caption) return 0;
        for (int Part = tpSystemMenu; Part <= tpCount; ++Part) {
            TAccessibleElement E;
            if (Describe(Part, E) && !(E.State & STATE_SYSTEM_INVISIBLE) &&
                E.Bounds.Contains(ScreenPoint))
                return Part;
        }
        return 0;
    }

private:
    TVeskCaption* CaptionOf() const {
        auto* Form = dynamic_cast<TCustomForm*>(Control());
        if (!Form) return nullptr;
        // The caption's constructor demands a form as owner, so it is found among the form's
        // components; the first one counts.
        for (int I = 0; I < Form->ComponentCount(); ++I)
            if (auto* Caption = dynamic_cast<TVeskCaption*>(Form->Components(I))) return Caption;
        return nullptr;
    }
    // A rectangle of the window's coordinates on the screen.
    TRect OnScreen(const TRect& R) const {
        // Caption rectangles count from the window's outer corner, not from the client area. With
        // the window at 100, 50, a button at 4, 6 lies at 104, 56 on the screen.
        RECT W;
        GetWindowRect(Window(), &W);
        return R.Translated(W.left, W.top);
    }
};

} // namespace

UINT CaptionAccessibleActionMessage() {
    // The system gives the same number for the same string, so the sender and the form's window
    // procedure agree on it.
    static const UINT Message = RegisterWindowMessageA("VeskCaptionAccessibleAction");
    return Message;
}

void TVeskCaption::WMGetObject(TMessage& Msg) {
    // Object ids are negative 32-bit values; the cast drops the upper half of a 64-bit LParam,
    // which need not be sign-extended.
    if (static_cast<LONG>(Msg.LParam) == OBJID_TITLEBAR && !Designing()) {
        Msg.Result = AnswerGetObject(new TCaptionAccessible(FFormHandle), Msg.WParam);
        return;
    }
    CallOldWindowProc(Msg);
}

void TVeskCaption::RunAccessibleAction(int Part) {
    if (Part == tpSystemMenu) {
        HMENU Menu;
        VeskGetMenu(Menu);
        TrackSystemMenu(Menu);
        return;
    }
    // The part comes from a message, so numbers outside 2 to 5 are ignored before KindOf() could
    // turn them into the close button.
    if (Part < tpMinimize || Part > tpClose) return;
    TVeskCaptionSystemButton* Button = this->Button(KindOf(Part));
    if (Button->Visible() && Button->Enabled()) Button->SystemButtonClick(Button);
}

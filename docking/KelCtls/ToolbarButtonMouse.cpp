// The toolbar button's behaviour: hover tracking, pressing and releasing, auto-repeat, the
// click with its dropdown, the dialog keys and the notifications.
#include "ButtonDropdownLoop.h"
#include "ButtonGlyph.h"
#include "ToolbarButtonShared.h"
#include "vcl/Accessible.h"
#include "vcl/Forms.h"

namespace {

bool IsDestroying(const TComponent* C) {
    return C->ComponentState().Contains(csDestroying);
}

TControl* ControlUnderCursor() {
    POINT P;
    GetCursorPos(&P);
    return FindDragTarget({P.x, P.y}, true);
}

} // namespace

// ---- hover ----

void ButtonHoverHook(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam) {
    // At most one button holds the hover, so the hook looks at that button alone and does nothing
    // while there is none.
    TToolbarButtonKel* Button = ButtonMouseInControl;
    if (!Button) return;
    if (Code == hpSendActivateApp) {
        // A zero WParam announces deactivation. A button that shows its border in inactive
        // applications keeps its hover.
        if (WParam == 0 && !Button->ShowBorderWhenInactive()) Button->MouseLeft();
    } else if (Code == hpPostMouseMove) {
        if (!Button->UnderMouseMessage(Wnd, SmallPointToPoint(LParam))) Button->MouseLeft();
    }
}

bool TToolbarButtonKel::CursorOnButton() const {
    return ControlUnderCursor() == this;
}

bool TToolbarButtonKel::UnderMouseMessage(HWND Wnd, TPoint ClientPoint) const {
    // A message to the parent says where the mouse is without asking the system for the cursor,
    // a round trip to the display on some systems. The hover timer still checks the cursor.
    TWinControl* Owner = Parent();
    if (Owner && Owner->HandleAllocated() && Wnd == Owner->Handle())
        return Owner->ControlAtPos(ClientPoint, true) == this;
    return CursorOnButton();
}

void TToolbarButtonKel::TakeHover() {
    // The old holder leaves before the new one is recorded, so its exit event comes before the new
    // button's enter event.
    if (ButtonMouseInControl) ButtonMouseInControl->MouseLeft();
    if (!FShowBorderWhenInactive && !ApplicationIsActive()) return;
    ButtonMouseInControl = this;
    // The timer runs on while the hover goes from button to button: setting and killing a timer
    // is a round trip to the window server on some systems.
    HoverTimer->SetEnabled(true);
    MouseEntered();
}

void TToolbarButtonKel::MouseEntered() {
    // The Hovered test makes repeated calls harmless. MouseDown relies on this, as a press may
    // come with or without an earlier move.
    if (!Enabled() || FState.Hovered) return;
    FState.Hovered = true;
    if (FState.ButtonState == bsUp) FState.ButtonState = bsMouseIn;
    if (FFlat || NumGlyphs() >= 5) Redraw(FDown || NumGlyphs() >= 5);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TToolbarButtonKel::MouseLeft() {
    // A tracked press holds the hover even when the cursor slides off. Callers that end a press
    // must therefore clear Tracking before calling this, or nothing happens.
    if (!Enabled() || !FState.Hovered || FState.Tracking) return;
    FState.Hovered = false;
    ReleaseHover();
    const TButtonStateKel Old = FState.ButtonState;
    // While a click runs, bsDown is kept so that the button still looks pressed; the scope exit in
    // Click calls here again after clearing ClickRunning.
    if (Old == bsMouseIn || (Old == bsDown && !FState.ClickRunning))
        FState.ButtonState = RestingState();
    // A raised button with one glyph going from bsMouseIn to bsUp looks the same and is not
    // redrawn; going from bsDown to bsUp it is.
    if (FFlat || NumGlyphs() >= 5 || (Old != FState.ButtonState && Old != bsMouseIn)) Redraw(true);
    if (OnMouseExit) OnMouseExit(this);
}

void TToolbarButtonKel::ReleaseHover() {
    if (ButtonMouseInControl == this) ButtonMouseInControl = nullptr;
}

void TToolbarButtonKel::HoverTimerTick(TObject*) {
    TToolbarButtonKel* Hovered = ButtonMouseInControl;
    // ReleaseHover leaves the timer running, so the first tick that finds no hovered button is
    // what stops it.
    if (!Hovered)
        HoverTimer->SetEnabled(false);
    else if (!Hovered->CursorOnButton())
        Hovered->MouseLeft();
}

// ---- pressing and releasing ----

void TToolbarButtonKel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!Enabled()) {
        TGraphicControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    MouseEntered();
    if (Button != mbLeft) {
        TGraphicControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    // A plain dropdown button opens its menu from anywhere on its face, a combo only from its
    // right section: with width 40 and a section of 12, from X = 28 on.
    FState.MenuPress =
        FState.HasDropdown && (!FDropdownCombo || X >= Width() - ComboSectionWidth());
    // Handlers run below may free the button. The local copy keeps the flag readable afterwards,
    // and members may be touched only while it is true.
    const std::shared_ptr<bool> Alive = FAlive;
    TScopeExit EndPress([this, Alive] {
        if (*Alive) FState.MenuPress = false;
    });
    // A failing handler must not leave the press held.
    TScopeExit CancelOnFailure([this, Alive] {
        if (*Alive) AbandonPress();
    });
    if (!FDown) {
        FState.ButtonState = bsDown;
        Redraw(true);
    } else if (FAllowAllUp) {
        Redraw(true);
    }
    // A menu press is clicked right here, inside the mouse-down. Leaving Tracking off keeps
    // MouseUp from clicking a second time.
    if (!FState.MenuPress) FState.Tracking = true;
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (FState.MenuPress)
        Click();
    else if (FRepeating && *Alive) {
        Click();
        if (*Alive) StartRepeating();
    }
    CancelOnFailure.Dismiss();
}

void TToolbarButtonKel::StartRepeating() {
    if (!FAutoRepeatTimer) FAutoRepeatTimer = std::make_unique<TTimer>(nullptr);
    FAutoRepeatTimer->SetEnabled(false);
    // The first wait is the delay; RepeatTimerHandler switches to the shorter or longer repeat
    // interval on its first tick.
    FAutoRepeatTimer->SetInterval(static_cast<unsigned>(FRepeatDelay));
    FAutoRepeatTimer->SetOnTimer([this](TObject* Sender) { RepeatTimerHandler(Sender); });
    FAutoRepeatTimer->SetEnabled(true);
}

void TToolbarButtonKel::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    // X and Y are relative to the button, so they are shifted into the parent's client area: at
    // Left 50, X 3 becomes 53. That lets UnderMouseMessage answer without asking for the cursor.
    if (ButtonMouseInControl != this &&
        UnderMouseMessage(Parent()->Handle(), {Left() + X, Top() + Y}))
        TakeHover();
    if (!FState.Tracking) return;
    const bool In = PointInButton(X, Y);
    // RepeatTimerHandler only disables the timer when the cursor slides off, so sliding back in
    // resumes the repeat.
    if (In && FAutoRepeatTimer) FAutoRepeatTimer->SetEnabled(true);
    SetButtonState(FDown ? bsExclusive : In ? bsDown : bsUp);
}

void TToolbarButtonKel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FAutoRepeatTimer.reset();
    if (Button == mbRight && Enabled()) {
        FState.Tracking = false;
        MouseLeft();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // Tracking is already false after a menu press or a cancelled one, so their release ends here
    // without a click.
    if (Button != mbLeft || !FState.Tracking) return;
    FState.Tracking = false;
    // A repeating button has clicked since the press, so its release only ends the hover, as does
    // a release outside the button.
    if (PointInButton(X, Y) && !FRepeating)
        Click();
    else
        MouseLeft();
}

void TToolbarButtonKel::RepeatTimerHandler(TObject*) {
    FAutoRepeatTimer->SetInterval(static_cast<unsigned>(FRepeatInterval));
    // A held key repeats wherever the mouse is; the cursor and capture tests below concern mouse
    // presses only.
    if (FState.KeyHeld) {
        RepeatClick();
        return;
    }
    POINT Cursor;
    GetCursorPos(&Cursor);
    const TPoint P = ScreenToClient({Cursor.x, Cursor.y});
    if (!(FRepeating && FState.Tracking && MouseCapture() && PointInButton(P.X, P.Y))) {
        FAutoRepeatTimer->SetEnabled(false);
        return;
    }
    RepeatClick();
}

void TToolbarButtonKel::RepeatClick() {
    const std::shared_ptr<bool> Alive = FAlive;
    // If a handler throws, the press is abandoned, so the timer does not go on to raise the same
    // failure at every tick.
    TScopeExit CancelOnFailure([this, Alive] {
        if (*Alive) AbandonPress();
    });
    Click();
    CancelOnFailure.Dismiss();
}

void TToolbarButtonKel::CancelPress() {
    FAutoRepeatTimer.reset();
    FState.KeyHeld = false;
    if (!FState.Tracking) return;
    FState.Tracking = false;
    MouseLeft();
    // MouseLeft returns early when the button is disabled or not hovered, so the state is set here
    // whatever it did.
    FState.ButtonState = Enabled() ? RestingState() : bsDisabled;
    Redraw(true);
}

void TToolbarButtonKel::AbandonPress() {
    CancelPress();
    if (MouseCapture()) SetMouseCapture(false);
}

void TToolbarButtonKel::WMCancelMode(TWMCancelMode& Message) {
    CancelPress();
    TGraphicControl::WMCancelMode(Message);
}

void TToolbarButtonKel::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    TGraphicControl::WMLButtonDblClk(Message);
    if (FDown) DblClick();
}

// ---- the click ----

void TToolbarButtonKel::Click() {
    // A repeating click only fires the click event: it toggles no group, sets no modal result and
    // opens no menu.
    if (FRepeating && !FState.MenuPress) {
        TGraphicControl::Click();
        return;
    }
    FState.ClickRunning = true;
    const std::shared_ptr<bool> Alive = FAlive;
    // This runs on every way out, including an exception, and brings up a button that was kept
    // down during the click.
    TScopeExit EndClick([this, Alive] {
        if (!*Alive) return;
        FState.ClickRunning = false;
        if (FState.ButtonState == bsDown) FState.ButtonState = bsUp;
        if (IsDestroying(this)) return;
        Redraw(true);
        MouseLeft();
    });
    // Opening the menu of a grouped button must not toggle it.
    if (FGroupIndex != 0 && !FState.MenuPress) SetDown(!FDown);
    if (ButtonsStayDown) {
        if (FState.ButtonState == bsUp || FState.ButtonState == bsMouseIn) {
            FState.ButtonState = bsDown;
            Redraw(true);
        }
    } else if (FState.ButtonState == bsDown) {
        FState.ButtonState = RestingState();
        Redraw(true);
    }
    MouseLeft();
    if (!FState.HasDropdown || (FDropdownCombo && !FState.MenuPress))
        ClickButton();
    else
        DropDown();
}

void TToolbarButtonKel::ClickButton() {
    // The modal result is set before the click event, so a handler can still change it.
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    TGraphicControl::Click();
}

void TToolbarButtonKel::DropDown() {
    const std::shared_ptr<bool> Alive = FAlive;
    if (!FDropdownCombo) {
        // Without a combo section the button has one action area, so its click event comes first
        // and the menu follows.
        TGraphicControl::Click();
        if (!*Alive) return;
    }
    if (MouseCapture()) SetMouseCapture(false);
    bool ShowMenu = FDropdownMenu != nullptr;
    bool RemoveClicks = true;
    if (OnDropdown) OnDropdown(this, ShowMenu, RemoveClicks);
    if (!*Alive) return;
    TQueuedClickSweep Sweep(this);
    // Tracking lives in the inner block below, so it is gone before this sweep runs. RemoveClicks
    // is copied after OnDropdown has had its say.
    TScopeExit SweepAtEnd([&Sweep, RemoveClicks] {
        if (RemoveClicks) Sweep.Run();
    });
    if (FDropdownMenu && ShowMenu) {
        TButtonMenuTracking Tracking(this, FDropdownMenu);
        Tracking.Run();
    }
}

// ---- keyboard ----

void TToolbarButtonKel::SetKeyboardFocus(bool Value) {
    if (FState.KeyboardFocused == Value) return;
    // Losing the keyboard while the key is held cancels the press without a click.
    if (!Value && FState.KeyHeld) {
        FState.KeyHeld = false;
        FAutoRepeatTimer.reset();
        FState.ButtonState = Enabled() ? RestingState() : bsDisabled;
    }
    FState.KeyboardFocused = Value;
    Redraw(true);
    if (Value) NotifyAccessibleEvent(this, EVENT_OBJECT_FOCUS);
}

void TToolbarButtonKel::PressByKey() {
    // KeyHeld filters out the further key-down messages a held key sends.
    if (!Enabled() || FState.KeyHeld) return;
    FState.KeyHeld = true;
    if (!FDown) SetButtonState(bsDown);
    if (!FRepeating) return;
    const std::shared_ptr<bool> Alive = FAlive;
    RepeatClick();
    // The click may have freed the button or moved the keyboard away, which clears KeyHeld; the
    // repeat must not start then.
    if (*Alive && FState.KeyHeld) StartRepeating();
}

void TToolbarButtonKel::ReleaseByKey() {
    if (!FState.KeyHeld) return;
    FState.KeyHeld = false;
    FAutoRepeatTimer.reset();
    if (FRepeating) {
        SetButtonState(RestingState());
        return;
    }
    Click();
}

bool TToolbarButtonKel::DropDownByKey() {
    if (!Enabled() || !FState.HasDropdown) return false;
    // Setting MenuPress by hand sends Click to DropDown, also for a combo button, whose plain
    // click would not open the menu.
    FState.MenuPress = true;
    const std::shared_ptr<bool> Alive = FAlive;
    TScopeExit EndPress([this, Alive] {
        if (*Alive) FState.MenuPress = false;
    });
    SetButtonState(bsDown);
    Click();
    return true;
}

namespace {

bool CanActFromKeyboard(const TToolbarButtonKel* B) {
    return B->Parent() && B->Parent()->CanFocus() && B->Enabled() && B->Visible();
}

} // namespace

void TToolbarButtonKel::CMDialogKey(TCMDialogKey& Message) {
    const bool Wanted =
        (Message.CharCode == VK_RETURN && FDefault) || (Message.CharCode == VK_ESCAPE && FCancel);
    // Any modifier rules the key out, so Shift+Enter does not click the default button.
    if (Wanted && KeyDataToShiftState(Message.KeyData).Empty() && CanActFromKeyboard(this)) {
        Click();
        Message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogKey(Message);
}

void TToolbarButtonKel::CMDialogChar(TCMDialogChar& Message) {
    // A button showing only its glyph displays no caption, so its accelerator is ignored.
    if (IsAccel(static_cast<WORD>(Message.CharCode), Caption()) && CanActFromKeyboard(this) &&
        FDisplayMode != dmGlyphOnly) {
        Click();
        Message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(Message);
}

// ---- notifications ----

void TToolbarButtonKel::CMEnabledChanged(TMessage& Message) {
    TGraphicControl::CMEnabledChanged(Message);
    if (!Enabled()) {
        FState.ButtonState = bsDisabled;
        // The fields are cleared by hand because MouseLeft does nothing on a disabled button;
        // OnMouseExit is therefore not fired. The cancel message then drops the repeat timer and a
        // held key.
        FState.Hovered = false;
        FState.Tracking = false;
        ReleaseHover();
        Perform(WM_CANCELMODE);
    } else if (FState.ButtonState == bsDisabled) {
        FState.ButtonState = RestingState();
    }
    Redraw(true);
}

void TToolbarButtonKel::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    Redraw(true);
}

void TToolbarButtonKel::CMTextChanged(TMessage& Message) {
    TGraphicControl::CMTextChanged(Message);
    Redraw(true);
    NotifyAccessibleEvent(this, EVENT_OBJECT_NAMECHANGE);
}

void TToolbarButtonKel::CMSysColorChange(TMessage& Message) {
    TGraphicControl::CMSysColorChange(Message);
    FreeStaleDownPattern();
    // Cells drawn in the old colours are dropped before the current state's cell is prepared
    // again.
    FGlyph->ClearCells();
    FGlyph->PrepareCell(FState.ButtonState);
}

void TToolbarButtonKel::CMDpiChanged(TMessage& Message) {
    TGraphicControl::CMDpiChanged(Message);
    FGlyph->SetDpi(CurrentDpi());
    Invalidate();
}

HPALETTE TToolbarButtonKel::GetPalette() {
    return Glyph()->Palette();
}

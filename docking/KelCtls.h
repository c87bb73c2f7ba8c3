#pragma once
// Toolbar controls: the flat toolbar button with its generated glyph states and face layout,
// the flat edit, and the registry of control classes that lets them recognise each other.
#include "KelVers.h"
#include "vcl/Alignment.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <typeinfo>

// The looks of a button face; also the order of the cells in a glyph strip.
enum TButtonStateKel { bsUp, bsDisabled, bsDown, bsExclusive, bsMouseIn };
inline constexpr int ButtonStateCount = bsMouseIn + 1;

// Cells in a glyph strip: 1 to 5.
using TNumGlyphsKel = int;

enum TButtonDisplayMode { dmBoth, dmGlyphOnly, dmTextOnly };

// ---- the toolbar button ----

class TButtonGlyph;
class TToolbarButtonKel;

// (Sender; ShowMenu, RemoveClicks) before a button's menu drops down.
using TButtonDropdownEvent =
    std::function<void(TObject* Sender, bool& ShowMenu, bool& RemoveClicks)>;

// A clicked button keeps looking pressed while its click runs.
extern bool ButtonsStayDown;
// The one button that owns the hover, nil when none.
extern TToolbarButtonKel* ButtonMouseInControl;

class TToolbarButtonKelActionLink : public TControlActionLink {
public:
    explicit TToolbarButtonKelActionLink(TControl* AClient);

    bool IsCheckedLinked() override;
    bool IsHelpContextLinked() override;
    bool IsImageIndexLinked() override;
    void SetChecked(bool Value) override;
    void SetHelpContext(int Value) override;
    void SetImageIndex(int Value) override;

protected:
    void AssignClient(TObject* AClient) override;
    TToolbarButtonKel* ButtonClient = nullptr;
};

// A windowless button for toolbars: flat until hovered, with a glyph and a caption, one of a
// group, auto-repeating, dropping down a menu, or a split button with a separate arrow.
// What a toolbar button shows and knows of the mouse; the button alone writes it.
struct TToolbarButtonState {
    TButtonStateKel ButtonState = bsUp;
    bool Hovered = false;
    // A press is being followed with the capture.
    bool Tracking = false;
    // The press opened the drop-down menu.
    bool MenuPress = false;
    bool HasDropdown = false;
    bool ClickRunning = false;
    // The keyboard is on the button in its toolbar: it looks hot, with a focus cue where the
    // system shows keyboard cues.
    bool KeyboardFocused = false;
    // Enter or Space holds it down.
    bool KeyHeld = false;
};

class TToolbarButtonKel : public TGraphicControl {
public:
    explicit TToolbarButtonKel(TComponent* AOwner);
    ~TToolbarButtonKel() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    // Shared by every button of the group.
    void SetAllowAllUp(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    TButtonDisplayMode DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(TButtonDisplayMode Value);
    bool Down() const { return FDown; }
    // Only a button of a group can be down; a down button of a group without AllowAllUp goes
    // up only when another one of the group goes down.
    void SetDown(bool Value);
    bool DropdownAlways() const { return FDropdownAlways; }
    void SetDropdownAlways(bool Value);
    bool DropdownArrow() const { return FDropdownArrow; }
    void SetDropdownArrow(bool Value);
    int DropdownArrowWidth() const { return FDropdownArrowWidth; }
    // At least 7; a combo button grows or shrinks with it.
    void SetDropdownArrowWidth(int Value);
    bool DropdownCombo() const { return FDropdownCombo; }
    // Widens the button by the arrow section, or narrows it again.
    void SetDropdownCombo(bool Value);
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap* Glyph() const;
    void SetGlyph(TBitmap* Value);
    TBitmap* GlyphMask() const;
    void SetGlyphMask(TBitmap* Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }
    bool HighlightWhenDown() const { return FHighlightWhenDown; }
    void SetHighlightWhenDown(bool Value);
    int ImageIndex() const;
    void SetImageIndex(int Value);
    TCustomImageList* Images() const;
    void SetImages(TCustomImageList* Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    // -1 centres the content; smaller values are ignored.
    void SetMargin(int Value);
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool NoBorder() const { return FNoBorder; }
    void SetNoBorder(bool Value);
    TNumGlyphsKel NumGlyphs() const;
    // 0 stores 1, values above 5 store 5.
    void SetNumGlyphs(TNumGlyphsKel Value);
    // Kept by the glyph engine, which paints with it.
    bool OldDisabledStyle() const;
    void SetOldDisabledStyle(bool Value);
    bool Opaque() const { return FOpaque; }
    void SetOpaque(bool Value);
    bool Repeating() const { return FRepeating; }
    void SetRepeating(bool Value) { FRepeating = Value; }
    int RepeatDelay() const { return FRepeatDelay; }
    void SetRepeatDelay(int Value) { FRepeatDelay = Value; }
    int RepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(int Value) { FRepeatInterval = Value; }
    bool ShowBorderWhenInactive() const { return FShowBorderWhenInactive; }
    void SetShowBorderWhenInactive(bool Value) { FShowBorderWhenInactive = Value; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool CallDormant() const;
    void SetCallDormant(bool Value);
    TToolbarKelVersion Version() const { return KelVersionText; }
    void SetVersion(const TToolbarKelVersion&) {}

    // What the button shows and knows of the mouse, read-only: for tests and diagnostics.
    const TToolbarButtonState& State() const { return FState; }
    // The auto-repeat timer while a repeating press is held, nil otherwise.
    TTimer* AutoRepeatTimer() const { return FAutoRepeatTimer.get(); }

    void Click() override;

    // ---- the keyboard, for the toolbar that moves it between its buttons ----
    void SetKeyboardFocus(bool Value);
    // Enter or Space went down: the button looks pressed, and a repeating one clicks at once
    // and goes on repeating until the key comes up.
    void PressByKey();
    // The key came up: the press clicks (a repeating button has clicked already).
    void ReleaseByKey();
    // Opens the drop-down menu (a split button's arrow part); false when there is none.
    bool DropDownByKey();

    void MouseEntered();
    void MouseLeft();
    // Whether a mouse message to Wnd at ClientPoint (Wnd's coordinates) is over this button.
    bool UnderMouseMessage(HWND Wnd, TPoint ClientPoint) const;
    // Asks for a repaint; Erase also repaints the parent's background behind a transparent
    // button, which a look that shrinks needs.
    void Redraw(bool Erase);
    // Inside the main part: the arrow section of a combo button does not count.
    bool PointInButton(int X, int Y) const;
    // The width of a combo button's arrow part, at the button's DPI.
    int ComboSectionWidth() const;

    TButtonDropdownEvent OnDropdown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void AssignTo(TPersistent* Dest) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void WMLButtonDblClk(TWMLButtonDblClk& Message) override;
    void WMCancelMode(TWMCancelMode& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;
    void CMDialogKey(TCMDialogKey& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMSysColorChange(TMessage& Message) override;
    // The glyph is scaled again for the new DPI.
    void CMDpiChanged(TMessage& Message) override;
    HPALETTE GetPalette() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    TControlActionLinkClass GetActionLinkClass() const override;

private:
    void UpdateExclusive();
    // Gives up the hover if this button has it; the hover timer stops at its next tick unless
    // another button takes the hover first.
    void ReleaseHover();
    // The hover timer's tick: the hovered button gives the hover up once the cursor is off it.
    static void HoverTimerTick(TObject* Sender);
    void RepeatTimerHandler(TObject* Sender);
    // One click of a held repeating press; a failing handler ends the press.
    void RepeatClick();
    void GlyphChanged(TObject* Sender);
    void StartRepeating();
    // Ends a held press without a click: repeats stopped, hover and pressed look given up.
    void CancelPress();
    // The same after a failing handler, with the capture given back too.
    void AbandonPress();
    void TakeHover();
    // The state a button shows at rest: held down in its group, or up.
    TButtonStateKel RestingState() const;
    void SetButtonState(TButtonStateKel Value);
    void UpdateHasDropdown();
    void UpdateOpacity();
    bool CursorOnButton() const;
    bool IsCheckedStored() const;
    bool IsHelpContextStored() const;
    bool IsImageIndexStored() const;
    void ClickButton();
    void DropDown();
    void PopupDropdownMenu();

    // Painting.
    void PaintBorders(TCanvas* Canvas, TRect& R, bool IsDown, bool Pressed);
    bool DrawsBorder(bool IsDown) const;
    // The dotted keyboard cue inside the face (its main part on a split button).
    void PaintFocusCue(TCanvas* Canvas, bool ComboShown);
    // In high contrast a hot button wears a ring of the scheme's highlight, which its 3-D
    // border alone may not show.
    void PaintHighContrastHotRing(TCanvas* Canvas, bool ComboShown);

    std::unique_ptr<TButtonGlyph> FGlyph;
    // False once the button is gone: a handler may delete it while its click runs.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    std::unique_ptr<TTimer> FAutoRepeatTimer;
    TToolbarButtonState FState;

    TAlignment FAlignment = taCenter;
    bool FAllowAllUp = false;
    bool FCancel = false;
    bool FDefault = false;
    TButtonDisplayMode FDisplayMode = dmBoth;
    bool FDown = false;
    bool FDropdownAlways = false;
    bool FDropdownArrow = true;
    int FDropdownArrowWidth = 9;
    bool FDropdownCombo = false;
    TPopupMenu* FDropdownMenu = nullptr;
    bool FFlat = true;
    int FGroupIndex = 0;
    int FHelpContext = 0;
    bool FHighlightWhenDown = true;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    TModalResult FModalResult = mrNone;
    bool FNoBorder = false;
    bool FOpaque = true;
    bool FRepeating = false;
    int FRepeatDelay = 400;
    int FRepeatInterval = 100;
    bool FShowBorderWhenInactive = false;
    int FSpacing = 4;
    bool FWordWrap = false;
};

// ---- the registry of the package's control classes ----

// A registered class stands for itself and every class derived from it. Classes compare by
// their type, which holds across modules (a template's address would not).
class TKelControlClass {
public:
    template <class T> static TKelControlClass Of() {
        return TKelControlClass(
            typeid(T), [](const TControl* C) { return dynamic_cast<const T*>(C) != nullptr; });
    }
    bool IsInstance(const TControl* Control) const { return FIsInstance(Control); }
    friend bool operator==(const TKelControlClass& A, const TKelControlClass& B) {
        return *A.FType == *B.FType;
    }

private:
    TKelControlClass(const std::type_info& Type, bool (*IsInstance)(const TControl*))
        : FType(&Type), FIsInstance(IsInstance) {}
    const std::type_info* FType;
    bool (*FIsInstance)(const TControl*);
};
template <class T> TKelControlClass KelControlClassOf() {
    return TKelControlClass::Of<T>();
}

void RegisterKelControlClass(TKelControlClass AClass);
void UnregisterKelControlClass(TKelControlClass AClass);
// False for nil and while no class is registered.
bool ControlIsKelControl(const TControl* AControl);

// ---- the flat edit ----

// A single-line edit whose 3-pixel frame is flat while idle and sunken while focused or hovered.
class TEditKel : public TCustomEdit {
public:
    explicit TEditKel(TComponent* AOwner);
    ~TEditKel() override;

    TToolbarKelVersion Version() const { return KelVersionText; }
    void SetVersion(const TToolbarKelVersion&) {}
    bool Hovered() const { return FHovered; }
    // The height the font asks for: its character height and the frame.
    void NewAdjustHeight();

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Loaded() override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMNCCalcSize(TWMNCCalcSize& Message) override;
    void WMNCPaint(TWMNCPaint& Message) override;
    void WMPrint(TWMPrint& Message) override;
    void WMPrintClient(TWMPrintClient& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;

private:
    // The frame into a DC of the window's own (clipped to Clip) or, DrawToDC, into DC.
    void DrawNCArea(bool DrawToDC, HDC DC, HRGN Clip);
    bool IsHot();
    void RepaintFrame();

    bool FHovered = false;
};

// Form text names the toolbar button and the flat edit: every program that includes this header registers them for
// streaming at start-up, also when it compiles the units in and no code of its own names them.
bool RegisterKelCtlsClasses();
namespace {
[[maybe_unused]] const bool KelCtlsClassesDone = RegisterKelCtlsClasses();
} // namespace

#pragma once
// The gradient caption bar: a component that takes over the title bar of the form that owns it
// and paints it as bands of colour with the form's icon, an application name, the caption text
// and caption buttons of its own, and answers the mouse and the system menu in the form's place.
#include "vcl/Buttons.h"
#include "vcl/Dpi.h"
#include "vcl/Forms.h"

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

enum TVeskCaptionSystemButtonKind { sbClose, sbMinimize, sbMaximize, sbHelp };

// ---- caption geometry: the caption's own arithmetic ----

// The platform values the geometry depends on.
struct TCaptionMetrics {
    int DialogFrameX = 0;       // SM_CXDLGFRAME
    int DialogFrameY = 0;       // SM_CYDLGFRAME
    int SizingFrameX = 0;       // SM_CXFRAME
    int SizingFrameY = 0;       // SM_CYFRAME
    int CaptionHeight = 0;      // SM_CYCAPTION
    int SmallCaptionHeight = 0; // SM_CYSMCAPTION
    int ButtonWidth = 0;        // SM_CXSIZE
    int ButtonHeight = 0;       // SM_CYSIZE
    int SmallButtonWidth = 0;   // SM_CXSMSIZE
    int Dpi = DefaultDpi;       // the window's: the caption's own gaps are given at 96 DPI
};
// The metrics as the system reports them now, at Dpi (the form's).
TCaptionMetrics SystemCaptionMetrics(int Dpi = SystemDpi());

// What the geometry reads from the form.
struct TCaptionFormState {
    TFormBorderStyle BorderStyle = bsSizeable;
    TBorderIcons BorderIcons; // as saved when the caption took the form over
    bool Minimized = false;
    int WindowWidth = 0;
};

// Where the geometry puts one caption button: shown at its place, hidden, or left as it was.
struct TCaptionButtonPlace {
    enum TAction { paHide, paShow, paKeep };
    TAction Action = paHide;
    bool Disable = false; // its border icon is missing: disabled from now on
    TRect Bounds;         // window coordinates
};

// The caption's colours in one state, as the system paints them.
struct TCaptionColors {
    COLORREF Begin;
    COLORREF End;
    COLORREF Text;
};

struct TCaptionGeometry {
    int FrameX = 0;
    int FrameY = 0;
    int CaptionHeight = 0;
    TRect CaptionRect;
    TRect IconRect;
    TRect ButtonsRect;
    TRect TextRect;
    // The buttons the caption shows; biSystemMenu stands for the close button.
    TBorderIcons Buttons;
    std::array<TCaptionButtonPlace, 4> Places; // indexed by TVeskCaptionSystemButtonKind
};

TCaptionGeometry CalculateCaptionGeometry(const TCaptionFormState& Form,
                                          const TCaptionMetrics& Metrics);

// The sensitive rectangle of a caption button placed at Bounds on a form at Dpi: 2 pixels taller
// on both sides, the close button's also 2 pixels wider to the right (at 96 DPI; the caption's
// gap at Dpi), so that it reaches the caption's edges.
TRect CaptionButtonHitRect(TVeskCaptionSystemButtonKind Kind, const TRect& Bounds,
                           int Dpi = DefaultDpi);

// ---- the components ----

class TVeskCaption;
struct TCaptionLook;
class TCaptionPicture;

// A caption button: drawn in the platform's caption-button look at DLeft, DTop, DWidth, DHeight
// of the form's window (its own bounds as a control stay empty), pressed through a capture loop.
class TVeskCaptionSystemButton : public TSpeedButton {
public:
    explicit TVeskCaptionSystemButton(TComponent* AOwner);

    TVeskCaptionSystemButtonKind Kind() const { return FKind; }
    void SetKind(TVeskCaptionSystemButtonKind Value);
    int DLeft() const { return FDLeft; }
    void SetDLeft(int Value) { FDLeft = Value; }
    int DTop() const { return FDTop; }
    void SetDTop(int Value) { FDTop = Value; }
    int DWidth() const { return FDWidth; }
    void SetDWidth(int Value) { FDWidth = Value; }
    int DHeight() const { return FDHeight; }
    void SetDHeight(int Value) { FDHeight = Value; }
    TRect DBounds() const { return Bounds(FDLeft, FDTop, FDWidth, FDHeight); }
    bool Pressed() const { return FPressed; }
    bool Tracking() const { return FTracking; }

    // Draws the button into DC, a DC of the form's whole window or a copy of it.
    void Draw(HDC DC);
    // Whether the cursor lies in the button's sensitive rectangle.
    bool CursorInside() const;
    virtual void SystemButtonClick(TObject* Sender);

    // The face as DrawFrameControl draws it now: the kind, pressed, inactive.
    UINT FaceState() const;

protected:
    // Straight into the form's window.
    void Paint() override;
    // A left press on an enabled button runs a press loop (ButtonPress.h); the release over
    // the button clicks it once the loop has given the capture back.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // While a press is tracked: drawn pressed exactly while the cursor is over the button.
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    void SetPressed(bool Value);

    TCustomForm* FForm;
    bool FPressed = false;
    bool FTracking = false;
    TVeskCaptionSystemButtonKind FKind = sbClose;
    int FDLeft = 0;
    int FDTop = 0;
    int FDWidth = 0;
    int FDHeight = 0;
};

class TVeskCaption : public TComponent {
public:
    // AOwner must be a form: Exception "The VeskCaption's owner must be a Form!" otherwise.
    explicit TVeskCaption(TComponent* AOwner);
    ~TVeskCaption() override;

    TColor ActiveBeginColor() const { return FActiveBeginColor; }
    void SetActiveBeginColor(TColor Value) { SetColor(FActiveBeginColor, Value); }
    TColor ActiveEndColor() const { return FActiveEndColor; }
    void SetActiveEndColor(TColor Value) { SetColor(FActiveEndColor, Value); }
    TColor ActiveFontColor() const { return FActiveFontColor; }
    void SetActiveFontColor(TColor Value) { SetColor(FActiveFontColor, Value); }
    TColor InactiveBeginColor() const { return FInactiveBeginColor; }
    void SetInactiveBeginColor(TColor Value) { SetColor(FInactiveBeginColor, Value); }
    TColor InactiveEndColor() const { return FInactiveEndColor; }
    void SetInactiveEndColor(TColor Value) { SetColor(FInactiveEndColor, Value); }
    TColor InactiveFontColor() const { return FInactiveFontColor; }
    void SetInactiveFontColor(TColor Value) { SetColor(FInactiveFontColor, Value); }
    const std::string& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const std::string& Value);
    TFont* ApplicationNameFont() const { return FApplicationNameFont.get(); }
    void SetApplicationNameFont(TFont* Value);
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(TFont* Value);
    int NumColors() const { return FNumColors; }
    void SetNumColors(int Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    // Recomputes the geometry from the form and the system's metrics and places the buttons.
    // The metrics are read once and kept until the system announces a change of settings,
    // display, DPI, theme or colours.
    void CalculateCaption();
    // Computes the geometry and paints the whole caption, composed off screen.
    void Paint(bool Active);
    // How many times Paint has drawn the caption into the window, for diagnostics.
    int PaintCount() const { return FPaintCount; }
    void PaintBackGround(HDC DC, bool Active);
    void PaintMenuIcon(HDC DC);
    void PaintTitle(HDC DC, bool Active);
    // Has the system recompute and repaint the frame (a WM_NCPAINT follows).
    void Repaint();
    // Whether the caption is painted active: the form's window is the active one, or an MDI
    // child is the active child of the active main form.
    bool WindowIsActive() const;
    // The form's own system menu, its items enabled, grayed and defaulted for the form's state.
    void VeskGetMenu(HMENU& Menu);

    TCustomForm* Form() const { return FForm; }
    TVeskCaptionSystemButton* Button(TVeskCaptionSystemButtonKind Kind) const;
    const TRect& CaptionRect() const { return FGeometry.CaptionRect; }
    const TRect& IconRect() const { return FGeometry.IconRect; }
    const TRect& ButtonsRect() const { return FGeometry.ButtonsRect; }
    const TRect& TextRect() const { return FGeometry.TextRect; }
    TBorderIcons Buttons() const { return FGeometry.Buttons; }

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Loaded() override;

private:
    void SetColor(TColor& Field, TColor Value);
    TCaptionFormState FormState() const;
    void SetGeometry(const TCaptionGeometry& Geometry);
    const TCaptionMetrics& Metrics();
    // The system's look has changed: metrics and the composed picture are made anew.
    void ForgetSystemLook();
    // The colours the caption paints with while its form is active or not.
    TCaptionColors ColorsOf(bool Active) const;
    TCaptionLook LookOf(bool Active) const;
    HICON IconHandle() const;
    void DrawTitleText(HDC DC, TFont* Font, TColor Color, const std::string& Text, TRect& Bounds,
                       UINT Format);
    void DrawCaptionTo(HDC DC, bool Active);

    // ---- taking over the form (Hooking.cpp) ----
    void TakeOverWindow();
    void SaveStyleAndClearSysmenu();
    // The window's style bits from Style, its state bits as they are.
    void SetStyle(DWORD Style);
    void HookWindowProc();
    void UnHookWindowProc();
    void CallOldWindowProc(TMessage& Msg);
    void VeskCaptionWindowProc(TMessage& Msg);
    void VeskCaptionFormWindowProc(TMessage& Msg);
    void WMActivate(TMessage& Msg);
    // Activation paints once its messages are through (they come in bursts), in the look the
    // last of them asked for.
    void PostActivationPaint(bool Active);
    void WMSetText(TMessage& Msg);
    void WMGetText(TMessage& Msg);
    void WMNCPaint(TMessage& Msg);
    TRegionHandle RegionOutsideCaption(HRGN Update);
    void WMNCActivate(TMessage& Msg);
    void WMCommand(TMessage& Msg);
    void WMSysCommand(TMessage& Msg);
    // The title bar's accessible object: the caption with its system menu and buttons
    // (veskCap/Accessible.cpp).
    void WMGetObject(TMessage& Msg);
    // The default action of the title bar's part Part (1 the system menu, 2 to 5 the minimize,
    // maximize, help and close buttons), posted there by its accessible object.
    void RunAccessibleAction(int Part);
    void DeleteSysmenuStyle();
    void RestoreSysmenuStyle();
    void SetStyleKeepingPlacement(DWORD Style);
    bool Designing() const { return ComponentState().Contains(csDesigning); }
    bool IsMDIChild() const { return FForm->FormStyle() == fsMDIChild; }
    TPoint WindowPoint(LPARAM ScreenPoint) const;

    // ---- the mouse on the caption (Mouse.cpp) ----
    void WMNCMouseMessages(TMessage& Msg);
    TVeskCaptionSystemButton* ButtonAt(TPoint P) const;
    bool NCLButtonDown(TMessage& Msg, TPoint P);
    bool NCLButtonUp();
    bool NCLButtonDblClk(TPoint P);
    bool NCRButtonDown(TPoint P);
    bool NCRButtonUp();
    bool ButtonUsable(TVeskCaptionSystemButtonKind Kind) const;
    void ShowIconMenu();
    void PressMinimizedCaption();
    void KeepMinimizedPosition();
    void ShowMinimizedMenu();
    // The system menu where the system puts it: under the icon, or under a minimized form.
    void TrackSystemMenu(HMENU Menu);
    // Alt+Space, or Alt+- on an MDI child: the keyboard's way to the system menu.
    bool IsKeyboardSystemMenu(const TMessage& Msg) const;
    void RemoveQueuedIconClick(bool OnlyOnIcon);
    void SendSysCommand(WPARAM Command);

    DWORD FSavedStyle = 0;
    TBorderIcons FSavedBorderIcons;
    TCustomForm* FForm;
    HWND FFormHandle = nullptr;
    WNDPROC FOldWndProc = nullptr;
    WNDPROC FObjectInstance = nullptr;
    TWndMethod FOldFormWindowProc;
    TColor FActiveBeginColor = clNavy;
    TColor FActiveEndColor = clBlue;
    TColor FInactiveBeginColor = clGray;
    TColor FInactiveEndColor = clSilver;
    TColor FActiveFontColor = clWhite;
    TColor FInactiveFontColor = clSilver;
    std::string FApplicationName;
    std::string FCaptionText;
    std::unique_ptr<TFont> FApplicationNameFont;
    std::unique_ptr<TFont> FCaptionFont;
    bool FAutoSize = false;
    int FNumColors = 64;
    TVeskCaptionSystemButton* FCloseButton = nullptr;
    TVeskCaptionSystemButton* FMinimizeButton = nullptr;
    TVeskCaptionSystemButton* FMaximizeButton = nullptr;
    TVeskCaptionSystemButton* FHelpButton = nullptr;
    // Where the caption's parts lie, as the last calculation placed them.
    TCaptionGeometry FGeometry;
    TFormBorderStyle FBorderStyle = bsSizeable;
    bool FRightPressPending = false;
    DWORD FMenuTime = 0;
    bool FActivationPaintPosted = false;
    bool FActivationLook = false;
    int FPaintCount = 0;
    std::unique_ptr<TCaptionPicture> FPicture;
    std::optional<TCaptionMetrics> FMetrics;
};

// Puts TVeskCaption on the palette page "Vesk".
void RegisterVeskCap();

// Form text names the caption bar: every program that includes this header registers them for
// streaming at start-up, also when it compiles the units in and no code of its own names them.
bool RegisterVeskCapClasses();
namespace {
[[maybe_unused]] const bool VeskCapClassesDone = RegisterVeskCapClasses();
} // namespace

// The caption component's life: taking the form over at construction, its properties, and
// giving the form back exactly as it was.
#include "veskCap.h"

#include "Picture.h"

#include "vcl/Design.h"
#include "vcl/GdiGuards.h"

bool RegisterVeskCapClasses() {
    // The comma expression registers the class and yields true; as a static's initializer it runs
    // on the first call alone.
    static const bool Registered = (RegisterClasses<TVeskCaption>(), true);
    return Registered;
}

namespace {

const char* const SVeskCaptionOwner = "The VeskCaption's owner must be a Form!";

// Throws for a null owner as well, since dynamic_cast then gives null; the constructor's
// static_cast relies on this check.
TCustomForm* OwningForm(TComponent* AOwner) {
    auto* Form = dynamic_cast<TCustomForm*>(AOwner);
    if (!Form) throw Exception(SVeskCaptionOwner);
    return Form;
}

// The result is a separate font, so setting the style here leaves the form's own font alone; an
// empty style clears bold, italic and the like.
std::unique_ptr<TFont> FontOf(TCustomForm* Form, TFontStyles Style) {
    auto Font = std::make_unique<TFont>();
    Font->Assign(Form->Font());
    Font->SetStyle(Style);
    return Font;
}

} // namespace

TVeskCaption::TVeskCaption(TComponent* AOwner)
    : TComponent(AOwner), FSavedBorderIcons(OwningForm(AOwner)->BorderIcons()),
      FForm(static_cast<TCustomForm*>(AOwner)), FFormHandle(FForm->Handle()) {
    // The kind's value is the index, so the order here must follow the enumerators' values.
    TVeskCaptionSystemButton** Buttons[] = {&FCloseButton, &FMinimizeButton, &FMaximizeButton,
                                            &FHelpButton};
    for (TVeskCaptionSystemButtonKind Kind : {sbClose, sbMinimize, sbMaximize, sbHelp}) {
        *Buttons[Kind] = new TVeskCaptionSystemButton(this);
        (*Buttons[Kind])->SetKind(Kind);
    }
    HookWindowProc();
    // A construction that fails leaves the form's window as it found it.
    TScopeExit Restore([this] {
        UnHookWindowProc();
        // A zero style means the failure came before SaveStyleAndClearSysmenu had stored one, so
        // there is nothing to put back.
        if (FSavedStyle) SetStyle(FSavedStyle);
    });
    // WM_GETTEXT and WM_GETTEXTLENGTH are answered from this copy, so it has to start out as the
    // form's current text.
    FCaptionText = FForm->Caption();
    FApplicationNameFont = FontOf(FForm, {fsBold});
    FCaptionFont = FontOf(FForm, {});
    SaveStyleAndClearSysmenu();
    Paint(WindowIsActive());
    // Replaced last: the guard above does not undo this step, and is dismissed right after it.
    FOldFormWindowProc = FForm->WindowProc();
    FForm->SetWindowProc([this](TMessage& Msg) { VeskCaptionFormWindowProc(Msg); });
    Restore.Dismiss();
    FRightPressPending = false;
    FMenuTime = 0;
}

TVeskCaption::~TVeskCaption() {
    // Unhooked before the style is restored, so the messages sent by the style change and
    // SetWindowPos go to the form's old procedure and no longer to this object.
    UnHookWindowProc();
    if (FOldFormWindowProc) FForm->SetWindowProc(FOldFormWindowProc);
    // The handle is null once WM_NCDESTROY has come, and then there is no window to restore.
    if (FFormHandle) {
        // SetStyle keeps the window's present visible, minimized, maximized and disabled bits; the
        // rest comes from the saved style.
        SetStyle(FSavedStyle);
        // Shown again in place with its own frame; a hidden form stays hidden.
        UINT Show = IsWindowVisible(FFormHandle) ? SWP_SHOWWINDOW : 0;
        SetWindowPos(FFormHandle, nullptr, 0, 0, 0, 0,
                     Show | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE |
                         SWP_NOSIZE);
    }
}

const TPropertyTable& TVeskCaption::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TVeskCaption;
        TPropertyTable T(&TComponent::ClassProperties());
        // No default values: every property is written whenever the component is streamed.
        const TIdentMap* Colors = &ColorIdents();
        T.Integer<C>("ActiveBeginColor", &C::ActiveBeginColor, &C::SetActiveBeginColor,
                     std::nullopt, Colors);
        T.Integer<C>("ActiveEndColor", &C::ActiveEndColor, &C::SetActiveEndColor, std::nullopt,
                     Colors);
        T.Integer<C>("ActiveFontColor", &C::ActiveFontColor, &C::SetActiveFontColor, std::nullopt,
                     Colors);
        T.Integer<C>("InactiveBeginColor", &C::InactiveBeginColor, &C::SetInactiveBeginColor,
                     std::nullopt, Colors);
        T.Integer<C>("InactiveEndColor", &C::InactiveEndColor, &C::SetInactiveEndColor,
                     std::nullopt, Colors);
        T.Integer<C>("InactiveFontColor", &C::InactiveFontColor, &C::SetInactiveFontColor,
                     std::nullopt, Colors);
        T.String<C>("ApplicationName", &C::ApplicationName, &C::SetApplicationName);
        T.Object<C>("ApplicationNameFont", &C::ApplicationNameFont);
        T.Object<C>("CaptionFont", &C::CaptionFont);
        T.Integer<C>("NumColors", &C::NumColors, &C::SetNumColors);
        T.Boolean<C>("AutoSize", &C::AutoSize, &C::SetAutoSize);
        return T;
    }();
    return Table;
}

void TVeskCaption::SetColor(TColor& Field, TColor Value) {
    if (Field == Value) return;
    Field = Value;
    Repaint();
}

void TVeskCaption::SetApplicationName(const std::string& Value) {
    if (FApplicationName == Value) return;
    FApplicationName = Value;
    Repaint();
}

// The value is assigned into the font owned here, so the caller keeps its own object. The repaint
// is unconditional because the fonts are not compared.
void TVeskCaption::SetApplicationNameFont(TFont* Value) {
    FApplicationNameFont->Assign(Value);
    Repaint();
}

void TVeskCaption::SetCaptionFont(TFont* Value) {
    FCaptionFont->Assign(Value);
    Repaint();
}

void TVeskCaption::SetNumColors(int Value) {
    if (FNumColors == Value) return;
    FNumColors = Value;
    Repaint();
}

void TVeskCaption::SetAutoSize(bool Value) {
    if (FAutoSize == Value) return;
    FAutoSize = Value;
    Repaint();
}

TVeskCaptionSystemButton* TVeskCaption::Button(TVeskCaptionSystemButtonKind Kind) const {
    switch (Kind) {
    case sbClose:
        return FCloseButton;
    case sbMinimize:
        return FMinimizeButton;
    case sbMaximize:
        return FMaximizeButton;
    case sbHelp:
        break;
    }
    return FHelpButton;
}

// Paints nothing itself: SWP_FRAMECHANGED makes the system recalculate the frame, and the
// WM_NCPAINT that follows brings the window procedure to Paint.
void TVeskCaption::Repaint() {
    if (FFormHandle)
        SetWindowPos(FFormHandle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

bool TVeskCaption::WindowIsActive() const {
    HWND Active = GetActiveWindow();
    if (FFormHandle && Active == FFormHandle) return true;
    // GetActiveWindow gives a top-level window, never an MDI child. A child therefore counts as
    // active when the main form's window is active and the child is its active MDI child.
    if (!IsMDIChild() || !Application) return false;
    TForm* Main = Application->MainForm();
    return Main && Main->HandleAllocated() && Main->ActiveMDIChild() == FForm &&
           Active == Main->Handle();
}

void TVeskCaption::Loaded() {
    TComponent::Loaded();
    if (!IsMDIChild() || !Screen) return;
    // A maximized child shows in its frame's menu bar: the frame repaints once a second one
    // (or the frame itself) is there.
    int Count = 0;
    TCustomForm* Frame = nullptr;
    for (int I = 0; I < Screen->CustomFormCount(); ++I) {
        TCustomForm* F = Screen->CustomForms(I);
        if (F->FormStyle() == fsMDIForm) {
            ++Count;
            Frame = F;
        } else if (F->FormStyle() == fsMDIChild && F->HandleAllocated() && IsZoomed(F->Handle())) {
            ++Count;
        }
    }
    // One frame and one maximized child make 2, which is enough; two maximized children also make
    // 2, but without a frame there is nothing to post to. Posting leaves the painting to the
    // message loop.
    if (Count >= 2 && Frame && Frame->HandleAllocated())
        PostMessageA(Frame->Handle(), WM_NCPAINT, 1, 0);
    if (FFormHandle) PostMessageA(FFormHandle, WM_NCPAINT, 1, 0);
}

void RegisterVeskCap() {
    RegisterComponents("Vesk", {ComponentClass<TVeskCaption>()});
}

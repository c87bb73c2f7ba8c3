#include "DesignForm.h"

#include "PaletteImages.h"

#include "vcl/SysUtils.h"

#include <algorithm>

namespace {

const bool Registered = (RegisterClass<TDesignForm>(), true);

bool AcceptsControls(TComponent* Component) {
    auto* Container = dynamic_cast<TWinControl*>(Component);
    return Container && Container->ControlStyle().Contains(csAcceptsControls);
}

constexpr int PlacementGap = 4;

// The innermost container under At (client coordinates of Outer) and its way out: each
// container with At in its own client coordinates, innermost first.
std::vector<std::pair<TWinControl*, TPoint>> ContainersAt(TWinControl* Outer, TPoint At) {
    std::vector<std::pair<TWinControl*, TPoint>> Chain{{Outer, At}};
    for (;;) {
        auto [Container, P] = Chain.back();
        auto* Inner = dynamic_cast<TWinControl*>(Container->ControlAtPos(P, true, true));
        if (!Inner || !AcceptsControls(Inner)) break;
        Chain.push_back({Inner, Point(P.X - Inner->Left(), P.Y - Inner->Top())});
    }
    std::reverse(Chain.begin(), Chain.end());
    return Chain;
}

} // namespace

TComponentIcon::TComponentIcon(TComponent* Component, std::unique_ptr<TBitmap> Image)
    : TGraphicControl(nullptr), FComponent(Component), FImage(std::move(Image)) {
    SetBounds(0, 0, FImage->Width(), FImage->Height());
    SetHint(Component->Name() + ": " + Component->ClassName());
    SetShowHint(true);
}

void TComponentIcon::Paint() {
    Canvas()->Draw(0, 0, FImage.get());
}

TPoint FreePosition(const TWinControl* Container, const TControl* Control, TPoint Wanted) {
    const int Width = Control->Width(), Height = Control->Height();
    TPoint P{std::max(0, Wanted.X), std::max(0, Wanted.Y)};
    // Below the container's client area, a place is as good as any.
    while (P.Y < Container->ClientHeight()) {
        const TRect Here = Bounds(P.X, P.Y, Width, Height);
        const TControl* Taken = nullptr;
        for (int i = 0; i < Container->ControlCount() && !Taken; ++i) {
            const TControl* Other = Container->Controls(i);
            const TRect R = Other->BoundsRect();
            if (Other != Control && Other->Visible() && Here.Left < R.Right &&
                R.Left < Here.Right && Here.Top < R.Bottom && R.Top < Here.Bottom)
                Taken = Other;
        }
        if (!Taken) return P;
        P.X = Taken->BoundsRect().Right + PlacementGap;
        if (P.X + Width > Container->ClientWidth()) {
            P.X = 0;
            P.Y = Taken->BoundsRect().Bottom + PlacementGap;
        }
    }
    return P;
}

TDesignForm::TDesignForm(TComponent* AOwner) : TForm(AOwner) {
    (void)Registered;
    SetName("DesignForm");
    SetCaption("Design form");
    SetBounds(20, 280, 470, 300);
    SetDesigning(true);
    // Placed controls are aligned inside it from the first on, shown or not.
    HandleNeeded();
}

TDesignForm::~TDesignForm() {
    // The icons go before the components they show.
    FIcons.clear();
}

// The frame of a sizeable form with its border icons, so that what the window shows is what a
// caption bar placed on it reads from the form.
void TDesignForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.Style |= WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
    if (BorderIcons().Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
    if (BorderIcons().Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
}

void TDesignForm::Loaded() {
    TForm::Loaded();
    if (HandleAllocated()) RecreateWnd();
}

void TDesignForm::CMVisibleChanged(TMessage& Message) {
    TForm::CMVisibleChanged(Message);
    UpdateControlState();
}

void TDesignForm::CMShowingChanged(TMessage&) {
    ShowWindow(Handle(), Showing() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

TComponent* TDesignForm::Place(const std::string& ClassName, TPoint At) {
    std::unique_ptr<TComponent> Made(FindClass(ClassName)(this));
    Made->SetName(UniqueName(ClassName));
    if (auto* Control = dynamic_cast<TControl*>(Made.get()))
        PutIntoContainer(Control, At);
    else
        AddIcon(Made.get(), At);
    return Made.release();
}

std::string TDesignForm::UniqueName(const std::string& ClassName) const {
    const std::string Base =
        ClassName.size() > 1 && ClassName[0] == 'T' ? ClassName.substr(1) : ClassName;
    for (int N = 1;; ++N) {
        const std::string Name = Base + std::to_string(N);
        if (!FindComponent(Name)) return Name;
    }
}

// The innermost container first; each component's own parent check says where it may not go.
void TDesignForm::PutIntoContainer(TControl* Control, TPoint At) {
    std::string Refusal;
    for (auto [Container, P] : ContainersAt(this, At)) {
        // Where it was dropped, so that a container that lays out its controls (a toolbar, a
        // dock) puts it in the order of the drop.
        Control->SetBounds(P.X, P.Y, Control->Width(), Control->Height());
        try {
            Control->SetParent(Container);
        } catch (const EInvalidOperation& E) {
            Refusal = E.Message();
            continue;
        }
        const TPoint Free = FreePosition(Container, Control, Control->BoundsRect().TopLeft());
        if (Free != Control->BoundsRect().TopLeft())
            Control->SetBounds(Free.X, Free.Y, Control->Width(), Control->Height());
        return;
    }
    throw EInvalidOperation(Refusal);
}

void TDesignForm::AddIcon(TComponent* Component, TPoint At) {
    auto Icon = std::make_unique<TComponentIcon>(Component, PaletteImage(Component->ClassName(), CurrentDpi()));
    const TPoint Free = FreePosition(this, Icon.get(), At);
    Icon->SetBounds(Free.X, Free.Y, Icon->Width(), Icon->Height());
    Icon->SetParent(this);
    FIcons.push_back(std::move(Icon));
}

TComponentIcon* TDesignForm::IconOf(const TComponent* Component) const {
    for (const auto& Icon : FIcons)
        if (Icon->Component() == Component) return Icon.get();
    return nullptr;
}

std::string TDesignForm::SaveToText() {
    return ComponentToObjectText(this);
}

void TDesignForm::LoadFromText(const std::string& Text) {
    Clear();
    ReadFromText(Text);
    for (int i = 0; i < ComponentCount(); ++i)
        if (!dynamic_cast<TControl*>(Components(i))) AddIcon(Components(i), Point(8, 8));
}

void TDesignForm::SaveToFile(const std::string& FileName) {
    WriteComponentFile(FileName, this);
}

void TDesignForm::LoadFromFile(const std::string& FileName) {
    TStringList Text;
    Text.LoadFromFile(FileName);
    LoadFromText(Text.Text());
}

void TDesignForm::Clear() {
    FIcons.clear();
    DestroyComponents();
}

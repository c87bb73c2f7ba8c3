#include "DesignForm.h"

#include "vcl/SysUtils.h"

namespace {

const bool Registered = (RegisterClass<TDesignForm>(), true);

bool AcceptsControls(TComponent* Component) {
    auto* Container = dynamic_cast<TWinControl*>(Component);
    return Container && Container->ControlStyle().Contains(csAcceptsControls);
}

} // namespace

TDesignForm::TDesignForm(TComponent* AOwner) : TForm(AOwner) {
    (void)Registered;
    SetName("DesignForm");
    SetCaption("Design form");
    SetBounds(20, 280, 470, 300);
    SetDesigning(true);
    // Placed controls are aligned inside it from the first on, shown or not.
    HandleNeeded();
}

void TDesignForm::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.Style |= WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
}

void TDesignForm::CMVisibleChanged(TMessage& Message) {
    TForm::CMVisibleChanged(Message);
    UpdateControlState();
}

void TDesignForm::CMShowingChanged(TMessage&) {
    ShowWindow(Handle(), Showing() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

TComponent* TDesignForm::Place(const std::string& ClassName) {
    std::unique_ptr<TComponent> Made(FindClass(ClassName)(this));
    Made->SetName(UniqueName(ClassName));
    if (auto* Control = dynamic_cast<TControl*>(Made.get())) PutIntoContainer(Control);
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

// The newest container first: a bar goes onto the dock placed last, a separator onto the
// toolbar placed last; each component's own parent check says where it may not go.
void TDesignForm::PutIntoContainer(TControl* Control) {
    std::string Refusal;
    for (int i = ComponentCount() - 1; i >= -1; --i) {
        TComponent* Candidate = i >= 0 ? Components(i) : this;
        if (Candidate == Control || (Candidate != this && !AcceptsControls(Candidate))) continue;
        try {
            Control->SetParent(static_cast<TWinControl*>(Candidate));
            return;
        } catch (const EInvalidOperation& E) {
            Refusal = E.Message();
        }
    }
    throw EInvalidOperation(Refusal);
}

std::string TDesignForm::SaveToText() {
    return ComponentToObjectText(this);
}

void TDesignForm::LoadFromText(const std::string& Text) {
    Clear();
    ReadFromText(Text);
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
    DestroyComponents();
}

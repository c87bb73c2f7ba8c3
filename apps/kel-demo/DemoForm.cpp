#include "DemoForm.h"

#include "Glyphs.h"

#include "vcl/Dialogs.h"

#include <ctime>

TDemoForm::TDemoForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Kel demo");
    SetBounds(120, 100, 500, 340);
    SetColor(clBtnFace);
    SetPosition(poDesigned);

    FImages = new TImageList(this);
    for (TDemoGlyph G : {dgNew, dgOpen, dgSave, dgCut, dgCopy, dgPaste})
        FImages->AddMasked(MakeGlyph(G).get(), GlyphKeyColor);

    FActions = new TActionList(this);
    FActions->SetImages(FImages);
    FNew = AddAction("&New", scCtrl | 'N', 0);
    FOpen = AddAction("&Open...", scCtrl | 'O', 1);
    FSave = AddAction("&Save", scCtrl | 'S', 2);

    BuildMenus();
    BuildToolStrip();
    BuildBody();

    FClock = new TTimer(this);
    FClock->SetInterval(250);
    FClock->SetOnTimer([this](TObject*) { ClockTick(); });
}

TAction* TDemoForm::AddAction(const std::string& Caption, TShortCut ShortCut, int ImageIndex) {
    auto* Action = new TAction(this);
    Action->SetCaption(Caption);
    Action->SetShortCut(ShortCut);
    Action->SetImageIndex(ImageIndex);
    Action->SetActionList(FActions);
    std::string Done = StripHotkey(Caption);
    Action->SetOnExecute([this, Done](TObject*) { ShowStatus(Done + " chosen"); });
    return Action;
}

TMenuItem* TDemoForm::AddItem(TMenuItem* Parent, const std::string& Caption, TNotifyEvent OnClick) {
    auto* Item = new TMenuItem(this);
    Item->SetCaption(Caption);
    Item->OnClick = std::move(OnClick);
    Parent->Add(Item);
    return Item;
}

void TDemoForm::BuildMenus() {
    FMainMenu = new TMainMenu(this);
    FMainMenu->SetImages(FImages);
    TMenuItem* Root = FMainMenu->Items();
    TMenuItem* File = AddItem(Root, "&File");
    for (TAction* A : {FNew, FOpen, FSave}) {
        TMenuItem* Item = AddItem(File, A->Caption(), [A](TObject*) { A->Execute(); });
        Item->SetShortCut(A->ShortCut());
        Item->SetImageIndex(A->ImageIndex());
    }
    AddItem(File, "-");
    AddItem(File, "E&xit", [this](TObject*) { Close(); });

    TMenuItem* View = AddItem(Root, "&View");
    for (const char* Caption : {"&Tool strip", "&Status line"}) {
        TMenuItem* Item = AddItem(View, Caption);
        Item->SetChecked(true);
        Item->OnClick = [Item](TObject*) { Item->SetChecked(!Item->Checked()); };
    }
    AddItem(View, "-");
    for (const char* Caption : {"S&mall icons", "&Large icons"}) {
        TMenuItem* Item = AddItem(View, Caption);
        Item->SetRadioItem(true);
        Item->SetGroupIndex(1);
        Item->OnClick = [Item](TObject*) { Item->SetChecked(true); };
    }
    View->Items(View->Count() - 1)->SetChecked(true);

    TMenuItem* Help = AddItem(Root, "&Help");
    AddItem(Help, "&About...", [](TObject*) {
        ShowMessage("Kel demo: the controls of our class library over Win32.");
    });
    SetMenu(FMainMenu);

    FEditMenu = new TPopupMenu(this);
    FEditMenu->SetImages(FImages);
    TMenuItem* Items = FEditMenu->Items();
    const char* Captions[] = {"Cu&t", "&Copy", "&Paste"};
    const TShortCut Keys[] = {scCtrl | 'X', scCtrl | 'C', scCtrl | 'V'};
    for (int i = 0; i < 3; ++i) {
        std::string Done = StripHotkey(Captions[i]);
        TMenuItem* Item = AddItem(Items, Captions[i], [this, Done](TObject*) { ShowStatus(Done); });
        Item->SetShortCut(Keys[i]);
        Item->SetImageIndex(3 + i);
    }
    AddItem(Items, "-");
    AddItem(Items, "Select &all", [this](TObject*) { FNameEdit->SelectAll(); });
    SetPopupMenu(FEditMenu);
}

TSpeedButton* TDemoForm::AddSpeedButton(TWinControl* Parent, int X, int Glyph, TAction* Action) {
    auto* Button = new TSpeedButton(this);
    Button->SetParent(Parent);
    Button->SetBounds(X, 3, 23, 22);
    Button->SetFlat(true);
    if (Glyph >= 0) Button->SetGlyph(MakeGlyph(static_cast<TDemoGlyph>(Glyph)).get());
    if (Action) Button->OnClick = [Action](TObject*) { Action->Execute(); };
    return Button;
}

void TDemoForm::BuildToolStrip() {
    FToolStrip = new TPanel(this);
    FToolStrip->SetParent(this);
    FToolStrip->SetAlign(alTop);
    FToolStrip->SetHeight(30);
    AddSpeedButton(FToolStrip, 4, dgNew, FNew);
    AddSpeedButton(FToolStrip, 27, dgOpen, FOpen);
    AddSpeedButton(FToolStrip, 50, dgSave, FSave);

    const char* Alignments[] = {"Left", "Centre", "Right"};
    for (int i = 0; i < 3; ++i) {
        TSpeedButton* B = AddSpeedButton(FToolStrip, 84 + 23 * i, dgAlignLeft + i, nullptr);
        B->SetGroupIndex(1);
        B->SetDown(i == 0);
        std::string Done = std::string(Alignments[i]) + " aligned";
        B->OnClick = [this, Done](TObject*) { ShowStatus(Done); };
    }
    TSpeedButton* Bold = AddSpeedButton(FToolStrip, 160, dgBold, nullptr);
    Bold->SetGroupIndex(2);
    Bold->SetAllowAllUp(true);
    Bold->SetDown(true);
    Bold->OnClick = [this, Bold](TObject*) {
        ShowStatus(Bold->GetDown() ? "Bold on" : "Bold off");
    };

    auto* Run = new TSpeedButton(this);
    Run->SetParent(FToolStrip);
    Run->SetBounds(194, 3, 72, 22);
    Run->SetCaption("&Greet");
    Run->SetGlyph(MakeGlyph(dgPaste).get());
    Run->OnClick = [this](TObject*) { SayHello(); };
}

void TDemoForm::BuildBody() {
    auto AddLabel = [this](const std::string& Caption, int X, int Y, TWinControl* Focus) {
        auto* Label = new TLabel(this);
        Label->SetParent(this);
        Label->SetCaption(Caption);
        Label->SetBounds(X, Y, 60, 16);
        Label->SetFocusControl(Focus);
        return Label;
    };
    FNameEdit = new TEdit(this);
    FNameEdit->SetParent(this);
    FNameEdit->SetBounds(90, 44, 200, 24);
    FNameEdit->SetText("World");
    FNameEdit->OnChange = [this](TObject*) { ShowStatus("Name: " + FNameEdit->Text()); };
    AddLabel("&Name:", 16, 48, FNameEdit);

    FFolderEdit = new TEdit(this);
    FFolderEdit->SetParent(this);
    FFolderEdit->SetBounds(90, 76, 200, 24);
    FFolderEdit->SetText("C:\\Projects\\Kel");
    FFolderEdit->SetReadOnly(true);
    FFolderEdit->SetColor(clBtnFace);
    AddLabel("&Folder:", 16, 80, FFolderEdit);

    FShowClock = new TCheckBox(this);
    FShowClock->SetParent(this);
    FShowClock->SetBounds(90, 110, 160, 20);
    FShowClock->SetCaption("Show the &clock");
    FShowClock->SetChecked(true);
    FShowClock->OnClick = [this](TObject*) { ClockTick(); };

    auto* Hello = new TButton(this);
    Hello->SetParent(this);
    Hello->SetBounds(90, 142, 90, 25);
    Hello->SetCaption("Say &hello");
    Hello->SetDefault(true);
    Hello->OnClick = [this](TObject*) { SayHello(); };

    auto* Quit = new TButton(this);
    Quit->SetParent(this);
    Quit->SetBounds(190, 142, 90, 25);
    Quit->SetCaption("&Quit");
    Quit->SetCancel(true);
    Quit->OnClick = [this](TObject*) { Close(); };

    auto* Frame = new TBevel(this);
    Frame->SetParent(this);
    Frame->SetShape(bsFrame);
    Frame->SetBounds(310, 44, 166, 124);
    auto* Caption = AddLabel(" Clipboard ", 320, 37, nullptr);
    Caption->SetAutoSize(true);
    const int Glyphs[] = {dgCut, dgCopy, dgPaste};
    const char* Captions[] = {"Cut", "Copy", "Paste"};
    for (int i = 0; i < 3; ++i) {
        auto* B = new TSpeedButton(this);
        B->SetParent(this);
        B->SetBounds(322 + i * 50, 60, 46, 44);
        B->SetLayout(blGlyphTop);
        B->SetCaption(Captions[i]);
        B->SetGlyph(MakeGlyph(static_cast<TDemoGlyph>(Glyphs[i])).get());
        B->SetEnabled(i != 2);
        std::string Done = Captions[i];
        B->OnClick = [this, Done](TObject*) { ShowStatus(Done); };
    }
    auto* Hint = AddLabel("Right-click the form for the edit menu.", 322, 116, nullptr);
    Hint->SetWordWrap(true);
    Hint->SetAutoSize(false);
    Hint->SetBounds(322, 114, 146, 40);

    FStatusBar = new TPanel(this);
    FStatusBar->SetParent(this);
    FStatusBar->SetAlign(alBottom);
    FStatusBar->SetHeight(22);
    FStatusBar->SetBevelOuter(bvLowered);
    FStatusBar->SetAlignment(taLeftJustify);
    ShowStatus("Ready");
}

void TDemoForm::ShowStatus(const std::string& Text) {
    FMessage = Text;
    ClockTick();
}

void TDemoForm::ClockTick() {
    ++FTicks;
    std::string Line = "  " + FMessage;
    if (FShowClock && FShowClock->Checked()) {
        std::time_t Now = std::time(nullptr);
        char Clock[32] = {};
        std::strftime(Clock, sizeof(Clock), "%H:%M:%S", std::localtime(&Now));
        Line += "   |   " + std::string(Clock) + "   |   tick " + std::to_string(FTicks);
    }
    if (FStatusBar) FStatusBar->SetCaption(Line);
}

void TDemoForm::SayHello() {
    MessageDlg("Hello, " + FNameEdit->Text() + "!", mtInformation, {mbOK}, 0);
}

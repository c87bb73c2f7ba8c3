/*
 * Builds a main window in code and reports what the user does in one status line. The constructor
 * makes images and actions first, because menus and tool strip take captions, shortcuts and
 * picture numbers from them, then the body and last the timer. Most handlers end in ShowStatus,
 * which stores a message and has ClockTick redraw the line; the timer calls ClockTick too, so the
 * stored message stays while the time moves on. Handlers reach controls through the form's members
 * when they run, which lets menus be built before the controls they act on.
 */
#include "DemoForm.h"

#include "ToolButtons.h"

#include "vcl/Dialogs.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr int StripGap = 8; // between groups of the tool strip

} // namespace

TDemoForm::TDemoForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Kel demo");
    SetBounds(120, 100, 500, 340);
    SetColor(clBtnFace);
    SetPosition(poDesigned);

    FImages = new TImageList(this);
    // The order fixes the image indexes: New, Open and Save are 0 to 2, as the actions below
    // expect, and Cut, Copy and Paste are 3 to 5, as the edit menu expects. A glyph inserted in
    // between shifts them all.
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
    // Captured by value, since the handler outlives this call: "&New" reports "New chosen".
    std::string Done = StripHotkey(Caption);
    Action->SetOnExecute([this, Done](TObject*) { ShowStatus(Done + " chosen"); });
    return Action;
}

void TDemoForm::BuildMenus() {
    FMainMenu = new TMainMenu(this);
    FMainMenu->SetImages(FImages);
    TMenuItem* Root = FMainMenu->Items();
    TMenuItem* File = NewMenuItem(this, Root, "&File");
    for (TAction* A : {FNew, FOpen, FSave}) {
        // The item copies caption, shortcut and image once and only its click goes through the
        // action, so a later change to the action's caption does not reach the menu.
        TMenuItem* Item = NewMenuItem(this, File, A->Caption(), [A](TObject*) { A->Execute(); });
        Item->SetShortCut(A->ShortCut());
        Item->SetImageIndex(A->ImageIndex());
    }
    NewMenuItem(this, File, "-");
    NewMenuItem(this, File, "E&xit", [this](TObject*) { Close(); });

    TMenuItem* View = NewMenuItem(this, Root, "&View");
    // The strip and the status line are built after the menus.
    for (auto [Caption, Shown] :
         {std::pair{"&Tool strip", &FToolStrip}, {"&Status line", &FStatusBar}}) {
        TMenuItem* Item = NewMenuItem(this, View, Caption);
        Item->SetChecked(true);
        // Shown is the address of the form's member, read at the click. A copy of the pointer
        // taken here would stay null.
        Item->OnClick = [Item, Shown](TObject*) {
            Item->SetChecked(!Item->Checked());
            (*Shown)->SetVisible(Item->Checked());
        };
    }
    NewMenuItem(this, View, "-");
    for (const char* Caption : {"S&mall icons", "&Large icons"}) {
        TMenuItem* Item = NewMenuItem(this, View, Caption);
        Item->SetRadioItem(true);
        Item->SetGroupIndex(1);
        // Sets the mark instead of flipping it, so choosing the current size again leaves it
        // chosen.
        Item->OnClick = [Item](TObject*) { Item->SetChecked(true); };
    }
    // The last item added so far is "&Large icons", which becomes the initial choice.
    View->Items(View->Count() - 1)->SetChecked(true);

    TMenuItem* Help = NewMenuItem(this, Root, "&Help");
    NewMenuItem(this, Help, "&About...", [](TObject*) {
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
        TMenuItem* Item =
            NewMenuItem(this, Items, Captions[i], [this, Done](TObject*) { ShowStatus(Done); });
        Item->SetShortCut(Keys[i]);
        // Cut, Copy and Paste follow the three file images: 3, 4 and 5.
        Item->SetImageIndex(3 + i);
    }
    NewMenuItem(this, Items, "-");
    // The name edit does not exist yet; the lambda holds the form and looks the edit up when
    // clicked.
    NewMenuItem(this, Items, "Select &all", [this](TObject*) { FNameEdit->SelectAll(); });
    SetPopupMenu(FEditMenu);
}

TToolbarButtonKel* TDemoForm::AddStripButton(TDemoGlyph Glyph, const std::string& Hint, int Gap) {
    // Right of the strip's rightmost button, as wide as that one became.
    int X = 4;
    // Scans the live bounds instead of keeping a running position, so a button widened after it
    // was added still pushes the next one along. On an empty strip X stays 4; with a rightmost
    // edge of 73, a Gap of 8 places the button at 81.
    for (int i = 0; i < FToolStrip->ControlCount(); ++i)
        X = std::max(X, FToolStrip->Controls(i)->BoundsRect().Right);
    TToolbarButtonKel* Button = AddToolButton(this, FToolStrip, Glyph, Hint);
    Button->SetBounds(X + Gap, 3, Button->Width(), Button->Height());
    return Button;
}

TPopupMenu* TDemoForm::AddMenu(std::initializer_list<const char*> Captions) {
    auto* Menu = new TPopupMenu(this);
    for (const char* Caption : Captions) {
        const std::string Done = StripHotkey(Caption);
        NewMenuItem(this, Menu->Items(), Caption,
                    [this, Done](TObject*) { ShowStatus(Done + " chosen"); });
    }
    return Menu;
}

void TDemoForm::BuildToolStrip() {
    FToolStrip = new TPanel(this);
    FToolStrip->SetParent(this);
    FToolStrip->SetAlign(alTop);
    FToolStrip->SetHeight(28);
    // The file buttons follow their actions; the glyph says enough.
    for (auto [Action, Glyph] : {std::pair{FNew, dgNew}, {FOpen, dgOpen}, {FSave, dgSave}}) {
        TToolbarButtonKel* B = AddStripButton(Glyph, StripHotkey(Action->Caption()));
        B->SetDisplayMode(dmGlyphOnly);
        B->SetAction(Action);
        if (Action == FSave) FSaveButton = B;
    }
    // Open drops down the recent files beside its click.
    FOpenButton = AddStripButton(dgOpen, "Recent files|Opens one of the recent files");
    FOpenButton->SetDropdownMenu(AddMenu({"&1 Plan.txt", "&2 Notes.txt", "&3 Kel.ini"}));
    // Has to come before the next AddStripButton, which starts from this button's right edge.
    FOpenButton->SetWidth(34);

    const char* Alignments[] = {"Align left", "Centre", "Align right"};
    for (int i = 0; i < 3; ++i) {
        // Relies on the three alignment glyphs being consecutive in TDemoGlyph, in the same order
        // as the captions.
        TToolbarButtonKel* B = AddStripButton(static_cast<TDemoGlyph>(dgAlignLeft + i),
                                              Alignments[i], i == 0 ? StripGap : 0);
        // The three share group 1 and start with the first one down; Bold gets group 2 so that it
        // toggles without touching them.
        B->SetGroupIndex(1);
        B->SetDown(i == 0);
        const std::string Done = std::string(Alignments[i]) + " chosen";
        B->OnClick = [this, Done](TObject*) { ShowStatus(Done); };
    }
    TToolbarButtonKel* Bold = AddStripButton(dgBold, "Bold", StripGap);
    Bold->SetGroupIndex(2);
    Bold->SetAllowAllUp(true);
    Bold->SetDown(true);
    Bold->OnClick = [this, Bold](TObject*) { ShowStatus(Bold->Down() ? "Bold on" : "Bold off"); };

    // Held down, it zooms on and on.
    TToolbarButtonKel* Zoom = AddStripButton(dgNew, "Zoom in|Hold to zoom further");
    Zoom->SetCaption("+");
    Zoom->SetDisplayMode(dmTextOnly);
    Zoom->SetRepeating(true);
    // The step is taken inside the message: from the initial 100 the first click shows 110%, and
    // each repeat while held adds another 10.
    Zoom->OnClick = [this](TObject*) { ShowStatus("Zoom " + std::to_string(FZoom += 10) + "%"); };

    // Paste clicks on its main part and offers the special pastes from its arrow.
    TToolbarButtonKel* Paste = AddStripButton(dgPaste, "Paste|Paste, or choose how", StripGap);
    Paste->SetDropdownMenu(AddMenu({"Paste &text only", "Paste &link"}));
    Paste->SetDropdownCombo(true);
    Paste->OnClick = [this](TObject*) { ShowStatus("Paste"); };
    TToolbarButtonKel* Greet = AddStripButton(dgCopy, "Greets the name", StripGap);
    Greet->SetCaption("&Greet");
    // Called once the caption is set, because the width is fitted to that text.
    FitToCaption(Greet);
    Greet->OnClick = [this](TObject*) { SayHello(); };
}

void TDemoForm::BuildBody() {
    // Focus is the control that the label's hotkey leads to; null suits labels that only show
    // text.
    auto AddLabel = [this](const std::string& Caption, int X, int Y, TWinControl* Focus) {
        auto* Label = new TLabel(this);
        Label->SetParent(this);
        Label->SetCaption(Caption);
        Label->SetBounds(X, Y, 60, 16);
        Label->SetFocusControl(Focus);
        return Label;
    };
    FNameEdit = new TEditKel(this);
    FNameEdit->SetParent(this);
    FNameEdit->SetBounds(90, 44, 200, FNameEdit->Height());
    FNameEdit->SetHint("Whom to greet");
    FNameEdit->SetShowHint(true);
    FNameEdit->SetText("World");
    // Attached after the initial text, so "World" is not announced as a change.
    FNameEdit->OnChange = [this](TObject*) { ShowStatus("Name: " + FNameEdit->Text()); };
    AddLabel("&Name:", 16, 48, FNameEdit);

    FFolderEdit = new TEditKel(this);
    FFolderEdit->SetParent(this);
    FFolderEdit->SetBounds(90, 76, 200, FFolderEdit->Height());
    FFolderEdit->SetText("C:\\Projects\\Kel");
    FFolderEdit->SetEnabled(false);
    AddLabel("&Folder:", 16, 80, FFolderEdit);

    FShowClock = new TCheckBox(this);
    FShowClock->SetParent(this);
    FShowClock->SetBounds(90, 110, 160, 20);
    FShowClock->SetCaption("Show the &clock");
    FShowClock->SetChecked(true);
    // Redraws at once, where waiting for the timer could take up to 250 ms.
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
    // The label spans 37 to 53 and so crosses the bevel's top edge at 44, like the title of a
    // group box; the spaces in its text keep the line off the letters.
    auto* Caption = AddLabel(" Clipboard ", 320, 37, nullptr);
    Caption->SetAutoSize(true);
    const int Glyphs[] = {dgCut, dgCopy, dgPaste};
    const char* Captions[] = {"Cut", "Copy", "Paste"};
    // Raised buttons; Paste is disabled in this style, and the flat Copy below it in the other.
    for (int i = 0; i < 3; ++i) {
        TToolbarButtonKel* B =
            AddToolButton(this, this, static_cast<TDemoGlyph>(Glyphs[i]), Captions[i]);
        // Lefts are 322, 372 and 422 with a gap of 4; the last button ends at 468, inside the
        // frame's right edge at 476.
        B->SetBounds(322 + i * 50, 60, 46, 44);
        B->SetFlat(false);
        B->SetLayout(blGlyphTop);
        B->SetCaption(Captions[i]);
        B->SetEnabled(i != 2);
        std::string Done = Captions[i];
        B->OnClick = [this, Done](TObject*) { ShowStatus(Done); };
    }
    TToolbarButtonKel* FlatCopy = AddToolButton(this, this, dgCopy, "Copy (unavailable)");
    FlatCopy->SetBounds(16, 142, 23, 22);
    FlatCopy->SetEnabled(false);
    auto* Hint = AddLabel("Right-click the form for the edit menu.", 322, 116, nullptr);
    Hint->SetWordWrap(true);
    Hint->SetAutoSize(false);
    // Replaces the small bounds AddLabel gave; automatic sizing is off first, so the text wraps
    // within this fixed box.
    Hint->SetBounds(322, 114, 146, 40);

    FStatusBar = new TPanel(this);
    FStatusBar->SetParent(this);
    FStatusBar->SetAlign(alBottom);
    FStatusBar->SetHeight(22);
    FStatusBar->SetBevelOuter(bvLowered);
    FStatusBar->SetAlignment(taLeftJustify);
    ShowStatus("Ready");
}

// Keeps the text as well as showing it, since every later tick composes the line afresh from
// FMessage.
void TDemoForm::ShowStatus(const std::string& Text) {
    FMessage = Text;
    ClockTick();
}

void TDemoForm::ClockTick() {
    // Counts calls, not just timer events: status messages and clicks on the clock box raise it
    // too.
    ++FTicks;
    std::string Line = "  " + FMessage;
    // The null tests here and below let this run while the body is still being built; the message
    // is then only stored.
    if (FShowClock && FShowClock->Checked()) {
        std::time_t Now = std::time(nullptr);
        // The time takes 8 characters and a terminator, well within the 32 bytes.
        char Clock[32] = {};
        std::strftime(Clock, sizeof(Clock), "%H:%M:%S", std::localtime(&Now));
        Line += "   |   " + std::string(Clock) + "   |   tick " + std::to_string(FTicks);
    }
    if (FStatusBar) FStatusBar->SetCaption(Line);
}

void TDemoForm::SayHello() {
    // Reads the edit at the moment of the call, so both greeting buttons use the current text; an
    // empty name gives "Hello, !".
    MessageDlg("Hello, " + FNameEdit->Text() + "!", mtInformation, {mbOK}, 0);
}

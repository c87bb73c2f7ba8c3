/*
 * Places a glyph and a caption on a button face, and runs a button that can be clicked or, inside
 * a group, stay down. The mouse handlers move FState and invalidate; Paint later reads FState to
 * choose the frame, the offset and the glyph cell. Buttons of a group know nothing of each other:
 * a change is broadcast through the parent, and those with the same group index adjust themselves.
 * The cells cut from the glyph are cached in FCells, built when painting needs them and dropped by
 * GlyphChanged.
 */
#include "vcl/Buttons.h"

#include "vcl/Draw.h"
#include "vcl/Forms.h"

#include <algorithm>

// ---- layout ----

TButtonFaceLayout CalcButtonLayout(const TRect& Client, TSize GlyphSize, TSize TextSize,
                                   TButtonLayout Layout, int Margin, int Spacing) {
    // Positions are worked out from a zero origin and moved by the corner of Client at the end. A
    // Margin or Spacing of -1 asks for an automatic value.
    const int W = Client.Width(), H = Client.Height();
    const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    TPoint Glyph, Text;
    if (Horizontal) {
        // Centres across the layout direction; the added 1 rounds an odd remainder up, so a height
        // of 22 and a glyph of 15 give 4.
        Glyph.Y = (H - GlyphSize.cy + 1) / 2;
        Text.Y = (H - TextSize.cy + 1) / 2;
    } else {
        Glyph.X = (W - GlyphSize.cx + 1) / 2;
        Text.X = (W - TextSize.cx + 1) / 2;
    }
    // A lone glyph or text needs no gap. This also replaces an automatic spacing of -1, so the
    // single item is centred below instead of being placed at a third of the free room.
    if (TextSize.cx == 0 || GlyphSize.cx == 0) Spacing = 0;
    const int Room = Horizontal ? W : H;
    const int Used = Horizontal ? GlyphSize.cx + TextSize.cx : GlyphSize.cy + TextSize.cy;
    if (Margin == -1) {
        if (Spacing == -1) {
            // The free room is split in three equal parts: before, between and after. A room of
            // 100 with 40 used gives a margin and a spacing of 20 each.
            Margin = (Room - Used) / 3;
            Spacing = Margin;
        } else {
            // Centres glyph, gap and text as one block: a room of 23 with a glyph of 16 and no
            // text gives (23 - 16 + 1) / 2 = 4.
            Margin = (Room - Used - Spacing + 1) / 2;
        }
    } else if (Spacing == -1) {
        const int Glyph1D = Horizontal ? GlyphSize.cx : GlyphSize.cy;
        const int Text1D = Horizontal ? TextSize.cx : TextSize.cy;
        // Centres the text in what is left beyond the glyph: a room of 100, a margin of 10 and
        // items of 16 and 24 leave 50, so the gap is 25.
        Spacing = (Room - Margin - Glyph1D - Text1D) / 2;
    }
    // Only the coordinate along the layout direction is set here, the other one is already
    // centred. For the right and bottom layouts the margin counts from the far edge.
    switch (Layout) {
    case blGlyphLeft:
        Glyph.X = Margin;
        Text.X = Glyph.X + GlyphSize.cx + Spacing;
        break;
    case blGlyphRight:
        Glyph.X = W - Margin - GlyphSize.cx;
        Text.X = Glyph.X - Spacing - TextSize.cx;
        break;
    case blGlyphTop:
        Glyph.Y = Margin;
        Text.Y = Glyph.Y + GlyphSize.cy + Spacing;
        break;
    case blGlyphBottom:
        Glyph.Y = H - Margin - GlyphSize.cy;
        Text.Y = Glyph.Y - Spacing - TextSize.cy;
        break;
    }
    TButtonFaceLayout Result;
    Result.GlyphPos = {Client.Left + Glyph.X, Client.Top + Glyph.Y};
    Result.TextBounds = Bounds(Client.Left + Text.X, Client.Top + Text.Y, TextSize.cx, TextSize.cy);
    return Result;
}

const TEnumNames ButtonLayoutNames = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};

// ---- TSpeedButton ----

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
    SetControlStyle({csCaptureMouse, csDoubleClicks});
    SetParentFont(true);
    SetColor(clBtnFace);
    // SetColor returns early when the colour is already the same and then leaves ParentColor as it
    // was, so it is switched off explicitly.
    SetParentColor(false);
    // Catches changes made to the bitmap directly as well as those through SetGlyph, so the cached
    // cells cannot go stale.
    FGlyph->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
}

TSpeedButton::~TSpeedButton() {
    Destroying();
}

const TPropertyTable& TSpeedButton::ClassProperties() {
    static const TPropertyTable Table = [] {
        using C = TSpeedButton;
        TPropertyTable T(&TGraphicControl::ClassProperties());
        T.Boolean<C>("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp, false);
        T.Integer<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, 0);
        T.Boolean<C>("Down", &C::Down, &C::SetDown, false);
        T.Boolean<C>("Flat", &C::Flat, &C::SetFlat, false);
        T.Object<C>("Glyph", &C::Glyph);
        T.Enum<C, TButtonLayout>("Layout", &C::Layout, &C::SetLayout, ButtonLayoutNames,
                                 blGlyphLeft);
        T.Integer<C>("Margin", &C::Margin, &C::SetMargin, -1);
        T.Integer<C>("NumGlyphs", &C::NumGlyphs, &C::SetNumGlyphs, 1);
        T.Integer<C>("Spacing", &C::Spacing, &C::SetSpacing, 4);
        return T;
    }();
    return Table;
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value);
    // A strip of square cells tells its own cell count.
    int W = FGlyph->Width(), H = FGlyph->Height();
    // A 64 by 16 bitmap gives 4 cells; 40 by 16 is not a whole number of squares and 80 by 16
    // would be 5, so both keep the present count.
    if (H > 0 && W % H == 0 && W / H <= 4) SetNumGlyphs(W / H);
}

void TSpeedButton::GlyphChanged(TObject*) {
    // Cells cuts the list anew from the bitmap at the next painting.
    FCells.reset();
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // The cells stand for up, disabled, down and held down, hence at most four. Refusing values
    // below 1 also protects the division in GlyphSize.
    if (Value < 1 || Value > 4 || Value == FNumGlyphs) return;
    FNumGlyphs = Value;
    GlyphChanged(nullptr);
}

void TSpeedButton::SetGroupIndex(int Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    // A button that joins a group while it is down raises the one that was down there.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
    // Without a group a button cannot stay down.
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    // The button that is down cannot be raised this way unless all may be up. When another one of
    // the group goes down, CMButtonPressed clears FDown directly and so passes by this test.
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    if (!Enabled())
        FState = bsDisabled;
    else
        FState = Value ? bsExclusive : bsUp;
    Invalidate();
    // Going up cannot clash with the others, so only going down is told.
    if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    // The others copy the flag, which keeps one rule for the whole group.
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

// Tells the group, through the parent, that this button went down or changed its rules.
void TSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !Parent()) return;
    TMessage Msg;
    Msg.Msg = CM_BUTTONPRESSED;
    Msg.WParam = static_cast<WPARAM>(FGroupIndex);
    Msg.LParam = reinterpret_cast<LPARAM>(this);
    Parent()->Broadcast(Msg);
}

void TSpeedButton::CMButtonPressed(TMessage& Message) {
    // The pointer is cast without a check, so CM_BUTTONPRESSED may be sent only with a
    // TSpeedButton in LParam.
    auto* Sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
    // The broadcast comes back to its sender as well, which must not raise itself.
    if (static_cast<int>(Message.WParam) != FGroupIndex || Sender == this) return;
    // A sender that is up has only changed its rules, and then nobody gives way.
    if (Sender->FDown && FDown) {
        FDown = false;
        FState = Enabled() ? bsUp : bsDisabled;
        Invalidate();
    }
    // Written directly, because SetAllowAllUp would start another broadcast from every receiver.
    FAllowAllUp = Sender->FAllowAllUp;
}

void TSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_BUTTONPRESSED)
        CMButtonPressed(Message);
    else
        TGraphicControl::Dispatch(Message);
}

void TSpeedButton::Click() {
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // A button that is held down already looks pressed and keeps its state until the release.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    bool Inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight();
    // Dragging off the button shows it up again, a hint that releasing there will not click; a
    // held-down one looks the same everywhere.
    TButtonState NewState = FDown ? bsExclusive : Inside ? bsDown : bsUp;
    if (NewState != FState) {
        FState = NewState;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging || Button != mbLeft) return;
    FDragging = false;
    bool DoClick = X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight();
    if (FGroupIndex == 0) {
        FState = bsUp;
        Invalidate();
    } else if (DoClick) {
        SetDown(!FDown);
        // SetDown may have refused to raise the button, so the look is taken from FDown and not
        // from what was asked. This also replaces the bsDown left by MouseDown.
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    } else {
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    // Comes last, so that the handler already sees the new value of Down. It runs even if SetDown
    // refused the change.
    if (DoClick) Click();
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
    TGraphicControl::CMEnabledChanged(Message);
    if (!Enabled()) {
        FState = bsDisabled;
        FDragging = false;
        FMouseInControl = false;
    } else {
        // FDown is kept while the button is disabled, so a held-down button comes back held down.
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    if (FMouseInControl || !Enabled()) return;
    FMouseInControl = true;
    if (FFlat) Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    if (!FMouseInControl || FDragging) return;
    FMouseInControl = false;
    if (FFlat) Invalidate();
}

void TSpeedButton::CMTextChanged(TMessage& Message) {
    TGraphicControl::CMTextChanged(Message);
    Invalidate();
}

void TSpeedButton::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    Invalidate();
}

void TSpeedButton::CMSysColorChange(TMessage& Message) {
    TGraphicControl::CMSysColorChange(Message);
    // The disabled silhouette is made of the system colours.
    GlyphChanged(nullptr);
}

void TSpeedButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(static_cast<WORD>(Message.CharCode), Caption()) && Enabled() && Visible() &&
        Parent() && Parent()->Showing()) {
        Click();
        Message.Result = 1;
        return;
    }
    TGraphicControl::CMDialogChar(Message);
}

// Null when there is nothing to draw, also when the bitmap has fewer pixels across than cells. The
// list stays owned by FCells and is valid until the next GlyphChanged.
TCustomImageList* TSpeedButton::Cells() {
    if (FGlyph->Empty()) return nullptr;
    if (!FCells) {
        TSize Size = GlyphSize();
        if (Size.cx <= 0) return nullptr;
        auto Cells = std::make_unique<TImageList>(nullptr, Size.cx, Size.cy);
        // The pixel at the bottom left gives the transparent colour.
        TColor Key = FGlyph->Canvas()->GetPixels(0, FGlyph->Height() - 1);
        Cells->AddMasked(FGlyph.get(), Key);
        FCells = std::move(Cells);
    }
    return FCells.get();
}

TSize TSpeedButton::GlyphSize() const {
    // A zero size makes CalcButtonLayout treat the glyph as missing and drop the gap.
    if (FGlyph->Empty()) return {};
    return {FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
}

void TSpeedButton::DrawCaption(TCanvas* C, const TRect& Bounds) {
    std::string Text = Caption();
    if (Text.empty()) return;
    C->Brush()->SetStyle(bsClear);
    const unsigned Format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    TRect R = Bounds;
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
    // copy over it. The clear brush keeps the second from wiping out the first.
    if (FState == bsDisabled) {
        TRect Shifted = R.Translated(1, 1);
        C->Font()->SetColor(clBtnHighlight);
        C->DrawText(Text, Shifted, Format);
        C->Font()->SetColor(clBtnShadow);
    }
    C->DrawText(Text, R, Format);
}

void TSpeedButton::DrawFace(TCanvas* C, const TRect& Client) {
    HDC DC = C->Handle();
    RECT R = ToRECT(Client);
    const bool Pushed = FState == bsDown || FState == bsExclusive;
    if (!FFlat) {
        DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0));
    } else if (Pushed || FMouseInControl) {
        // A flat button that is neither pushed nor under the mouse draws no face at all, so what
        // lies behind it shows through.
        C->Brush()->SetColor(Color());
        C->FillRect(Client);
        Draw3DEdge(DC, Client, Pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    if (FState == bsExclusive && !(FFlat && FMouseInControl)) {
        // The halftone of the face and highlight colours that a held-down button shows.
        const TBrushHandle Pattern = CreateCheckPatternBrush(clBtnHighlight, clBtnFace);
        // Keeps the pattern off the edge, which is one pixel wide on a flat button and two on a
        // raised one.
        const int Frame = FFlat ? 1 : 2;
        RECT Inner{R.left + Frame, R.top + Frame, R.right - Frame, R.bottom - Frame};
        FillRect(DC, &Inner, Pattern.Handle());
    }
}

void TSpeedButton::Paint() {
    TCanvas* C = Canvas();
    TRect Client = ClientRect();
    DrawFace(C, Client);

    // Set before measuring, since the measured size holds only for the font that draws the text.
    C->SetFont(Font());
    TSize TextSize{};
    std::string Text = Caption();
    if (!Text.empty()) {
        TRect Measure = Rect(0, 0, Client.Width(), 0);
        // DT_CALCRECT draws nothing and only fits Measure to the text.
        C->DrawText(Text, Measure, DT_CALCRECT | DT_SINGLELINE);
        TextSize = {Measure.Width(), Measure.Height()};
    }
    TRect Inner = Client;
    // A pushed face is the same size but moved one pixel right and down, which takes glyph and
    // text along.
    if (FState == bsDown || FState == bsExclusive)
        Inner = {1, 1, Client.Right + 1, Client.Bottom + 1};
    TButtonFaceLayout Face =
        CalcButtonLayout(Inner, GlyphSize(), TextSize, FLayout, FMargin, FSpacing);

    if (TCustomImageList* List = Cells()) {
        int Index = 0;
        bool Embossed = false;
        // A missing cell falls back to the first one; a disabled button with a single cell has it
        // drawn embossed instead.
        switch (FState) {
        case bsUp:
            break;
        case bsDisabled:
            if (FNumGlyphs > 1)
                Index = 1;
            else
                Embossed = true;
            break;
        case bsDown:
            Index = FNumGlyphs > 2 ? 2 : 0;
            break;
        case bsExclusive:
            Index = FNumGlyphs > 3 ? 3 : 0;
            break;
        }
        List->Draw(C, Face.GlyphPos.X, Face.GlyphPos.Y, Index, !Embossed);
    }
    DrawCaption(C, Face.TextBounds);
}

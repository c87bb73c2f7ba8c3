#include "ToolButtons.h"

#include "vcl/Menus.h"

#include <algorithm>

TToolbarButtonKel* AddToolButton(TComponent* Owner, TWinControl* Parent, TDemoGlyph Glyph,
                                 const std::string& Hint) {
    auto* Button = new TToolbarButtonKel(Owner);
    Button->SetGlyph(MakeGlyph(Glyph).get());
    Button->SetHint(Hint);
    Button->SetShowHint(true);
    Button->SetParent(Parent);
    return Button;
}

void FitToCaption(TToolbarButtonKel* Button) {
    constexpr int Margin = 4;
    TBitmap Measure(1, 1, pf24bit);
    Measure.Canvas()->Font()->Assign(Button->Font());
    int Width = Measure.Canvas()->TextWidth(StripHotkey(Button->Caption())) + 2 * Margin;
    if (TBitmap* Glyph = Button->Glyph(); Glyph && !Glyph->Empty())
        Width += Glyph->Width() / Button->NumGlyphs() + Button->Spacing();
    Button->SetWidth(std::max(Width, Button->Width()));
}

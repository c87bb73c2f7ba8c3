/*
 * Makes the demo's glyph buttons and widens captioned ones to fit their text.
 */
#include "ToolButtons.h"

#include "DemoDpi.h"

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
    // The font is at the system's DPI already; the glyph and the gaps are given at 96.
    TBitmap Measure(1, 1, pf24bit);
    Measure.Canvas()->Font()->Assign(Button->Font());
    int Width = Measure.Canvas()->TextWidth(StripHotkey(Button->Caption())) + 2 * Px(4);
    // Width() spans all NumGlyphs images side by side, so the division gives one image's width.
    if (TBitmap* Glyph = Button->Glyph(); Glyph && !Glyph->Empty())
        Width += Px(Glyph->Width() / Button->NumGlyphs()) + Px(Button->Spacing());
    // Never narrows: at 96 DPI a 30-pixel caption, 16-pixel glyph and spacing of 4 give 30 + 8 +
    // 16 + 4 = 58.
    Button->SetWidth(std::max(Width, Button->Width()));
}

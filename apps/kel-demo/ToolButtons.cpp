#include "ToolButtons.h"

TToolbarButtonKel* AddToolButton(TComponent* Owner, TWinControl* Parent, TDemoGlyph Glyph,
                                 const std::string& Hint) {
    auto* Button = new TToolbarButtonKel(Owner);
    Button->SetGlyph(MakeGlyph(Glyph).get());
    Button->SetHint(Hint);
    Button->SetShowHint(true);
    Button->SetParent(Parent);
    return Button;
}

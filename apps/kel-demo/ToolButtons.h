#pragma once
// The demo's flat toolbar buttons: a glyph from the demo's set, a hint, and the parent they sit
// on.
#include "Glyphs.h"
#include "KelCtls.h"

#include <string>

TToolbarButtonKel* AddToolButton(TComponent* Owner, TWinControl* Parent, TDemoGlyph Glyph,
                                 const std::string& Hint);

// A captioned button keeps the 23 x 22 of every button; this widens Button (parented, so that
// its font is its parent's) to its glyph, the spacing and its caption in its font, with a
// 4-pixel margin on each side.
void FitToCaption(TToolbarButtonKel* Button);

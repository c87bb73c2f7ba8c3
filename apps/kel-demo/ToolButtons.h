#pragma once
// The demo's flat toolbar buttons: a glyph from the demo's set, a hint, and the parent they sit
// on.
#include "Glyphs.h"
#include "KelCtls.h"

#include <string>

TToolbarButtonKel* AddToolButton(TComponent* Owner, TWinControl* Parent, TDemoGlyph Glyph,
                                 const std::string& Hint);

#pragma once
// The demo's 16 x 16 glyphs, drawn in code on the fuchsia key colour.
#include "vcl/Graphics.h"

#include <memory>

enum TDemoGlyph {
    dgNew,
    dgOpen,
    dgSave,
    dgAlignLeft,
    dgAlignCenter,
    dgAlignRight,
    dgBold,
    dgCut,
    dgCopy,
    dgPaste
};

std::unique_ptr<TBitmap> MakeGlyph(TDemoGlyph Glyph);
inline constexpr TColor GlyphKeyColor = clFuchsia;

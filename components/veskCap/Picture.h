#pragma once
// The caption as last composed off screen, with everything it was drawn from: a repaint that
// finds the same copies it again instead of drawing it anew.
#include "veskCap.h"

#include "vcl/GdiGuards.h"

#include <array>
#include <string>

struct TFontLook {
    TFontName Name;
    int Height = 0;
    TFontStyles Style;
    TFontCharset Charset = 0;
    TFontPitch Pitch = fpDefault;
    explicit TFontLook(const TFont& Font)
        : Name(Font.Name()), Height(Font.Height()), Style(Font.Style()), Charset(Font.Charset()),
          Pitch(Font.Pitch()) {}
    friend bool operator==(const TFontLook&, const TFontLook&) = default;
};

struct TCaptionButtonLook {
    bool Visible = false;
    TRect Bounds;
    UINT Face = 0;
    friend bool operator==(const TCaptionButtonLook&, const TCaptionButtonLook&) = default;
};

struct TCaptionLook {
    TRect CaptionRect, IconRect, TextRect;
    TColor Begin = 0, End = 0, Text = 0;
    int NumColors = 0;
    bool AutoSize = false;
    std::string ApplicationName, Caption;
    TFontLook ApplicationNameFont, CaptionFont;
    HICON Icon = nullptr;
    std::array<TCaptionButtonLook, 4> Buttons;
    friend bool operator==(const TCaptionLook&, const TCaptionLook&) = default;
};

class TCaptionPicture {
public:
    TCaptionPicture(HDC Window, const TCaptionLook& Look);
    HDC DC() const { return FBuffer.DC(); }
    const TCaptionLook& Look() const { return FLook; }

private:
    TOffscreenBuffer FBuffer;
    TCaptionLook FLook;
};

/*
 * Paints edges, gradients, captions and patterns on a device context or canvas, and answers two
 * queries about system accessibility settings. Etched lines share one local helper and a one-pixel
 * solid pen that a scoped guard holds for the length of a block. Gradient filling takes each
 * band's rectangle and colour from two pure functions, while caption text is measured and drawn
 * with the same selected font. The high-contrast override is the only changeable state kept
 * between calls.
 */
#include "vcl/Draw.h"

namespace {

// LineTo leaves out the end point, so callers pass exclusive ends: X from 0 to 10 paints pixels 0
// to 9.
void Line(HDC DC, int X1, int Y1, int X2, int Y2) {
    MoveToEx(DC, X1, Y1, nullptr);
    LineTo(DC, X2, Y2);
}

TPenHandle SolidPen(TColor Color) {
    return TPenHandle(CreatePen(PS_SOLID, 1, ColorToRGB(Color)));
}

} // namespace

bool KeyboardCuesShown(HWND Wnd) {
    BOOL Cues = FALSE;
    if (SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &Cues, 0) && Cues) return true;
    // With the system-wide setting off, the window's own UI state decides: cues show while its
    // hide-focus bit is clear. A null window yields false.
    return Wnd && (SendMessageA(Wnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

namespace {
std::optional<bool> HighContrastOverride;
} // namespace

void OverrideHighContrast(std::optional<bool> On) {
    HighContrastOverride = On;
}

bool HighContrastOn() {
    // An engaged override wins even when it holds false; an empty optional hands the decision back
    // to the system.
    if (HighContrastOverride) return *HighContrastOverride;
    HIGHCONTRASTA Contrast{};
    // The system call checks the structure size, so it must be set beforehand.
    Contrast.cbSize = sizeof(Contrast);
    return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof(Contrast), &Contrast, 0) &&
           (Contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

HBRUSH SysColorBrush(TColor SystemColor) {
    // The low byte is the system colour index. The brush belongs to the system, so callers must
    // not delete it.
    return GetSysColorBrush(SystemColor & 0xFF);
}

void Draw3DEdge(HDC DC, const TRect& R, UINT Edge, UINT Flags) {
    // DrawEdge may alter the rectangle it is given, so it works on a copy.
    RECT Rc = ToRECT(R);
    DrawEdge(DC, &Rc, Edge, Flags);
}

void DrawEtchedLine(HDC DC, int At, int From, int To, bool Vertical, TColor Dark, TColor Light) {
    auto Draw = [&](TColor Color, int Pos) {
        TSelectedPen Pen(DC, SolidPen(Color));
        if (Vertical)
            Line(DC, Pos, From, Pos, To);
        else
            Line(DC, From, Pos, To, Pos);
    };
    Draw(Dark, At);
    Draw(Light, At + 1);
}

TRect DrawEtchedBorder(HDC DC, const TRect& R, UINT Sides, TColor Dark, TColor Light) {
    TRect Inner = R;
    {
        // The dark pen goes first and the light one second, so with all four sides light wins the
        // shared top-right and bottom-left corners. Each drawn side moves Inner in by one pixel:
        // 0,0,10,5 becomes 1,1,9,4.
        TSelectedPen Pen(DC, SolidPen(Dark));
        if (Sides & BF_TOP) {
            Line(DC, R.Left, R.Top, R.Right, R.Top);
            ++Inner.Top;
        }
        if (Sides & BF_LEFT) {
            Line(DC, R.Left, R.Top, R.Left, R.Bottom);
            ++Inner.Left;
        }
    }
    TSelectedPen Pen(DC, SolidPen(Light));
    if (Sides & BF_BOTTOM) {
        Line(DC, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
        --Inner.Bottom;
    }
    if (Sides & BF_RIGHT) {
        Line(DC, R.Right - 1, R.Top, R.Right - 1, R.Bottom);
        --Inner.Right;
    }
    return Inner;
}

// ---- gradient bands ----

TRect GradientBandRect(const TRect& R, int Index, int NumColors, TGradientDirection Direction) {
    if (Direction == gdHorizontal) {
        const int W = R.Right - R.Left;
        // Each edge is computed from the full width, so one band's right edge equals the next
        // band's left and rounding leaves no gaps. Width 100 in 3 bands gives edges 0, 33, 67 and
        // 100.
        return {R.Left + MulDiv(Index, W, NumColors), R.Top,
                R.Left + MulDiv(Index + 1, W, NumColors), R.Bottom};
    }
    const int H = R.Bottom - R.Top;
    return {R.Left, R.Top + MulDiv(Index, H, NumColors), R.Right,
            R.Top + MulDiv(Index + 1, H, NumColors)};
}

COLORREF GradientBandColor(COLORREF Begin, COLORREF End, int Index, int NumColors) {
    // A single band has no step to interpolate, and NumColors - 1 would be a zero divisor below.
    if (NumColors <= 1) return Begin;
    auto Channel = [&](int Shift) {
        const int B = static_cast<int>((Begin >> Shift) & 0xFF);
        const int E = static_cast<int>((End >> Shift) & 0xFF);
        // The difference may be negative, and the last index lands exactly on End. From 255 to 0
        // in 5 bands, index 1 adds -64 and gives 191.
        return static_cast<COLORREF>((B + MulDiv(Index, E - B, NumColors - 1)) & 0xFF) << Shift;
    };
    return Channel(0) | Channel(8) | Channel(16);
}

void FillGradient(HDC DC, const TRect& R, COLORREF Begin, COLORREF End, int NumColors,
                  TGradientDirection Direction) {
    for (int I = 0; I < NumColors; ++I) {
        const TRect Band = GradientBandRect(R, I, NumColors, Direction);
        TSelectedBrush Brush(DC, CreateSolidBrush(GradientBandColor(Begin, End, I, NumColors)));
        PatBlt(DC, Band.Left, Band.Top, Band.Width(), Band.Height(), PATCOPY);
    }
}

// ---- small-caption text ----

std::string FitWithEllipsis(const std::string& Text, int MaxWidth,
                            const std::function<int(const std::string&)>& TextWidth) {
    if (TextWidth(Text) <= MaxWidth) return Text;
    // Erasing at size - 4 removes the character just before the dots. With room for six equally
    // wide characters, "Tools..." shrinks to "Tool..." and then "Too...". The loop stops at one
    // character plus dots, so a very small MaxWidth can still be exceeded.
    std::string Fitted = Text + "...";
    while (TextWidth(Fitted) > MaxWidth && Fitted.size() > 4)
        Fitted.erase(Fitted.size() - 4, 1);
    return Fitted;
}

TFontHandle CreateSmallCaptionFont() {
    // A negative height asks for a character height of 11 pixels, without the internal leading
    // that a positive cell height includes.
    return TFontHandle(CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif"));
}

void DrawSmallCaptionText(HDC DC, const TRect& R, const std::string& Text, COLORREF Fore,
                          COLORREF Back) {
    // Must be selected before measuring, since text extents depend on the DC's current font.
    TSelectedFont Font(DC, CreateSmallCaptionFont());
    auto Width = [DC](const std::string& S) {
        SIZE Size{};
        GetTextExtentPoint32A(DC, S.c_str(), static_cast<int>(S.size()), &Size);
        return static_cast<int>(Size.cx);
    };
    const std::string Shown = FitWithEllipsis(Text, R.Width(), Width);
    TDCColors Colors(DC, Fore, Back);
    RECT T = ToRECT(R);
    DrawTextA(DC, Shown.c_str(), static_cast<int>(Shown.size()), &T,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

// ---- outlines and patterns ----

void DrawDottedOutline(TCanvas* Canvas, const TRect& R, TColor Color) {
    TPen* Pen = Canvas->Pen();
    TBrush* Brush = Canvas->Brush();
    const TPenStyle OldPen = Pen->Style();
    const TBrushStyle OldBrush = Brush->Style();
    Pen->SetStyle(psDot);
    Pen->SetColor(Color);
    // A clear brush keeps Rectangle from filling the interior.
    Brush->SetStyle(bsClear);
    Canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    Pen->SetStyle(OldPen);
    Brush->SetStyle(OldBrush);
}

TBrushHandle CreateCheckPatternBrush(TColor Even, TColor Odd) {
    TBitmap Pattern(8, 8, pf24bit);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            Pattern.Canvas()->SetPixels(X, Y, (X + Y) % 2 ? Odd : Even);
    // The brush remains usable after Pattern is destroyed on return.
    return TBrushHandle(CreatePatternBrush(Pattern.Handle()));
}

TBrushHandle CreateMonoCheckPatternBrush() {
    // Rows of a monochrome bitmap are word aligned; the first pixel is the high bit.
    static const WORD Rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // A one-bit pattern carries no colours of its own; the DC's text and background colours at
    // painting time supply them.
    TBitmapHandle Pattern(CreateBitmap(8, 8, 1, 1, Rows));
    return TBrushHandle(CreatePatternBrush(Pattern.Handle()));
}

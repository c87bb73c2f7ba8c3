/*
 * Draws through a GDI device context and selects the font, pen and brush into it only when a call
 * needs them. FState records what is currently valid: RequiredState selects whatever is missing,
 * and a change to a tool deselects it so that the next call picks up the new one. Methods that
 * paint usually run Changing, RequiredState, the GDI call and then Changed, while queries skip the
 * two notifications. The DC's original objects are kept from first selection and put back before
 * the handle is swapped or the canvas destroyed.
 */
#include "GraphicsSupport.h"
#include "vcl/TextChars.h"

namespace {
std::vector<POINT> ToPOINTs(const std::vector<TPoint>& Points) {
    std::vector<POINT> Result;
    Result.reserve(Points.size());
    for (const TPoint& P : Points)
        Result.push_back(POINT{P.X, P.Y});
    return Result;
}

// Brush copy: where the mask is white take the pattern, where black keep the destination.
constexpr DWORD ROP_DSPDxax = 0x00E20746;
} // namespace

TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
    // A changed object's handle is deleted right after these run, so it must leave the DC.
    FFont->OnChange = [this](TObject*) { DeselectFont(); };
    FPen->OnChange = [this](TObject*) { DeselectPen(); };
    FBrush->OnChange = [this](TObject*) { DeselectBrush(); };
}

// The body runs while the font, pen and brush members still exist, so their handles leave the DC
// before they can be destroyed. The DC itself is not deleted here.
TCanvas::~TCanvas() {
    SetHandle(nullptr);
}

// Selects all three tools, so callers can pass the result straight to GDI. A later change to a
// tool deselects it again, so fetch the handle anew after such a change.
HDC TCanvas::Handle() {
    RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    if (FHandle) {
        // The old objects belong to the old DC, so they must go back before FHandle is
        // overwritten.
        DeselectFont();
        DeselectPen();
        DeselectBrush();
    }
    FHandle = Value;
    FState = Value ? TCanvasState{csHandleValid} : TCanvasState{};
}

void TCanvas::RequiredState(TCanvasState ReqState) {
    // With {handle, pen, brush} requested and {handle, pen} valid, only brush remains and only
    // SelectBrush runs. The handle comes first below because the Select methods use FHandle.
    TCanvasState Needed = ReqState - FState;
    if (Needed.Empty()) return;
    if (Needed.Contains(csHandleValid)) {
        CreateHandle();
        if (!FHandle) throw EInvalidOperation(SNoCanvasHandle);
    }
    if (Needed.Contains(csFontValid)) SelectFont();
    if (Needed.Contains(csPenValid)) SelectPen();
    if (Needed.Contains(csBrushValid)) SelectBrush();
}

void TCanvas::SelectFont() {
    HGDIOBJ Old = SelectObject(FHandle, FFont->Handle());
    // Only the DC's own font is saved, never one of ours, since DeselectFont must restore the
    // original.
    if (!FOldFont) FOldFont = Old;
    SetTextColor(FHandle, ColorToRGB(FFont->Color()));
    FState.Include(csFontValid);
}

void TCanvas::SelectPen() {
    HGDIOBJ Old = SelectObject(FHandle, FPen->Handle());
    // The pen mode lives in the DC rather than in the pen, so the original ROP2 is saved together
    // with the original pen and must not be overwritten on a later selection.
    if (!FOldPen) {
        FOldPen = Old;
        FOldROP2 = SetROP2(FHandle, PenModeToROP2(FPen->Mode()));
    } else {
        SetROP2(FHandle, PenModeToROP2(FPen->Mode()));
    }
    FState.Include(csPenValid);
}

void TCanvas::SelectBrush() {
    HBRUSH Brush = FBrush->Handle();
    // Resets the brush origin, which takes effect at the next selection, so this must precede
    // SelectObject.
    UnrealizeObject(Brush);
    HGDIOBJ Old = SelectObject(FHandle, Brush);
    if (!FOldBrush) FOldBrush = Old;
    // Text and the gaps of hatches and dashed lines take the brush colour only when it is
    // solid; with any other style what lies underneath shows through.
    if (FBrush->Style() == bsSolid) {
        SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
        SetBkMode(FHandle, OPAQUE);
    } else {
        // The mask drops the top byte that inversion sets: 0x0000FF becomes 0xFFFFFF00, then
        // 0xFFFF00.
        SetBkColor(FHandle, ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
        SetBkMode(FHandle, TRANSPARENT);
    }
    FState.Include(csBrushValid);
}

void TCanvas::DeselectFont() {
    // Makes repeated calls harmless and keeps SelectObject away from a DC that never received our
    // font.
    if (!FState.Contains(csFontValid)) return;
    SelectObject(FHandle, FOldFont);
    FOldFont = nullptr;
    FState.Exclude(csFontValid);
}

void TCanvas::DeselectPen() {
    if (!FState.Contains(csPenValid)) return;
    SelectObject(FHandle, FOldPen);
    SetROP2(FHandle, FOldROP2);
    FOldPen = nullptr;
    FState.Exclude(csPenValid);
}

void TCanvas::DeselectBrush() {
    if (!FState.Contains(csBrushValid)) return;
    SelectObject(FHandle, FOldBrush);
    FOldBrush = nullptr;
    FState.Exclude(csBrushValid);
}

// Keeps the DC but drops the tools, so the next call that needs them also writes their colours and
// modes again.
void TCanvas::Refresh() {
    DeselectFont();
    DeselectPen();
    DeselectBrush();
}

// Runs before RequiredState in the drawing methods, so a tool changed by the handler is already
// used by that same call.
void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

TPoint TCanvas::PenPos() {
    RequiredState({csHandleValid});
    POINT P;
    GetCurrentPositionEx(FHandle, &P);
    return {P.x, P.y};
}

void TCanvas::MoveTo(int X, int Y) {
    RequiredState({csHandleValid});
    MoveToEx(FHandle, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
    Changing();
    // The brush is needed too, because SelectBrush sets the background colour and mode used in the
    // gaps of dashed lines.
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(FHandle, X, Y);
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    std::vector<POINT> P = ToPOINTs(Points);
    ::Polyline(FHandle, P.data(), static_cast<int>(P.size()));
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    std::vector<POINT> P = ToPOINTs(Points);
    ::Polygon(FHandle, P.data(), static_cast<int>(P.size()));
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(FHandle, X1, Y1, X2, Y2);
    Changed();
}

// X3 and Y3 are the full width and height of the corner ellipse, so 10 gives a radius of 5.
void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::FillRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    RECT Rc = ToRECT(R);
    ::FillRect(FHandle, &Rc, FBrush->Handle());
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    RECT Rc = ToRECT(R);
    ::FrameRect(FHandle, &Rc, FBrush->Handle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    // GDI draws this rectangle with XOR, so a second call with the same R erases it.
    RECT Rc = ToRECT(R);
    ::DrawFocusRect(FHandle, &Rc);
    Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    // fsSurface fills while pixels match Color; otherwise filling spreads until it meets Color.
    ExtFloodFill(FHandle, X, Y, ColorToRGB(Color),
                 FillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
    Changed();
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ProgramTextOut(FHandle, X, Y, 0, nullptr, Text);
    // Leaves the pen position at the end of the text: X = 10 and a width of 35 give 45. MoveTo
    // sends no notifications, so listeners still see one pair.
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const std::string& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT Options = ETO_CLIPPED;
    // Fills the rectangle with the DC's background colour before the text is drawn; bsClear leaves
    // it unpainted.
    if (FBrush->Style() != bsClear) Options |= ETO_OPAQUE;
    RECT Rc = ToRECT(R);
    ProgramTextOut(FHandle, X, Y, Options, &Rc, Text);
    Changed();
}

TSize TCanvas::TextExtent(const std::string& Text) {
    RequiredState({csHandleValid, csFontValid});
    const SIZE S = ProgramTextExtent(FHandle, Text);
    return {S.cx, S.cy};
}

int TCanvas::DrawText(const std::string& Text, TRect& R, unsigned Format) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    RECT Rc = ToRECT(R);
    // The text is ours to keep: the system may not write an ellipsis back into it.
    int Height = DrawProgramText(FHandle, Text, Rc, Format & ~static_cast<unsigned>(DT_MODIFYSTRING));
    // Passes back whatever the call left in Rc, such as a size computed under DT_CALCRECT.
    R = ToTRect(Rc);
    Changed();
    return Height;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    // Nothing to draw means no notifications either.
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    Graphic->Draw(FHandle, Bounds(X, Y, Graphic->Width(), Graphic->Height()), FCopyMode);
    Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty()) return;
    Changing();
    RequiredState({csHandleValid});
    Graphic->Draw(FHandle, R, FCopyMode);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    // When colour is copied to monochrome, GDI turns pixels matching the source DC's background
    // colour white, so the source's brush state matters. The opposite conversion uses the
    // destination's text and background colours.
    Canvas->RequiredState({csHandleValid, csBrushValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->FHandle,
               Source.Left, Source.Top, Source.Width(), Source.Height(),
               static_cast<DWORD>(FCopyMode));
    Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->Empty() || Dest.IsEmpty()) return;
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    const int W = Dest.Width(), H = Dest.Height();
    HDC Src = Bitmap->Canvas()->Handle();

    // The mask is white where the source has the transparent colour.
    TGdiObject Mask(CreateBitmap(W, H, 1, 1, nullptr));
    if (!Mask.Handle()) OutOfResources();
    TMemoryDC MaskDC;
    // Locals die in reverse order, SelectMask before MaskDC before Mask; GDI will not delete a
    // bitmap that is still selected into a DC.
    TSelection SelectMask(MaskDC.DC(), Mask.Handle());
    if (Bitmap->Monochrome()) {
        COLORREF Key = ColorToRGB(Color) & 0xFFFFFF;
        // A monochrome source holds only black and white. A white key copies it as is, a black key
        // inverts it, and any other key matches nothing, giving an all-black mask.
        DWORD Rop = Key == 0xFFFFFF ? SRCCOPY : Key == 0 ? NOTSRCCOPY : BLACKNESS;
        StretchBlt(MaskDC.DC(), 0, 0, W, H, Src, Source.Left, Source.Top, Source.Width(),
                   Source.Height(), Rop);
    } else {
        // Blitting colour to monochrome makes pixels equal to the source's background colour white
        // and the rest black, which is exactly the mask.
        COLORREF OldBack = SetBkColor(Src, ColorToRGB(Color));
        StretchBlt(MaskDC.DC(), 0, 0, W, H, Src, Source.Left, Source.Top, Source.Width(),
                   Source.Height(), SRCCOPY);
        SetBkColor(Src, OldBack);
    }

    // Black and white make the monochrome mask expand to all zeros or all ones in the final blit.
    TDCColors Plain(FHandle, RGB(0, 0, 0), RGB(255, 255, 255));
    StretchBlt(FHandle, Dest.Left, Dest.Top, W, H, Src, Source.Left, Source.Top, Source.Width(),
               Source.Height(), SRCCOPY);
    // Computes D ^ (S & (P ^ D)) over the image just copied. With S = 0xFF, P = 0x30 and D = 0x50
    // the result is 0x30, the pattern; with S = 0 it stays 0x50.
    BitBlt(FHandle, Dest.Left, Dest.Top, W, H, MaskDC.DC(), 0, 0, ROP_DSPDxax);
    Changed();
}

TColor TCanvas::GetPixels(int X, int Y) {
    RequiredState({csHandleValid});
    // Outside the clipping region GetPixel returns CLR_INVALID, which is passed on as a colour.
    return static_cast<TColor>(GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
    Changing();
    RequiredState({csHandleValid});
    SetPixel(FHandle, X, Y, ColorToRGB(Color));
    Changed();
}

TRect TCanvas::ClipRect() {
    RequiredState({csHandleValid});
    RECT R;
    GetClipBox(FHandle, &R);
    return ToTRect(R);
}

// The drawing methods here do not take this lock themselves, so threads sharing a canvas must
// bracket their calls with Lock and Unlock.
void TCanvas::Lock() {
    FMutex.lock();
    ++FLockCount;
}

bool TCanvas::TryLock() {
    if (!FMutex.try_lock()) return false;
    ++FLockCount;
    return true;
}

void TCanvas::Unlock() {
    // The count changes only while the mutex is held, so it drops before the release.
    --FLockCount;
    FMutex.unlock();
}

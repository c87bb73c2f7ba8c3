#pragma once
// Colours, fonts, pens, brushes, canvases over device contexts, bitmaps and icons.
#include "vcl/Classes.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TStream;

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// ---- colours ----

// An RGB value (red in the low byte) or, with the top bit set, a system colour index.
using TColor = std::int32_t;

inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor SystemColor(int Index) {
    return clSystemColor | Index;
}

inline constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
inline constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
inline constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
inline constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
inline constexpr TColor clMenu = SystemColor(COLOR_MENU);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
inline constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
inline constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
inline constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
inline constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
inline constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
inline constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
inline constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
inline constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
inline constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
inline constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
inline constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
inline constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
inline constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
inline constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
inline constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
inline constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
inline constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours become their current RGB value; every other value is returned unchanged.
TColor ColorToRGB(TColor Color);
// Names for form text: "clBtnFace", ...; other values are written as "$00BBGGRR".
const TIdentMap& ColorIdents();
std::string ColorToString(TColor Color);
TColor StringToColor(const std::string& S); // EConvertError when neither a name nor a number
bool ColorToIdent(TColor Color, std::string& Ident);
bool IdentToColor(const std::string& Ident, TColor& Color);

// The vertical resolution of the screen, used to convert font sizes in points to pixels.
int ScreenLogPixels();

// ---- graphics objects ----

// Base of fonts, pens and brushes: attributes, a GDI handle made from them on demand, and
// OnChange after every change. Between Lock and the matching Unlock, changes are collected
// and announced once.
class TGraphicsObject : public TPersistent {
public:
    ~TGraphicsObject() override;

    TNotifyEvent OnChange;
    void Lock();
    void Unlock();
    int LockCount() const { return FLockCount; }
    // Whether a handle has been made (and not since thrown away by a change).
    bool HandleAllocated() const { return FHandle != nullptr; }

protected:
    // Called after every change of the attributes: the handle no longer matches them.
    virtual void Changed();
    HGDIOBJ GetGdiHandle();
    // Makes the handle for the current attributes; raises EOutOfResources on failure.
    virtual HGDIOBJ CreateGdiHandle() = 0;
    // Takes over a handle that matches the (already updated) attributes and announces the
    // change; the handle is deleted once a later change makes it stale.
    void AdoptGdiHandle(HGDIOBJ Handle);
    // Announces a change of an attribute that the handle does not carry.
    void AttributeChanged();

private:
    void Replace(HGDIOBJ Handle);
    void Notify();
    HGDIOBJ FHandle = nullptr;
    // Replaced handles are deleted only after the listeners heard of the change, so a
    // canvas can first deselect one that is still selected into its device context.
    std::vector<HGDIOBJ> FRetired;
    int FLockCount = 0;
    bool FChangePending = false;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = std::uint8_t;
using TFontName = std::string;

const TIdentMap& CharsetIdents();

class TFont : public TGraphicsObject {
public:
    TFont();

    HFONT Handle();
    // Takes over an existing font: its attributes are read from it and it is deleted when
    // a change needs a new one.
    void SetHandle(HFONT Value);

    const TFontName& Name() const { return FName; }
    void SetName(const TFontName& Value);
    // Cell height in pixels when positive, character height when negative.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // In points at PixelsPerInch: Height = -Size * PixelsPerInch / 72.
    int Size() const;
    void SetSize(int Value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);

    void Assign(TPersistent* Source) override;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    HGDIOBJ CreateGdiHandle() override;

private:
    TFontName FName = "MS Sans Serif";
    int FHeight;
    int FPixelsPerInch;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// The binary raster operations of SetROP2 (PenModeToROP2 gives the R2_ code).
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
int PenModeToROP2(TPenMode Mode);

class TPen : public TGraphicsObject {
public:
    HPEN Handle();
    void SetHandle(HPEN Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    // Not part of the handle: a canvas applies it when it selects the pen.
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);

    void Assign(TPersistent* Source) override;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    HGDIOBJ CreateGdiHandle() override;

private:
    TColor FColor = clBlack;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
    TPenMode FMode = pmCopy;
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBitmap;

class TBrush : public TGraphicsObject {
public:
    TBrush();
    ~TBrush() override;

    HBRUSH Handle();
    void SetHandle(HBRUSH Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern: the brush keeps its own copy of the bitmap, so the caller's may go away.
    // Nil (or an empty bitmap) returns to Color and Style.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* Value);

    void Assign(TPersistent* Source) override;
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    HGDIOBJ CreateGdiHandle() override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    std::unique_ptr<TBitmap> FBitmap;
};

// ---- canvas ----

enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates>;

// The raster operation of CopyRect and of drawing bitmaps.
using TCopyMode = std::int32_t;
inline constexpr TCopyMode cmBlackness = BLACKNESS;
inline constexpr TCopyMode cmDstInvert = DSTINVERT;
inline constexpr TCopyMode cmMergeCopy = MERGECOPY;
inline constexpr TCopyMode cmMergePaint = MERGEPAINT;
inline constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
inline constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
inline constexpr TCopyMode cmPatCopy = PATCOPY;
inline constexpr TCopyMode cmPatInvert = PATINVERT;
inline constexpr TCopyMode cmPatPaint = PATPAINT;
inline constexpr TCopyMode cmSrcAnd = SRCAND;
inline constexpr TCopyMode cmSrcCopy = SRCCOPY;
inline constexpr TCopyMode cmSrcErase = SRCERASE;
inline constexpr TCopyMode cmSrcInvert = SRCINVERT;
inline constexpr TCopyMode cmSrcPaint = SRCPAINT;
inline constexpr TCopyMode cmWhiteness = WHITENESS;

enum TFillStyle { fsSurface, fsBorder };

class TGraphic;

// Drawing on a device context with the canvas's font, pen and brush. They are selected
// into the context when a drawing operation needs them and the context's own objects are
// put back when the handle is released (SetHandle(nullptr), Refresh or destruction). A
// subclass obtains its context lazily by overriding CreateHandle.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;

    HDC Handle();
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    TPoint PenPos();
    void SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(const std::vector<TPoint>& Points);
    void Polygon(const std::vector<TPoint>& Points);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    void DrawFocusRect(const TRect& R);
    void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);

    // Text in the font's colour; its background is the brush's colour with a solid brush
    // and left alone with any other brush style.
    void TextOut(int X, int Y, const std::string& Text);
    // Text at (X, Y) clipped to R; R is filled with the brush unless its style is bsClear.
    void TextRect(const TRect& R, int X, int Y, const std::string& Text);
    TSize TextExtent(const std::string& Text);
    int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
    // The system's formatted text drawing with DT_ flags; with DT_CALCRECT, R receives the
    // extent. Returns the height of the text.
    int DrawText(const std::string& Text, TRect& R, unsigned Format);

    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& R, TGraphic* Graphic);
    // Copies Source of Canvas onto Dest (stretching when the sizes differ) with CopyMode.
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    // Copies Source of Bitmap onto Dest with the pixels of Color replaced by the brush.
    void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

    TColor GetPixels(int X, int Y);
    void SetPixels(int X, int Y, TColor Color);
    TRect ClipRect();

    // Puts the context's own objects back; the canvas reselects its own on the next use.
    void Refresh();
    // Serialises drawing from several threads.
    void Lock();
    bool TryLock();
    void Unlock();
    int LockCount() const { return FLockCount; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changing();
    virtual void Changed();
    // Called when an operation needs a handle and there is none.
    virtual void CreateHandle() {}
    // Makes sure of the handle and selects the objects named in ReqState.
    virtual void RequiredState(TCanvasState ReqState);
    TCanvasState State() const { return FState; }
    // The DC as it is, without making one or selecting the canvas's objects into it.
    HDC CurrentHandle() const { return FHandle; }

private:
    void SelectFont();
    void SelectPen();
    void SelectBrush();
    void DeselectFont();
    void DeselectPen();
    void DeselectBrush();

    HDC FHandle = nullptr;
    TCanvasState FState;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    HGDIOBJ FOldFont = nullptr;
    HGDIOBJ FOldPen = nullptr;
    HGDIOBJ FOldBrush = nullptr;
    int FOldROP2 = 0;
    TCopyMode FCopyMode = cmSrcCopy;
    std::recursive_mutex FMutex;
    int FLockCount = 0;
};

// ---- graphics: bitmaps and icons ----

class TGraphic : public TPersistent {
public:
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int Value) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int Value) = 0;
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    virtual HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(HPALETTE) {}
    bool Modified() const { return FModified; }
    void SetModified(bool Value);

    // EInvalidGraphic when the data is not an image of this kind.
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName);
    // In form text the image is the binary property "Data", written when not empty.
    void DefineProperties(TFiler* Filer) override;
    // Paints the image stretched into Rect of DC, copied with CopyMode where the image is
    // opaque; a canvas's Draw and StretchDraw come here with its DC and copy mode.
    virtual void Draw(HDC DC, const TRect& Rect, TCopyMode CopyMode) = 0;

    TNotifyEvent OnChange;

protected:
    // The form data: by default the image as LoadFromStream and SaveToStream see it.
    virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
    virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }
    virtual void Changed();

    bool FTransparent = false;

private:
    bool FModified = false;
};

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};
enum TTransparentMode { tmAuto, tmFixed };

class TBitmapCanvas;

// Pixels in a DIB section (or, when Monochrome, a monochrome device bitmap, which follows
// the device's text and background colours when copied to and from colour surfaces).
// pfDevice stores the screen's format. Size changes keep the pixels that still fit and fill
// the rest with the canvas's brush; drawing on the canvas raises OnChange.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int AWidth, int AHeight, TPixelFormat Format = pfDevice);
    ~TBitmap() override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int Width() const override { return FWidth; }
    void SetWidth(int Value) override { SetSize(Value, FHeight); }
    int Height() const override { return FHeight; }
    void SetHeight(int Value) override { SetSize(FWidth, Value); }
    void SetSize(int AWidth, int AHeight);

    TCanvas* Canvas();
    // The bitmap handle (nullptr when empty), made again from the kept pixels after Dormant
    // and taken out of the canvas's device context so that other code can select it.
    HBITMAP Handle();
    // Takes over a bitmap; a colour device bitmap is converted to a DIB section.
    void SetHandle(HBITMAP Value);
    // Gives the handle (and its ownership) to the caller; the bitmap becomes empty.
    HBITMAP ReleaseHandle();
    // Whether the GDI bitmap currently exists (false when empty or dormant).
    bool HandleAllocated() const { return FHandle != nullptr; }

    TPixelFormat PixelFormat() const;
    // Converts the pixels; pfCustom cannot be asked for.
    void SetPixelFormat(TPixelFormat Value);
    bool Monochrome() const { return FFormat.Mono; }
    void SetMonochrome(bool Value);
    // For 1, 4 and 8 bits per pixel, a palette of the colour table; otherwise the palette
    // given to SetPalette, if any. The bitmap owns it.
    HPALETTE Palette() override;
    // Takes over Value; for paletted formats its entries become the colour table.
    void SetPalette(HPALETTE Value) override;
    // The palette, handed over to the caller (a later Palette() makes a new one).
    HPALETTE ReleasePalette();
    // The first byte of row Row (0 = top); rows are DWORD-aligned and stored bottom-up.
    // A monochrome bitmap becomes a 1-bit DIB section first.
    void* ScanLine(int Row);
    // The pixels as 0x00BBGGRR colours, row by row from the top.
    std::vector<TColor> ColorPixels() const;

    // Gives up the GDI bitmap and the canvas's device context; the pixels stay in memory.
    void Dormant();
    bool IsDormant() const { return !FDormantBits.empty(); }
    // Leaves the dormant form: only the GDI bitmap holds the pixels afterwards.
    void FreeImage();

    // tmAuto: the bottom-left pixel's colour (with the palette-relative flag 0x02000000).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    // Copies pixels, format, palette and transparency; nullptr makes the bitmap empty.
    void Assign(TPersistent* Source) override;
    // A .bmp file image; the stream is left just after it.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void Draw(HDC DC, const TRect& Rect, TCopyMode CopyMode) override;

protected:
    // The .bmp image after its size as a 32-bit count.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;

private:
    // How the pixels are stored: BitCount 1 to 32; Masks for BI_BITFIELDS (all 0 for BI_RGB);
    // Colors, the table of paletted formats; Mono, a monochrome device bitmap.
    struct TFormat {
        int BitCount = 0;
        DWORD Masks[3] = {0, 0, 0};
        std::vector<RGBQUAD> Colors;
        bool Mono = false;
        bool Device = true;
    };
    static TFormat FormatOf(TPixelFormat Value);
    static TColor PixelAt(const std::uint8_t* Row, int X, const TFormat& Format);
    static std::vector<std::uint8_t> InfoHeader(const TFormat& Format, int AWidth, int AHeight);
    int Stride() const;
    // The pixels in the layout of a bottom-up DIB of the current format.
    std::vector<std::uint8_t> RawBits() const;
    void WriteRawBits(const std::uint8_t* Bits);
    static HBITMAP MakeImage(int AWidth, int AHeight, const TFormat& Format, void** Bits);
    void Recreate(int AWidth, int AHeight, TFormat Format);
    void Install(HBITMAP Handle, void* Bits, int AWidth, int AHeight, TFormat Format);
    void FreePalette();
    void Wake();

    HBITMAP FHandle = nullptr;
    void* FBits = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    TFormat FFormat;
    HPALETTE FPalette = nullptr;
    bool FPaletteGiven = false;
    std::vector<std::uint8_t> FDormantBits;
    std::unique_ptr<TBitmapCanvas> FCanvas;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
};

class TIcon : public TGraphic {
public:
    TIcon() = default;
    ~TIcon() override;

    bool Empty() const override { return FHandle == nullptr; }
    int Width() const override { return FWidth; }
    // Icons keep their size: EInvalidGraphicOperation.
    void SetWidth(int Value) override;
    int Height() const override { return FHeight; }
    void SetHeight(int Value) override;
    bool Transparent() const override { return true; }

    HICON Handle() const { return FHandle; }
    // Takes over the icon.
    void SetHandle(HICON Value);
    HICON ReleaseHandle();

    void Assign(TPersistent* Source) override;
    // A .ico image; the entry nearest the system icon size with the most colours is used.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void Draw(HDC DC, const TRect& Rect, TCopyMode CopyMode) override;

private:
    HICON FHandle = nullptr;
    int FWidth = 0;
    int FHeight = 0;
};

// Fills Bitmap (24 bits, the size of the window rectangle) with a picture of Wnd printed off
// screen: its frame (WM_PRINT with PRF_NONCLIENT), background and client area
// (WM_ERASEBKGND, WM_PRINTCLIENT), then those of its visible children, each clipped to its
// parent's client area. The window need not be shown. EInvalidOperation for a bad handle.
void PrintWindowToBitmap(HWND Wnd, TBitmap& Bitmap);

// A copy of a palette; nullptr for nullptr.
HPALETTE CopyPalette(HPALETTE Palette);

// Source at Width x Height in Dest (24 bits per pixel), for a display of another DPI. Each pixel
// becomes the average of the source area it covers: by a whole factor that is one source pixel,
// copied exactly; by any other factor the picture is smoothed. Pixels of KeyColor (an RGB value,
// when given) are transparency rather than colour: they tint no neighbour, and a pixel is the
// key colour when most of its area is, so that a mask made from the result fits the picture.
void ResampleBitmap(const TBitmap& Source, TBitmap& Dest, int Width, int Height,
                    std::optional<TColor> KeyColor);

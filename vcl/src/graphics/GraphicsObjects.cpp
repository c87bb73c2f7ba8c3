/*
 * Implements colour conversion and the font, pen and brush objects that wrap GDI handles.
 * Attributes are the source of truth: a setter stores the value and drops the handle, and the next
 * request for a handle builds a new one from the fields. Replaced handles wait in a retired list
 * until OnChange has run, and a lock count merges several changes into one notification. Adopting
 * a foreign handle works the other way, reading its attributes back into the fields. Each class
 * also publishes a property table built once on first use.
 */
#include "GraphicsSupport.h"

#include <algorithm>
#include <cstring>

// ---- colours ----

TColor ColorToRGB(TColor Color) {
    // Negative values mark system colours, with the index in the low byte; they are looked up at
    // each call, so the result follows the current system scheme.
    if (Color < 0) return static_cast<TColor>(GetSysColor(Color & 0xFF));
    return Color;
}

// One table serves both directions of the name conversion and the Color properties below. Lookups
// scan from the top, so if two entries shared a value, the earlier name would be returned.
const TIdentMap& ColorIdents() {
    static const TIdentMap Map = {
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clScrollBar, "clScrollBar"},
        {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"},
        {clInactiveCaption, "clInactiveCaption"},
        {clMenu, "clMenu"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clMenuText, "clMenuText"},
        {clWindowText, "clWindowText"},
        {clCaptionText, "clCaptionText"},
        {clActiveBorder, "clActiveBorder"},
        {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clBtnShadow, "clBtnShadow"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clBtnHighlight, "clBtnHighlight"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clInfoText, "clInfoText"},
        {clInfoBk, "clInfoBk"},
        {clHotLight, "clHotLight"},
        {clGradientActiveCaption, "clGradientActiveCaption"},
        {clGradientInactiveCaption, "clGradientInactiveCaption"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
    };
    return Map;
}

// Ident is left untouched when the colour has no name.
bool ColorToIdent(TColor Color, std::string& Ident) {
    for (const TIdentMapEntry& E : ColorIdents())
        if (E.Value == Color) {
            Ident = E.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const std::string& Ident, TColor& Color) {
    for (const TIdentMapEntry& E : ColorIdents())
        if (SameText(E.Name, Ident)) {
            Color = static_cast<TColor>(E.Value);
            return true;
        }
    return false;
}

std::string ColorToString(TColor Color) {
    std::string Ident;
    if (ColorToIdent(Color, Ident)) return Ident;
    // Eight digits keep the high byte visible: 0x00123456 becomes "$00123456".
    return Format("$%.8x", {static_cast<std::uint32_t>(Color)});
}

TColor StringToColor(const std::string& S) {
    TColor Color;
    // IdentToColor sets Color only on success, so the uninitialised variable is read only then;
    // other text is parsed as a number.
    if (IdentToColor(Trim(S), Color)) return Color;
    return StrToInt(S);
}

// Measured once, on the first call, and kept for the life of the process, so later resolution
// changes are not seen here.
int ScreenLogPixels() {
    // Without a display (no screen DC) fonts still need a resolution: the usual 96.
    static const int Value = [] {
        const TScreenDC Screen(TDCFailure::Empty);
        const int Pixels = Screen ? GetDeviceCaps(Screen.DC(), LOGPIXELSY) : 0;
        return Pixels > 0 ? Pixels : 96;
    }();
    return Value;
}

// ---- TGraphicsObject ----

TGraphicsObject::~TGraphicsObject() {
    // Destruction deletes the current handle and those still retired, for example under a lock,
    // without raising OnChange.
    if (FHandle) DeleteObject(FHandle);
    for (HGDIOBJ H : FRetired)
        DeleteObject(H);
}

// Locks nest, and each needs its own Unlock. Changes made meanwhile still take effect at once;
// only the notification and the deletion of retired handles wait.
void TGraphicsObject::Lock() {
    ++FLockCount;
}

void TGraphicsObject::Unlock() {
    if (FLockCount == 0) return;
    // Only the outermost Unlock notifies, and only if something changed while locked.
    if (--FLockCount == 0 && FChangePending) Notify();
}

// For changes that the GDI object itself encodes: clearing the handle makes GetGdiHandle create a
// new one from the fields.
void TGraphicsObject::Changed() {
    Replace(nullptr);
}

// Ownership passes to this object, which will eventually delete the handle.
void TGraphicsObject::AdoptGdiHandle(HGDIOBJ Handle) {
    Replace(Handle);
}

// For attributes that are not part of the GDI object: the handle stays valid and only the
// notification is raised.
void TGraphicsObject::AttributeChanged() {
    Replace(FHandle);
}

void TGraphicsObject::Replace(HGDIOBJ Handle) {
    // The old handle may still be selected into a DC, so it is retired instead of deleted here.
    // The comparison keeps a handle that is being set again from being retired while still
    // current.
    if (FHandle && FHandle != Handle) FRetired.push_back(FHandle);
    FHandle = Handle;
    if (FLockCount > 0)
        FChangePending = true;
    else
        Notify();
}

void TGraphicsObject::Notify() {
    // Cleared before the callback, so a change that the callback makes under a lock stays pending.
    FChangePending = false;
    // Runs after OnChange, even if it throws, giving listeners the chance to deselect the old
    // handle first. The exchange empties the list before deletion, so no handle is deleted twice.
    TScopeExit DeleteRetired([this] {
        for (HGDIOBJ H : std::exchange(FRetired, {}))
            DeleteObject(H);
    });
    if (OnChange) OnChange(this);
}

HGDIOBJ TGraphicsObject::GetGdiHandle() {
    // Creation is deferred to first use, so a series of setter calls costs one GDI object at most.
    if (!FHandle) FHandle = CreateGdiHandle();
    return FHandle;
}

// ---- TFont ----

const TIdentMap& CharsetIdents() {
    static const TIdentMap Map = {
        {ANSI_CHARSET, "ANSI_CHARSET"},
        {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
        {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
        {MAC_CHARSET, "MAC_CHARSET"},
        {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
        {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
        {JOHAB_CHARSET, "JOHAB_CHARSET"},
        {GB2312_CHARSET, "GB2312_CHARSET"},
        {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
        {GREEK_CHARSET, "GREEK_CHARSET"},
        {TURKISH_CHARSET, "TURKISH_CHARSET"},
        {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
        {HEBREW_CHARSET, "HEBREW_CHARSET"},
        {ARABIC_CHARSET, "ARABIC_CHARSET"},
        {BALTIC_CHARSET, "BALTIC_CHARSET"},
        {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
        {THAI_CHARSET, "THAI_CHARSET"},
        {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
        {OEM_CHARSET, "OEM_CHARSET"},
    };
    return Map;
}

// 8 points, 11 pixels at 96 DPI: the default font grows with the display's DPI.
TFont::TFont() : FHeight(-MulDiv(8, ScreenLogPixels(), 72)), FPixelsPerInch(ScreenLogPixels()) {}

HFONT TFont::Handle() {
    return static_cast<HFONT>(GetGdiHandle());
}

HGDIOBJ TFont::CreateGdiHandle() {
    LOGFONTA LF = {};
    // The sign matters to GDI: negative is character height, positive is cell height, zero is a
    // default height.
    LF.lfHeight = FHeight;
    LF.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    LF.lfItalic = FStyle.Contains(fsItalic);
    LF.lfUnderline = FStyle.Contains(fsUnderline);
    LF.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    LF.lfCharSet = FCharset;
    LF.lfOutPrecision = OUT_DEFAULT_PRECIS;
    LF.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    LF.lfQuality = DEFAULT_QUALITY;
    LF.lfPitchAndFamily = FPitch == fpFixed      ? FIXED_PITCH
                          : FPitch == fpVariable ? VARIABLE_PITCH
                                                 : DEFAULT_PITCH;
    // The structure starts zeroed and one byte is held back, so a name longer than 31 characters
    // is cut but still terminated.
    std::strncpy(LF.lfFaceName, FName.c_str(), LF_FACESIZE - 1);
    HFONT Font = CreateFontIndirectA(&LF);
    if (!Font) OutOfResources();
    return Font;
}

void TFont::SetHandle(HFONT Value) {
    // Null discards the handle but keeps the attributes, so the next request rebuilds an
    // equivalent font.
    if (!Value) {
        Changed();
        return;
    }
    LOGFONTA LF;
    // GetObject returns the number of bytes stored, which exposes a wrong kind of handle. The
    // check comes before any field is written, so a failure leaves the font unchanged.
    if (GetObjectA(Value, sizeof(LF), &LF) != sizeof(LF))
        throw EInvalidGraphicOperation("Not a font handle");
    FHeight = LF.lfHeight;
    FName = LF.lfFaceName;
    FStyle = {};
    // Weights are reduced to bold or not: 600 reads as not bold. The adopted handle keeps its real
    // weight until a later change rebuilds it.
    if (LF.lfWeight >= FW_BOLD) FStyle << fsBold;
    if (LF.lfItalic) FStyle << fsItalic;
    if (LF.lfUnderline) FStyle << fsUnderline;
    if (LF.lfStrikeOut) FStyle << fsStrikeOut;
    FCharset = LF.lfCharSet;
    // The low two bits hold the pitch; the bits above them hold the font family.
    switch (LF.lfPitchAndFamily & 3) {
    case FIXED_PITCH:
        FPitch = fpFixed;
        break;
    case VARIABLE_PITCH:
        FPitch = fpVariable;
        break;
    default:
        FPitch = fpDefault;
        break;
    }
    // Adopted last because this can raise OnChange, and listeners should find the new fields in
    // place. FColor is untouched, as a LOGFONT has no colour.
    AdoptGdiHandle(Value);
}

void TFont::SetName(const TFontName& Value) {
    if (Value == FName) return;
    FName = Value;
    Changed();
}

void TFont::SetHeight(int Value) {
    if (Value == FHeight) return;
    FHeight = Value;
    Changed();
}

int TFont::Size() const {
    // One point is 1/72 inch, and a negative height gives a positive size: -11 at 96 pixels per
    // inch is 8.25, rounded to 8. SetSize(8) computes 10.67 and stores -11 again.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int Value) {
    SetHeight(-MulDiv(Value, FPixelsPerInch, 72));
}

void TFont::SetPixelsPerInch(int Value) {
    if (Value <= 0) throw EInvalidGraphicOperation("Invalid pixels per inch");
    // Changes only the conversion between points and pixels. The height and handle stay, so Size
    // reports a new value: height -11 goes from 8 points at 96 to 4 at 192.
    FPixelsPerInch = Value;
}

void TFont::SetStyle(TFontStyles Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    // Text colour is not part of an HFONT, so the handle can stay.
    AttributeChanged();
}

void TFont::SetPitch(TFontPitch Value) {
    if (Value == FPitch) return;
    FPitch = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (Value == FCharset) return;
    FCharset = Value;
    Changed();
}

// Copies attributes, never the handle, so each font owns its own. The target keeps its resolution:
// a source of height -15 at 120 pixels per inch is 9 points and becomes -12 at 96.
void TFont::Assign(TPersistent* Source) {
    auto* F = dynamic_cast<TFont*>(Source);
    if (!F) {
        TGraphicsObject::Assign(Source);
        return;
    }
    if (F == this) return;
    // The setters below then raise at most one OnChange, and the scope guard unlocks even if one
    // of them throws.
    Lock();
    TScopeExit Done([this] { Unlock(); });
    SetName(F->FName);
    // Fonts made for different resolutions keep their size in points.
    if (F->FPixelsPerInch != FPixelsPerInch)
        SetSize(F->Size());
    else
        SetHeight(F->FHeight);
    SetStyle(F->FStyle);
    SetColor(F->FColor);
    SetPitch(F->FPitch);
    SetCharset(F->FCharset);
}

const TPropertyTable& TFont::ClassProperties() {
    static const TEnumNames PitchNames = {"fpDefault", "fpVariable", "fpFixed"};
    static const TEnumNames StyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TPersistent::ClassProperties());
        T.Integer<TFont>("Charset", &TFont::Charset, &TFont::SetCharset, DEFAULT_CHARSET,
                         &CharsetIdents());
        T.Integer<TFont>("Color", &TFont::Color, &TFont::SetColor, clWindowText, &ColorIdents());
        T.Integer<TFont>("Height", &TFont::Height, &TFont::SetHeight);
        T.String<TFont>("Name", &TFont::Name, &TFont::SetName);
        T.Enum<TFont, TFontPitch>("Pitch", &TFont::Pitch, &TFont::SetPitch, PitchNames, fpDefault);
        // Size is computed from Height and the resolution, so it holds no value of its own.
        T.Integer<TFont>("Size", &TFont::Size, &TFont::SetSize).NeverStored();
        T.Set<TFont, TFontStyle>("Style", &TFont::Style, &TFont::SetStyle, StyleNames,
                                 TFontStyles{});
        return T;
    }();
    return Table;
}

// ---- TPen ----

int PenModeToROP2(TPenMode Mode) {
    // Indexed directly by the enum value, so the order must follow TPenMode, as must ModeNames
    // below: pmCopy, at index 4, selects R2_COPYPEN.
    static const int Codes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return Codes[Mode];
}

HPEN TPen::Handle() {
    return static_cast<HPEN>(GetGdiHandle());
}

HGDIOBJ TPen::CreateGdiHandle() {
    static const int Styles[] = {PS_SOLID,      PS_DASH, PS_DOT,        PS_DASHDOT,
                                 PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // System colours are resolved here, so an existing pen keeps its colour until a change makes a
    // new one.
    HPEN Pen = CreatePen(Styles[FStyle], FWidth, ColorToRGB(FColor));
    if (!Pen) OutOfResources();
    return Pen;
}

void TPen::SetHandle(HPEN Value) {
    if (!Value) {
        Changed();
        return;
    }
    LOGPEN LP;
    if (GetObjectA(Value, sizeof(LP), &LP) != sizeof(LP))
        throw EInvalidGraphicOperation("Not a pen handle");
    // The mask strips the end-cap, join and type bits; a style without a case here is read as
    // solid.
    switch (LP.lopnStyle & PS_STYLE_MASK) {
    case PS_DASH:
        FStyle = psDash;
        break;
    case PS_DOT:
        FStyle = psDot;
        break;
    case PS_DASHDOT:
        FStyle = psDashDot;
        break;
    case PS_DASHDOTDOT:
        FStyle = psDashDotDot;
        break;
    case PS_NULL:
        FStyle = psClear;
        break;
    case PS_INSIDEFRAME:
        FStyle = psInsideFrame;
        break;
    default:
        FStyle = psSolid;
        break;
    }
    // The width is stored as a point, of which only x counts.
    FWidth = LP.lopnWidth.x;
    FColor = static_cast<TColor>(LP.lopnColor);
    AdoptGdiHandle(Value);
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TPen::SetWidth(int Value) {
    // Negative widths are silently ignored. Zero is accepted, and GDI draws it one pixel wide.
    if (Value < 0 || Value == FWidth) return;
    FWidth = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value) {
    if (Value == FMode) return;
    FMode = Value;
    // The mixing mode belongs to the DC, not to the HPEN, so the handle is kept.
    AttributeChanged();
}

void TPen::Assign(TPersistent* Source) {
    auto* P = dynamic_cast<TPen*>(Source);
    if (!P) {
        TGraphicsObject::Assign(Source);
        return;
    }
    if (P == this) return;
    // Groups the four setters into a single notification at most.
    Lock();
    TScopeExit Done([this] { Unlock(); });
    SetColor(P->FColor);
    SetStyle(P->FStyle);
    SetWidth(P->FWidth);
    SetMode(P->FMode);
}

const TPropertyTable& TPen::ClassProperties() {
    static const TEnumNames StyleNames = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                          "psDashDotDot", "psClear", "psInsideFrame"};
    static const TEnumNames ModeNames = {
        "pmBlack",       "pmWhite",      "pmNop",         "pmNot",        "pmCopy",  "pmNotCopy",
        "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
        "pmMask",        "pmNotMask",    "pmXor",         "pmNotXor"};
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TPersistent::ClassProperties());
        T.Integer<TPen>("Color", &TPen::Color, &TPen::SetColor, clBlack, &ColorIdents());
        T.Enum<TPen, TPenMode>("Mode", &TPen::Mode, &TPen::SetMode, ModeNames, pmCopy);
        T.Enum<TPen, TPenStyle>("Style", &TPen::Style, &TPen::SetStyle, StyleNames, psSolid);
        T.Integer<TPen>("Width", &TPen::Width, &TPen::SetWidth, 1);
        return T;
    }();
    return Table;
}

// ---- TBrush ----

TBrush::TBrush() = default;
// Defined here, where TBitmap is a complete type, because destroying the owned bitmap requires it.
TBrush::~TBrush() = default;

HBRUSH TBrush::Handle() {
    return static_cast<HBRUSH>(GetGdiHandle());
}

HGDIOBJ TBrush::CreateGdiHandle() {
    HBRUSH Brush;
    // A non-empty bitmap takes precedence over style and colour; an empty one falls through to
    // them.
    if (FBitmap && !FBitmap->Empty()) {
        Brush = CreatePatternBrush(FBitmap->Handle());
    } else {
        LOGBRUSH LB = {};
        LB.lbColor = ColorToRGB(FColor);
        if (FStyle == bsSolid)
            LB.lbStyle = BS_SOLID;
        else if (FStyle == bsClear)
            LB.lbStyle = BS_HOLLOW;
        else {
            LB.lbStyle = BS_HATCHED;
            // The hatch styles run in the same order as the HS_ constants, so the offset maps
            // directly: bsCross is bsHorizontal + 4, which gives HS_CROSS.
            LB.lbHatch = HS_HORIZONTAL + (FStyle - bsHorizontal);
        }
        Brush = CreateBrushIndirect(&LB);
    }
    if (!Brush) OutOfResources();
    return Brush;
}

void TBrush::SetHandle(HBRUSH Value) {
    if (!Value) {
        Changed();
        return;
    }
    LOGBRUSH LB;
    if (GetObjectA(Value, sizeof(LB), &LB) != sizeof(LB))
        throw EInvalidGraphicOperation("Not a brush handle");
    // An old bitmap left in place would win over the new attributes the next time a handle is
    // created.
    FBitmap.reset();
    switch (LB.lbStyle) {
    case BS_HOLLOW:
        FStyle = bsClear;
        break;
    case BS_HATCHED:
        // The clamp keeps the result inside the enum: a hatch above 5 becomes bsDiagCross.
        FStyle = static_cast<TBrushStyle>(bsHorizontal + std::min<ULONG_PTR>(LB.lbHatch, 5));
        FColor = static_cast<TColor>(LB.lbColor);
        break;
    default:
        FStyle = bsSolid;
        FColor = static_cast<TColor>(LB.lbColor);
        break;
    }
    AdoptGdiHandle(Value);
}

void TBrush::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    // Giving a clear brush a different colour makes it solid; setting the colour it already has
    // returns earlier and leaves it clear.
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
    if (Value == FBitmap.get() || (!Value && !FBitmap)) return;
    if (Value) {
        // The brush owns a private copy, so the caller keeps Value. The copy is finished before
        // FBitmap is replaced, so an exception in Assign leaves the old bitmap in place.
        auto Copy = std::make_unique<TBitmap>();
        Copy->Assign(Value);
        FBitmap = std::move(Copy);
    } else {
        FBitmap.reset();
    }
    Changed();
}

void TBrush::Assign(TPersistent* Source) {
    auto* B = dynamic_cast<TBrush*>(Source);
    if (!B) {
        TGraphicsObject::Assign(Source);
        return;
    }
    if (B == this) return;
    Lock();
    TScopeExit Done([this] { Unlock(); });
    // Colour must come before style: SetColor can turn a clear brush solid, and SetStyle then
    // restores the source's bsClear.
    SetColor(B->FColor);
    SetStyle(B->FStyle);
    SetBitmap(B->FBitmap.get());
}

const TPropertyTable& TBrush::ClassProperties() {
    static const TEnumNames StyleNames = {"bsSolid",    "bsClear",     "bsHorizontal",
                                          "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                          "bsCross",    "bsDiagCross"};
    // Only colour and style are published; the bitmap is set through code or Assign.
    static const TPropertyTable Table = [] {
        TPropertyTable T(&TPersistent::ClassProperties());
        T.Integer<TBrush>("Color", &TBrush::Color, &TBrush::SetColor, clWhite, &ColorIdents());
        T.Enum<TBrush, TBrushStyle>("Style", &TBrush::Style, &TBrush::SetStyle, StyleNames,
                                    bsSolid);
        return T;
    }();
    return Table;
}

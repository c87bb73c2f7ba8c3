#pragma once
// Drawing primitives that more than one package paints with: 3-D edges and etched lines,
// gradient bands, small-caption text shortened with an ellipsis, the dotted outline that shows
// a blank control in the designer and the 8 x 8 check patterns.
#include "vcl/GdiGuards.h"
#include "vcl/Graphics.h"

#include <functional>
#include <optional>
#include <string>

// The system's own solid brush of a system colour (clBtnFace, ...): borrowed, never deleted.
HBRUSH SysColorBrush(TColor SystemColor);

// ---- system settings painters follow ----

// Whether a keyboard focus cue belongs on Wnd now: always when the system shows keyboard cues,
// else once the keyboard has been used in Wnd's window (its UI state no longer hides focus).
bool KeyboardCuesShown(HWND Wnd);
// The user chose a high-contrast scheme: paint in the system colours, with solid cues.
bool HighContrastOn();
// Makes HighContrastOn answer On whatever the system says (nullopt: the system again), for
// the checks of systems that cannot switch high contrast on (Wine refuses SPI_SETHIGHCONTRAST).
void OverrideHighContrast(std::optional<bool> On);

// The platform's 3-D edge (BDR_* / EDGE_* with BF_* flags) around R.
void Draw3DEdge(HDC DC, const TRect& R, UINT Edge, UINT Flags);

// An etched line: a Dark line at At and a Light one at At + 1, across From to To (end
// excluded). Vertical lines run down at x = At, horizontal ones across at y = At.
void DrawEtchedLine(HDC DC, int At, int From, int To, bool Vertical, TColor Dark = clBtnShadow,
                    TColor Light = clBtnHighlight);

// One-pixel lines on the Sides (BF_TOP, BF_LEFT, BF_BOTTOM, BF_RIGHT) of R: Dark at the top and
// left, Light at the bottom and right, which looks etched into the surface. Returns R without
// the lines drawn.
TRect DrawEtchedBorder(HDC DC, const TRect& R, UINT Sides, TColor Dark = clBtnShadow,
                       TColor Light = clBtnHighlight);

// ---- gradient bands ----

// The way the colour runs: gdHorizontal from the left to the right edge (in vertical bands),
// gdVertical from the top to the bottom edge (in horizontal bands).
enum TGradientDirection { gdHorizontal, gdVertical };

// Band Index of NumColors (NumColors >= 1) that R is cut into. Edges are spread with MulDiv, so
// bands differ in width by at most one pixel and together cover R.
TRect GradientBandRect(const TRect& R, int Index, int NumColors, TGradientDirection Direction);
// Band Index's colour: each channel Begin + MulDiv(Index, End - Begin, NumColors - 1), so that
// the first band has Begin and the last End; one band has Begin.
COLORREF GradientBandColor(COLORREF Begin, COLORREF End, int Index, int NumColors);
// Fills R with NumColors solid bands from Begin to End; fewer than one band paints nothing.
void FillGradient(HDC DC, const TRect& R, COLORREF Begin, COLORREF End, int NumColors,
                  TGradientDirection Direction);

// ---- small-caption text ----

// Text as it fits into MaxWidth by TextWidth: unchanged when it fits, else with "..." appended
// and characters before it removed until it fits or one character is left.
std::string FitWithEllipsis(const std::string& Text, int MaxWidth,
                            const std::function<int(const std::string&)>& TextWidth);
// The font of small captions when the platform's caption painter is not at hand.
TFontHandle CreateSmallCaptionFont();
// Text on one line in the small-caption font, vertically centred and left-aligned in R, in Fore
// on Back, shortened with an ellipsis to R's width.
void DrawSmallCaptionText(HDC DC, const TRect& R, const std::string& Text, COLORREF Fore,
                          COLORREF Back);

// ---- outlines and patterns ----

// The dotted outline of R in Color with no fill; the canvas's pen and brush styles are kept.
void DrawDottedOutline(TCanvas* Canvas, const TRect& R, TColor Color = clBtnShadow);

// An 8 x 8 checkerboard brush: Even where x + y is even, Odd elsewhere.
TBrushHandle CreateCheckPatternBrush(TColor Even, TColor Odd);
// The same checkerboard from a monochrome bitmap: drawing maps x + y even to the DC's text
// colour and odd to its background colour (black and white by default), for XOR outlines.
TBrushHandle CreateMonoCheckPatternBrush();

#pragma once
// Unit-wide state of the toolbar buttons that their files share.
#include "KelCmn.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"

#include <windows.h>

#include <memory>

// The one hover timer of all buttons, made by the first and freed with the last.
extern std::unique_ptr<TTimer> HoverTimer;
// What every button registers with the hook registry: hover ends on deactivation and on a
// mouse move anywhere off the hovered button.
void ButtonHoverHook(THookProcCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);

// The checkerboard of face and highlight an exclusively-down button shows, made on first need
// and shared by every button.
HBRUSH DownPattern();
void FreeDownPattern();
// Frees the pattern when the system colours it was made of changed.
void FreeStaleDownPattern();

// The canvas of the off-screen bitmap buffered paints draw into, at least Width x Height;
// kept between paints and freed with the last button.
TCanvas* PaintBuffer(int Width, int Height);
void FreePaintBuffer();

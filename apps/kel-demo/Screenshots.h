#pragma once
// The demo's scripted run: it shows the form, opens its popup menu and its dialog, shows the
// docking window, and saves a picture of each into a folder.
#include "DemoForm.h"

#include "vcl/Graphics.h"

#include <string>
#include <vector>

// Returns the paths of the PNG files written; raises on failure.
std::vector<std::string> TakeScreenshots(TDemoForm& Form, const std::string& Folder);

// Lets the demo's windows work for about Ms milliseconds.
void PumpFor(DWORD Ms);
// What the screen shows in R: window frames, menus and message boxes as a person sees them.
void CaptureScreen(const RECT& R, TBitmap& Bitmap);
// What the screen shows over the windows together: the rectangle that holds them all.
void CaptureWindows(const std::vector<HWND>& Windows, TBitmap& Bitmap);

#pragma once
// The screenshot steps of bars under the mouse, driven by real mouse input: a bar dragged from
// the top dock to the left dock, a bar floated off every dock, a floating bar sized, and a
// picture of the docking window after each step.
#include "DockingForm.h"

#include "vcl/Graphics.h"

#include <functional>
#include <string>

using TSaveScreenshot = std::function<void(const TBitmap& Picture, const std::string& Name)>;

// Raises when a step does not end where it should.
void TakeBarScreenshots(TDockingForm& Form, const TSaveScreenshot& Save);

#pragma once
// The demo's scripted run: it shows the form, opens its popup menu and its dialog, shows the
// docking window, and saves a picture of each into a folder.
#include "DemoForm.h"

#include <string>
#include <vector>

// Returns the paths of the PNG files written; raises on failure.
std::vector<std::string> TakeScreenshots(TDemoForm& Form, const std::string& Folder);

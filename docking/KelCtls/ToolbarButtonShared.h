#pragma once
// Unit-wide state of the toolbar buttons that their files share.
#include <windows.h>

// The checkerboard of face and highlight an exclusively-down button shows, made on first need
// and shared by every button.
HBRUSH DownPattern();
void FreeDownPattern();
// Frees the pattern when the system colours it was made of changed.
void FreeStaleDownPattern();

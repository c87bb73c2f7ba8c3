#pragma once
// The caption's accessible title bar: the message its parts' default actions are posted with.
#include <windows.h>

// Posted to the form's window with the part (WParam) whose default action runs.
UINT CaptionAccessibleActionMessage();

/*
 * Gathers fixed texts and two with string slots as inline constants, so that the sources including
 * the header share one copy.
 */
#pragma once
// Message texts of the controls, forms and the application, replaceable by a translation.

inline constexpr const char* SControlParentSetToSelf = "A control cannot have itself as its parent";
inline constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
inline constexpr const char* SCannotShowModal = "Cannot make a visible window modal";
inline constexpr const char* SVisibleChanged = "Cannot change Visible in OnShow or OnHide";
inline constexpr const char* SNoMDIForm = "Cannot create form. No MDI forms are currently active";
inline constexpr const char* SMDIChildNotVisible = "Cannot hide an MDI Child Form";
inline constexpr const char* SCreateWindowError = "Error creating window: %s";
// The window class comes first and the reason second; both are strings, so a translation that
// needs them the other way round cannot simply move the slots.
inline constexpr const char* SRegisterClassError = "Error registering window class %s: %s";
inline constexpr const char* SObjectInstanceError = "Cannot allocate a window procedure";
inline constexpr const char* SUnknownException = "Unknown exception";
inline constexpr const char* SCannotDragForm = "Cannot drag a form";

/*
 * Supplies the message texts for failures with timers, window creation, menus and image lists, and
 * the titles and button labels of message dialogs. Each one is an inline constexpr pointer to a
 * literal, so units that include the header share one object and no source file has to define it.
 */
#pragma once
// Message texts of the menus, image lists, timers and dialogs, replaceable by a translation.

inline constexpr const char* SNoTimers = "Not enough timers available";
inline constexpr const char* SWindowClass = "Error creating window class";
inline constexpr const char* SWindowCreate = "Error creating window";
inline constexpr const char* SMenuIndexError = "Menu index out of range";
inline constexpr const char* SMenuReinserted = "Menu inserted twice";
inline constexpr const char* SMenuNotFound = "Sub-menu is not in menu";
inline constexpr const char* SImageIndexError = "Invalid ImageList Index";
inline constexpr const char* SImageListCreate = "Error creating image list";
inline constexpr const char* SInvalidImageListData = "Invalid image list data";
inline constexpr const char* SImageListSize = "The image list has images of this size already";
inline constexpr const char* SMsgDlgWarning = "Warning";
inline constexpr const char* SMsgDlgError = "Error";
inline constexpr const char* SMsgDlgInformation = "Information";
inline constexpr const char* SMsgDlgConfirm = "Confirm";
// In a button label Windows takes the ampersand as marking the next letter as the access key: "N&o
// to All" uses O, which leaves N to "&No".
inline constexpr const char* SMsgDlgYes = "&Yes";
inline constexpr const char* SMsgDlgNo = "&No";
inline constexpr const char* SMsgDlgOK = "OK";
inline constexpr const char* SMsgDlgCancel = "Cancel";
inline constexpr const char* SMsgDlgAbort = "&Abort";
inline constexpr const char* SMsgDlgRetry = "&Retry";
inline constexpr const char* SMsgDlgIgnore = "&Ignore";
inline constexpr const char* SMsgDlgAll = "&All";
inline constexpr const char* SMsgDlgNoToAll = "N&o to All";
inline constexpr const char* SMsgDlgYesToAll = "Yes to &All";
inline constexpr const char* SMsgDlgHelp = "&Help";

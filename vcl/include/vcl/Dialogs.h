#pragma once
// Message dialogs over the system message box.
#include "vcl/ModalResults.h"
#include "vcl/Types.h"

#include <functional>
#include <string>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Shows Msg with the icon and title of DlgType and the given buttons, owned by the active form
// (else the thread's active window), and returns the modal result of the button chosen. Sets
// the system message box can show use it (Escape and its close box answer as it decides); any
// other set gets a dialog of the same look with exactly those buttons, where Escape and the
// close box give mrCancel. HelpCtx goes with the Help button's WM_HELP to the owner.
int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// The same with the dialog's top-left corner at the screen point (X, Y); -1, -1 centres it.
int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                  int X, int Y);
// Msg without an icon, with an OK button, titled with the application's name.
void ShowMessage(const std::string& Msg);

// The seam through which tests (or an application) answer dialogs without showing them: while
// a handler is set, MessageDlg, MessageDlgPos and ShowMessage (as mtCustom with mbOK) call it
// and return its result instead. Pass an empty function to show real dialogs again; the
// previous handler is returned so that it can be put back.
using TMessageDlgHandler =
    std::function<int(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)>;
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler Handler);

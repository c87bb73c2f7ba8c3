/*
 * Shows modal message dialogs and returns the id of the button that closed them. A call goes first
 * to a replaceable handler; without one, the set of buttons decides between the system message box
 * and a dialog built here from a template in memory. Both take caption and icon from the message
 * type and get the same owner. The system box is moved by a thread hook that finds its target
 * through a thread-local pointer, while the built dialog keeps its state in DWLP_USER and lays
 * itself out on WM_INITDIALOG.
 */
#include "vcl/Dialogs.h"

#include "ControlsPrivate.h"

#include "vcl/Dpi.h"
#include "vcl/Forms.h"
#include "vcl/GdiGuards.h"
#include "vcl/SysUtils.h"
#include "vcl/TextChars.h"
#include "vcl/WidgetConsts.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A function-local static is built on first use, so a handler can be set even during another
// file's static initialisation.
TMessageDlgHandler& Handler() {
    static TMessageDlgHandler Current;
    return Current;
}

// The program's file name without its path and last extension: "C:\Tools\my.app.exe" gives
// "my.app". If the system call fails, Length is 0 and so the result is empty.
std::string ProgramTitle() {
    char Path[MAX_PATH] = {};
    DWORD Length = GetModuleFileNameA(nullptr, Path, MAX_PATH);
    std::string Name(Path, Length);
    std::size_t Slash = Name.find_last_of("\\/");
    if (Slash != std::string::npos) Name.erase(0, Slash + 1);
    std::size_t Dot = Name.rfind('.');
    if (Dot != std::string::npos) Name.erase(Dot);
    return Name;
}

// mtCustom has no caption of its own: it takes the application's title, or the program's name if
// there is no application or its title is empty.
std::string DialogTitle(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return SMsgDlgWarning;
    case mtError:
        return SMsgDlgError;
    case mtInformation:
        return SMsgDlgInformation;
    case mtConfirmation:
        return SMsgDlgConfirm;
    case mtCustom:
        break;
    }
    if (Application && !Application->Title().empty()) return Application->Title();
    return ProgramTitle();
}

UINT IconStyle(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return MB_ICONWARNING;
    case mtError:
        return MB_ICONERROR;
    case mtInformation:
        return MB_ICONINFORMATION;
    case mtConfirmation:
        return MB_ICONQUESTION;
    case mtCustom:
        break;
    }
    return 0;
}

// Null tells LayoutDialog to hide the icon control and to give its room to the text.
LPCSTR IconResource(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning:
        return IDI_WARNING;
    case mtError:
        return IDI_ERROR;
    case mtInformation:
        return IDI_INFORMATION;
    case mtConfirmation:
        return IDI_QUESTION;
    case mtCustom:
        break;
    }
    return nullptr;
}

// The button sets the system message box has, without the Help button it adds to any of them.
bool MessageBoxButtons(TMsgDlgButtons Buttons, UINT& Style) {
    struct TEntry {
        TMsgDlgButtons Set;
        UINT Style;
    };
    static const TEntry Entries[] = {
        {{mbOK}, MB_OK},
        {{mbOK, mbCancel}, MB_OKCANCEL},
        {{mbAbort, mbRetry, mbIgnore}, MB_ABORTRETRYIGNORE},
        {{mbYes, mbNo, mbCancel}, MB_YESNOCANCEL},
        {{mbYes, mbNo}, MB_YESNO},
        {{mbRetry, mbCancel}, MB_RETRYCANCEL},
    };
    // The comparison needs an exact match, so Help is taken out first and comes back as MB_HELP.
    // {mbYes, mbNo, mbHelp} gives MB_YESNO | MB_HELP, while {mbHelp} alone compares as the empty
    // set and matches no entry.
    TMsgDlgButtons Plain = Buttons - TMsgDlgButtons{mbHelp};
    for (const TEntry& E : Entries)
        if (E.Set == Plain) {
            Style = E.Style | (Buttons.Contains(mbHelp) ? MB_HELP : 0);
            return true;
        }
    return false;
}

struct TButtonInfo {
    TMsgDlgBtn Button;
    const char* Caption;
    int Id;
};

// DialogProc tests for this id before it looks for a closing button, so Help does not end the
// dialog.
constexpr int HelpButtonId = 0x100;

// The order here is the order of OwnDialog's buttons from left to right, and the first one present
// is the default. The set {mbCancel, mbYesToAll, mbYes} shows mbYes, mbCancel, mbYesToAll, with
// mbYes as default.
const TButtonInfo ButtonInfos[] = {
    {mbYes, SMsgDlgYes, mrYes},
    {mbNo, SMsgDlgNo, mrNo},
    {mbOK, SMsgDlgOK, mrOk},
    {mbCancel, SMsgDlgCancel, mrCancel},
    {mbAbort, SMsgDlgAbort, mrAbort},
    {mbRetry, SMsgDlgRetry, mrRetry},
    {mbIgnore, SMsgDlgIgnore, mrIgnore},
    {mbAll, SMsgDlgAll, mrAll},
    {mbNoToAll, SMsgDlgNoToAll, mrNoToAll},
    {mbYesToAll, SMsgDlgYesToAll, mrYesToAll},
    {mbHelp, SMsgDlgHelp, HelpButtonId},
};

// Moves the system message box to a chosen place once it has placed itself.
struct TPlacement {
    int X, Y;
    HHOOK Hook;
};
// A hook procedure gets no pointer of the caller's, so the placement reaches it this way. It
// points to a local of SystemMessageBox, which must clear it before returning.
thread_local TPlacement* ActivePlacement = nullptr;

LRESULT CALLBACK PlacementHook(int Code, WPARAM WParam, LPARAM LParam) {
    TPlacement* P = ActivePlacement;
    if (!P) return 0;
    const auto* Call = reinterpret_cast<const CWPRETSTRUCT*>(LParam);
    // This kind of hook runs after the window procedure has handled the message, so the box's own
    // placing can no longer override the move.
    if (Code == HC_ACTION && Call->message == WM_INITDIALOG) {
        SetWindowPos(Call->hwnd, nullptr, P->X, P->Y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The hook goes at the first dialog, so that one opened later on this thread is not moved
        // too. Clearing the field keeps SystemMessageBox from removing it a second time.
        HHOOK Hook = std::exchange(P->Hook, nullptr);
        UnhookWindowsHookEx(Hook);
        return 0;
    }
    return CallNextHookEx(P->Hook, Code, WParam, LParam);
}

int SystemMessageBox(const std::string& Msg, TMsgDlgType Type, UINT Buttons, int HelpCtx,
                     HWND Owner, int X, int Y) {
    MSGBOXPARAMSA Params{};
    Params.cbSize = sizeof(Params);
    Params.hwndOwner = Owner;
    Params.hInstance = nullptr;
    Params.lpszText = Msg.c_str();
    // Needs a local of its own, because Params holds just a pointer to the text while the box is
    // open.
    std::string Title = DialogTitle(Type);
    Params.lpszCaption = Title.c_str();
    Params.dwStyle = Buttons | IconStyle(Type) | (Owner ? MB_APPLMODAL : MB_TASKMODAL);
    Params.dwContextHelpId = static_cast<DWORD_PTR>(HelpCtx);
    TPlacement Placement{X, Y, nullptr};
    // Only the pair -1, -1 leaves the placing to the system; X = -1 with Y = 100 is taken as a
    // real position. The hook covers this thread alone and therefore needs no module handle.
    if (X != -1 || Y != -1) {
        Placement.Hook =
            SetWindowsHookExA(WH_CALLWNDPROCRET, PlacementHook, nullptr, GetCurrentThreadId());
        ActivePlacement = &Placement;
    }
    int Result = MessageBoxIndirectA(&Params);
    if (Placement.Hook) UnhookWindowsHookEx(Placement.Hook);
    ActivePlacement = nullptr;
    return Result;
}

// ---- a dialog of the message box's look for any set of buttons ----

struct TDialogState {
    // Points to the caller's string, which outlives the modal dialog.
    const std::string* Msg;
    TMsgDlgType Type;
    std::vector<const TButtonInfo*> Buttons;
    int HelpCtx;
    int X, Y;
    HWND Owner;
};

constexpr int TextId = 0x200;
constexpr int IconId = 0x201;

// Measures the text, derives the client size from it and the window size from that. At 96 DPI with
// a 32-pixel icon, a text of 100 by 13 and three buttons, the text starts at 11 + 32 + 11 = 54 and
// the buttons take 3 * 75 + 2 * 6 = 237. The client width is the larger of 165 and 259, and the
// height is 54 + 23 + 11 = 88.
void LayoutDialog(HWND Dlg, const TDialogState& S) {
    // The lengths are given at 96 DPI, as the dialog's font is given in points.
    const int Dpi = WindowDpi(Dlg);
    const int Margin = ScaleToDpi(11, Dpi), ButtonGap = ScaleToDpi(6, Dpi);
    const int ButtonWidth = ScaleToDpi(75, Dpi), ButtonHeight = ScaleToDpi(23, Dpi);
    const int IconSize = SystemMetricForDpi(SM_CXICON, Dpi);
    HWND Text = GetDlgItem(Dlg, TextId);
    SetWindowTextA(Dlg, DialogTitle(S.Type).c_str());
    SetWindowTextA(Text, S.Msg->c_str());
    HWND Icon = GetDlgItem(Dlg, IconId);
    bool HasIcon = IconResource(S.Type) != nullptr;
    if (HasIcon)
        SendMessageA(Icon, STM_SETICON,
                     reinterpret_cast<WPARAM>(LoadIconA(nullptr, IconResource(S.Type))), 0);
    else
        ShowWindow(Icon, SW_HIDE);

    RECT Work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
    // The text wraps at half the work area's width, such as 960 of 1920 pixels. DT_CALCRECT then
    // stores the size really used; as left and top are 0, right and bottom serve as width and
    // height below.
    RECT TextRect{0, 0, (Work.right - Work.left) / 2, 0};
    {
        TClientDC DC(Text, TDCFailure::Empty);
        TSelection Font(DC.DC(), reinterpret_cast<HFONT>(SendMessageA(Dlg, WM_GETFONT, 0, 0)));
        // DT_NOPREFIX agrees with the text control's SS_NOPREFIX, so an ampersand is measured as
        // it will be drawn.
        DrawProgramText(DC.DC(), *S.Msg, TextRect,
                        DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    }

    int TextLeft = Margin + (HasIcon ? IconSize + Margin : 0);
    int TextHeight = std::max<int>(TextRect.bottom, HasIcon ? IconSize : 0);
    int Count = static_cast<int>(S.Buttons.size());
    int ButtonsWidth = Count * ButtonWidth + std::max(Count - 1, 0) * ButtonGap;
    int ClientWidth = std::max<int>(TextLeft + TextRect.right + Margin, ButtonsWidth + 2 * Margin);
    int ButtonTop = Margin + TextHeight + Margin;
    int ClientHeight = ButtonTop + (Count ? ButtonHeight + Margin : 0);

    if (HasIcon) MoveWindow(Icon, Margin, Margin, IconSize, IconSize, FALSE);
    // A text lower than the icon is centred beside it: 13 pixels next to 32 start at 11 + (32 -
    // 13) / 2 = 20.
    int TextTop = Margin + (TextHeight - TextRect.bottom) / 2;
    MoveWindow(Text, TextLeft, TextTop, TextRect.right, TextRect.bottom, FALSE);
    int Left = (ClientWidth - ButtonsWidth) / 2;
    for (const TButtonInfo* B : S.Buttons) {
        HWND Button = GetDlgItem(Dlg, B->Id);
        SetWindowTextA(Button, B->Caption);
        MoveWindow(Button, Left, ButtonTop, ButtonWidth, ButtonHeight, FALSE);
        Left += ButtonWidth + ButtonGap;
    }

    // The sizes so far are those of the client area; this adds the caption and border that the
    // dialog's styles bring.
    RECT Frame{0, 0, ClientWidth, ClientHeight};
    AdjustWindowRectEx(&Frame, GetWindowLongA(Dlg, GWL_STYLE), FALSE,
                       GetWindowLongA(Dlg, GWL_EXSTYLE));
    int Width = Frame.right - Frame.left, Height = Frame.bottom - Frame.top;
    int X = S.X, Y = S.Y;
    if (X == -1 && Y == -1) {
        RECT Around = Work;
        if (S.Owner && !IsIconic(S.Owner)) GetWindowRect(S.Owner, &Around);
        X = Around.left + (Around.right - Around.left - Width) / 2;
        Y = Around.top + (Around.bottom - Around.top - Height) / 2;
        // The inner max keeps the upper bound from falling below the lower one, as std::clamp
        // requires. A dialog 2000 wide in a work area from 0 to 1920 gets 0 for both bounds, so
        // its left edge stays visible.
        X = std::clamp<int>(X, Work.left, std::max<int>(Work.left, Work.right - Width));
        Y = std::clamp<int>(Y, Work.top, std::max<int>(Work.top, Work.bottom - Height));
    }
    SetWindowPos(Dlg, nullptr, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProc(HWND Dlg, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* S = reinterpret_cast<TDialogState*>(GetWindowLongPtrA(Dlg, DWLP_USER));
    switch (Msg) {
    case WM_INITDIALOG: {
        S = reinterpret_cast<TDialogState*>(LParam);
        // Kept for later messages, whose LParam no longer carries the state.
        SetWindowLongPtrA(Dlg, DWLP_USER, LParam);
        LayoutDialog(Dlg, *S);
        if (!S->Buttons.empty()) {
            HWND First = GetDlgItem(Dlg, S->Buttons.front()->Id);
            SendMessageA(Dlg, DM_SETDEFID, S->Buttons.front()->Id, 0);
            SetFocus(First);
        }
        return FALSE; // the focus is set
    }
    case WM_COMMAND: {
        int Id = LOWORD(WParam);
        if (Id == HelpButtonId) {
            HELPINFO Info{};
            Info.cbSize = sizeof(Info);
            Info.iContextType = HELPINFO_WINDOW;
            Info.hItemHandle = Dlg;
            Info.dwContextId = static_cast<DWORD_PTR>(S->HelpCtx);
            GetCursorPos(&Info.MousePos);
            if (S->Owner) SendMessageA(S->Owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
            return TRUE;
        }
        // Escape and the close box give IDCANCEL, which is mrCancel.
        auto Known = std::find_if(S->Buttons.begin(), S->Buttons.end(),
                                  [&](const TButtonInfo* B) { return B->Id == Id; });
        // IDCANCEL closes the dialog even when it has no Cancel button, so a caller can get
        // mrCancel for a set without mbCancel. Other ids that belong to no button are ignored.
        if (Known != S->Buttons.end() || Id == IDCANCEL) EndDialog(Dlg, Id);
        return TRUE;
    }
    }
    return FALSE;
}

// Appends to a dialog template; items start on DWORD boundaries.
class TTemplate {
public:
    template <class T> void Put(const T& Value) {
        const auto* P = reinterpret_cast<const std::uint8_t*>(&Value);
        Bytes.insert(Bytes.end(), P, P + sizeof(T));
    }
    void PutWord(WORD W) { Put(W); }
    void PutText(const wchar_t* Text) {
        // Writes before it tests, so the terminating zero is stored too and an empty text takes
        // one word.
        do
            PutWord(static_cast<WORD>(*Text));
        while (*Text++);
    }
    // In OwnDialog the header, title and font take 52 bytes and need no padding; the first item
    // adds 26, so the second moves from 78 to 80.
    void Align() {
        while (Bytes.size() % 4)
            Bytes.push_back(0);
    }
    void AddItem(DWORD Style, WORD Id, WORD Class) {
        Align();
        DLGITEMTEMPLATE Item{};
        Item.style = Style | WS_CHILD | WS_VISIBLE;
        Item.id = Id;
        // A placeholder size: LayoutDialog gives the controls their real bounds in pixels.
        Item.cx = Item.cy = 1;
        Put(Item);
        // 0xFFFF announces a predefined class by number where a class name could stand.
        PutWord(0xFFFF);
        PutWord(Class);
        PutText(L"");
        PutWord(0); // no creation data
    }
    // The pointer holds until the next Put, which may move the buffer.
    const DLGTEMPLATE* Data() {
        Align();
        return reinterpret_cast<const DLGTEMPLATE*>(Bytes.data());
    }

private:
    std::vector<std::uint8_t> Bytes;
};

int OwnDialog(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpCtx,
              HWND Owner, int X, int Y) {
    TDialogState State{&Msg, Type, {}, HelpCtx, X, Y, Owner};
    for (const TButtonInfo& B : ButtonInfos)
        if (Buttons.Contains(B.Button)) State.Buttons.push_back(&B);

    constexpr WORD ButtonClass = 0x0080, StaticClass = 0x0082;
    TTemplate T;
    DLGTEMPLATE Header{};
    Header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // Must equal the number of AddItem calls below: icon, text and one for each button.
    Header.cdit = static_cast<WORD>(2 + State.Buttons.size());
    T.Put(Header);
    T.PutWord(0); // no menu
    T.PutWord(0); // the standard dialog class
    T.PutText(L"");
    // The point size and then the face name, which the system reads here because of DS_SETFONT.
    T.PutWord(8);
    T.PutText(L"MS Shell Dlg");
    T.AddItem(SS_ICON, IconId, StaticClass);
    T.AddItem(SS_LEFT | SS_NOPREFIX, TextId, StaticClass);
    bool First = true;
    for (const TButtonInfo* B : State.Buttons) {
        T.AddItem(WS_TABSTOP | (First ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), static_cast<WORD>(B->Id),
                  ButtonClass);
        First = false;
    }
    // Without an owner the dialog is modal to the whole thread, as the system box is then.
    std::optional<TThreadWindowsDisabled> TaskModal;
    if (!Owner) TaskModal.emplace();
    INT_PTR Result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), T.Data(), Owner, DialogProc,
                                             reinterpret_cast<LPARAM>(&State));
    // -1 means that the dialog could not be shown, so it must not pass as a button.
    if (Result == -1) RaiseLastOSError();
    return static_cast<int>(Result);
}

} // namespace

// Returns the previous handler so that the caller can put it back; setting an empty one brings
// back the real dialogs.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler NewHandler) {
    return std::exchange(Handler(), std::move(NewHandler));
}

int MessageDlgPos(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                  int X, int Y) {
    // A handler replaces the dialog entirely and is told neither the help context nor the
    // position.
    if (Handler()) return Handler()(Msg, DlgType, Buttons);
    // Used when no visible active form is found below. It may be null, and then either kind of
    // dialog is modal to the whole thread.
    HWND Owner = GetActiveWindow();
    if (TCustomForm* Active = Screen ? Screen->ActiveCustomForm() : nullptr)
        if (Active->HandleAllocated() && IsWindowVisible(Active->Handle()))
            Owner = Active->Handle();
    UINT Style = 0;
    if (MessageBoxButtons(Buttons, Style))
        return SystemMessageBox(Msg, DlgType, Style, HelpCtx, Owner, X, Y);
    return OwnDialog(Msg, DlgType, Buttons, HelpCtx, Owner, X, Y);
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessage(const std::string& Msg) {
    MessageDlg(Msg, mtCustom, {mbOK}, 0);
}

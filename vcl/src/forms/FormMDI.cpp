// TCustomForm as an MDI frame, with its client window, and its children.
#include "ControlsPrivate.h"
#include "vcl/ControlConsts.h"
#include "vcl/Forms.h"

// The application's main form wins if it is an MDI frame; otherwise the first MDI frame in the
// Screen's order is taken. Null means that no such form exists yet.
TCustomForm* TCustomForm::FrameForm() {
    if (Application && Application->MainForm() && Application->MainForm()->FormStyle() == fsMDIForm)
        return Application->MainForm();
    if (Screen)
        for (int I = 0; I < Screen->CustomFormCount(); ++I)
            if (Screen->CustomForms(I)->FormStyle() == fsMDIForm) return Screen->CustomForms(I);
    return nullptr;
}

// A child's parent window is the frame's client window, not the frame itself, so the frame is
// found by comparing that parent with the FClientHandle of the Screen's forms. Needs an allocated
// handle.
TCustomForm* TCustomForm::MDIFrame() const {
    if (!FFormState.Contains(fsCreatedMDIChild) || !HandleAllocated()) return nullptr;
    HWND Client = GetParent(CurrentHandle());
    if (!Screen) return nullptr;
    for (int I = 0; I < Screen->CustomFormCount(); ++I)
        if (Screen->CustomForms(I)->FClientHandle == Client) return Screen->CustomForms(I);
    return nullptr;
}

void TCustomForm::CreateClientWindow() {
    CLIENTCREATESTRUCT Create{};
    // The client numbers its child windows upward from this id, so command ids of the frame's menu
    // must stay out of that range.
    Create.idFirstChild = 0xFF00;
    RECT R;
    ::GetClientRect(CurrentHandle(), &R);
    FClientHandle =
        CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                        WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | WS_CLIPCHILDREN |
                            WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES,
                        0, 0, R.right, R.bottom, CurrentHandle(), nullptr, VclInstance(), &Create);
    if (!FClientHandle) RaiseLastOSError();
    // The client's own procedure is saved before it is replaced, because ClientWndProc passes
    // messages on to it.
    FDefClientProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(FClientHandle, GWLP_WNDPROC));
    SetWindowLongPtrA(FClientHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientWindowProc));
}

LRESULT CALLBACK TCustomForm::ClientWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Form = dynamic_cast<TCustomForm*>(FindControl(GetParent(Wnd)));
    if (!Form || Form->FClientHandle != Wnd) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    // Copied before the dispatch, so that putting the procedure back below reads nothing from the
    // form once the message has been handled.
    WNDPROC Def = Form->FDefClientProc;
    TMessage Message{Msg, WParam, LParam, 0};
    GuardedCall(Form, [Form, &Message] { Form->ClientWndProc(Message); });
    // The client's own procedure is put back before the window goes.
    if (Msg == WM_NCDESTROY) SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Def));
    return Message.Result;
}

void TCustomForm::ClientWndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND: {
        RECT R;
        ::GetClientRect(FClientHandle, &R);
        // Fills with the form's brush. The result 1 reports the background as erased, and the
        // client's own procedure does not see this message.
        FillRect(reinterpret_cast<HDC>(Message.WParam), &R, Brush()->Handle());
        Message.Result = 1;
        return;
    }
    case WM_NCDESTROY:
        // The client's own procedure runs while the handle is still set. Clearing it afterwards
        // turns Cascade, Tile, Next and the like into no-ops.
        Message.Result = CallWindowProcA(FDefClientProc, FClientHandle, Message.Msg, Message.WParam,
                                         Message.LParam);
        FClientHandle = nullptr;
        return;
    default:
        Message.Result = CallWindowProcA(FDefClientProc, FClientHandle, Message.Msg, Message.WParam,
                                         Message.LParam);
    }
}

// ---- the children ----

TCustomForm* TCustomForm::ActiveMDIChild() const {
    if (FFormStyle != fsMDIForm || !FClientHandle) return nullptr;
    auto Wnd = reinterpret_cast<HWND>(SendMessageA(FClientHandle, WM_MDIGETACTIVE, 0, 0));
    return dynamic_cast<TCustomForm*>(FindControl(Wnd));
}

// Counts forms of the child style whose window sits directly in this client. Without a client
// window the loop does not start and the count is 0.
int TCustomForm::MDIChildCount() const {
    int N = 0;
    for (int I = 0; FClientHandle && I < Screen->CustomFormCount(); ++I) {
        TCustomForm* F = Screen->CustomForms(I);
        if (F->FFormStyle == fsMDIChild && F->HandleAllocated() &&
            GetParent(F->CurrentHandle()) == FClientHandle)
            ++N;
    }
    return N;
}

// Applies the same filter as MDIChildCount, so valid indexes run from 0 to that count less one;
// others throw. The order is the Screen's, so an index may name another child after an activation.
TCustomForm* TCustomForm::MDIChildren(int Index) const {
    int N = 0;
    for (int I = 0; FClientHandle && I < Screen->CustomFormCount(); ++I) {
        TCustomForm* F = Screen->CustomForms(I);
        if (F->FFormStyle == fsMDIChild && F->HandleAllocated() &&
            GetParent(F->CurrentHandle()) == FClientHandle)
            if (N++ == Index) return F;
    }
    throw EListError(SListIndexError, {Index});
}

void TCustomForm::Cascade() {
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

void TCustomForm::ArrangeIcons() {
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
    // The last argument sets the direction: 0 in Next goes forward, nonzero goes back. The null
    // window handle means starting from the active child.
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDINEXT, 0, 1);
}

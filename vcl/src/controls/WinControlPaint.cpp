// TWinControl: painting the window and its graphic children, printing, double buffering and
// realizing palettes.
#include "ControlsPrivate.h"

#include <algorithm>
#include <optional>

// ---- painting ----

namespace {

// Where DC paints, in its logical coordinates. A child outside it can neither cover it nor show
// in it: it is passed by without asking the system, which a bar of many buttons repainting one
// would pay for each.
TRect PaintedBox(HDC DC) {
    RECT Box{};
    GetClipBox(DC, &Box);
    return ToTRect(Box);
}

} // namespace

void TWinControl::Invalidate() {
    Perform(CM_INVALIDATE, 0, 0);
}

void TWinControl::CMInvalidate(TMessage& Message) {
    if (!FHandle) return;
    if (Parent()) Parent()->Perform(CM_INVALIDATE, 1, 0);
    if (Message.WParam == 0) InvalidateRect(FHandle, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

HDC TWinControl::GetDeviceContext(HWND& WindowHandle) {
    WindowHandle = GetHandle();
    HDC DC = GetDC(WindowHandle);
    if (!DC) throw EOutOfResources(SysErrorMessage(GetLastError()));
    return DC;
}

void TWinControl::PaintWindow(HDC DC) {
    // The plain default procedure paints nothing; its WM_PAINT would only validate the window.
    if (FDefWndProc == DefWindowProcA) return;
    TMessage M{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(M);
}

void TWinControl::PaintHandler(TWMPaint& Message) {
    HDC DC = Message.DC();
    std::optional<TPaintDC> OwnCycle;
    if (!DC) DC = OwnCycle.emplace(FHandle).DC();
    if (FControls.Count() == 0) {
        PaintWindow(DC);
    } else {
        // The window paints only where no opaque graphic child covers it.
        int Clip = SIMPLEREGION;
        {
            TSavedDC Saved(DC);
            const TRect Box = PaintedBox(DC);
            for (int I = 0; I < FControls.Count(); ++I) {
                TControl* C = FControls[I];
                if (ShownInParent(C) && C->ControlStyle().Contains(csOpaque) &&
                    C->BoundsRect().Intersects(Box)) {
                    Clip = ExcludeClipRect(DC, C->Left(), C->Top(), C->Left() + C->Width(),
                                           C->Top() + C->Height());
                    if (Clip == NULLREGION) break;
                }
            }
            if (Clip != NULLREGION) PaintWindow(DC);
        }
    }
    PaintControls(DC, nullptr);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    int I = First ? std::max(FControls.IndexOf(First), 0) : 0;
    const TRect Box = PaintedBox(DC);
    for (; I < FControls.Count(); ++I) {
        TControl* C = FControls[I];
        const RECT R = ToRECT(C->BoundsRect());
        if (!ShownInParent(C) || !C->BoundsRect().Intersects(Box) || !RectVisible(DC, &R)) continue;
        if (ControlState().Contains(csPaintCopy))
            C->SetControlState(C->ControlState() + TControlState{csPaintCopy});
        {
            TSavedDC Saved(DC);
            MoveWindowOrg(DC, C->Left(), C->Top());
            IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
            C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        }
        C->SetControlState(C->ControlState() - TControlState{csPaintCopy});
    }
}

void TWinControl::WMPaint(TWMPaint& Message) {
#if VCL_EDITION >= 4
    if (FDoubleBuffered && !Message.DC()) {
        DoubleBufferedPaint(Message);
        return;
    }
#endif
    if (!Message.DC() && !ControlState().Contains(csCustomPaint) && ControlCount() == 0)
        DefaultHandler(Message.Message);
    else
        PaintHandler(Message);
}

void TWinControl::DoubleBufferedPaint(TWMPaint& Message) {
    const TPaintDC Paint(FHandle);
    RECT Client;
    ::GetClientRect(FHandle, &Client);
    // Without a buffer the window stays unpainted rather than flickering.
    const TOffscreenBuffer Buffer(Paint.DC(), Client.right, Client.bottom);
    if (!Buffer) return;
    HDC MemDC = Buffer.DC();
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), reinterpret_cast<LPARAM>(MemDC));
    Message.DCParam = reinterpret_cast<WPARAM>(MemDC);
    TScopeExit Reset([&Message] { Message.DCParam = 0; });
    WMPaint(Message);
    Buffer.CopyTo(Paint.DC(), 0, 0);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
#if VCL_EDITION >= 4
    // While double buffering, only the buffer (sent with both parameters) is erased.
    if (FDoubleBuffered && Message.Message.WParam != static_cast<WPARAM>(Message.Message.LParam)) {
        Message.Result = 1;
        return;
    }
#endif
    RECT R;
    ::GetClientRect(FHandle, &R);
    FillRect(Message.DC, &R, FBrush->Handle());
    Message.Result = 1;
}

void TWinControl::WMPrint(TWMPrint& Message) {
    if ((Message.Flags & PRF_CHECKVISIBLE) && !IsWindowVisible(FHandle)) return;
    HDC DC = Message.DC;
    TSavedDC Saved(DC);
    if (Message.Flags & PRF_NONCLIENT) {
        TSavedDC SavedNC(DC);
        TMessage NC{WM_PRINT, Message.Message.WParam, PRF_NONCLIENT, 0};
        DefaultHandler(NC);
    }
    RECT Window;
    GetWindowRect(FHandle, &Window);
    POINT Client{0, 0};
    ::ClientToScreen(FHandle, &Client);
    if (Message.Flags & PRF_NONCLIENT)
        MoveWindowOrg(DC, Client.x - Window.left, Client.y - Window.top);
    if (Message.Flags & PRF_CLIENT) {
        RECT R;
        ::GetClientRect(FHandle, &R);
        IntersectClipRect(DC, 0, 0, R.right, R.bottom);
        if (Message.Flags & PRF_ERASEBKGND) {
            TSavedDC SavedErase(DC);
            Perform(WM_ERASEBKGND, Message.Message.WParam, 0);
        }
        {
            TSavedDC SavedClient(DC);
            Perform(WM_PRINTCLIENT, Message.Message.WParam, Message.Flags);
        }
        if (Message.Flags & PRF_CHILDREN) {
            // From the bottom of the z order up, so that upper windows paint last.
            for (HWND Child = GetWindow(GetWindow(FHandle, GW_CHILD), GW_HWNDLAST); Child;
                 Child = GetWindow(Child, GW_HWNDPREV)) {
                if (IsWindowVisible(Child))
                    PrintChildWindow(FHandle, Child, DC,
                                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
            }
        }
    }
    Message.Result = 1;
}

void TWinControl::WMPrintClient(TWMPrintClient& Message) {
    if ((Message.Flags & PRF_CHECKVISIBLE) && !Visible()) {
        DefaultHandler(Message.Message);
        return;
    }
    // A superclassed system control prints itself; ours paint through their paint handler.
    if (FDefWndProc != DefWindowProcA && FControls.Count() == 0) {
        DefaultHandler(Message.Message);
        return;
    }
    Perform(WM_PAINT, Message.Message.WParam, 0);
    Message.Result = 0;
}

// ---- palette ----

bool TWinControl::PaletteChanged(bool Foreground) {
    if (!FHandle || !Visible()) return false;
    bool Realized = TControl::PaletteChanged(Foreground);
    for (int I = ControlCount() - 1; I >= 0 && !(Foreground && Realized); --I)
        Realized = Controls(I)->PaletteChanged(Foreground) || Realized;
    return Realized;
}

void TWinControl::WMQueryNewPalette(TMessage& Message) {
    if (PaletteChanged(true))
        Message.Result = 1;
    else
        DefaultHandler(Message);
}

void TWinControl::WMPaletteChanged(TMessage& Message) {
    // Our own foreground realization is what changed it: nothing to catch up with.
    auto Changer = reinterpret_cast<HWND>(Message.WParam);
    if (FHandle && Changer != FHandle && !IsChild(FHandle, Changer)) PaletteChanged(false);
    DefaultHandler(Message);
}

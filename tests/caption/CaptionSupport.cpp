/*
 * Gives the caption tests a fresh form and compares the resource counts from before and after it.
 * SetUp lets the system create what it keeps, then counts, then shows the form; TearDown deletes
 * the form, pumps messages and counts again, so a difference points to something left behind. The
 * free functions build an MDI pair, turn window points into screen points and make bitmaps of a
 * frame or of a single paint call.
 */
#include "CaptionSupport.h"

namespace {

// The system makes the objects of a menu and of MDI windows on their first showing and keeps
// them: show a system menu and a minimized and maximized MDI child once.
void ShowSystemMenuOnce(HWND Owner) {
    HMENU Menu = GetSystemMenu(Owner, FALSE);
    SetMenuDefaultItem(Menu, SC_CLOSE, FALSE);
    EnableMenuItem(Menu, SC_RESTORE, MF_BYCOMMAND | MF_GRAYED);
    // TrackPopupMenu doesn't return until the menu closes, so the Escape that closes it has to be
    // in the queue beforehand.
    PostMessageA(Owner, WM_KEYDOWN, VK_ESCAPE, 1);
    TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr);
}

void WarmUpSystemWindows() {
    WarmUpResources();
    HWND Owner = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_SYSMENU, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ShowSystemMenuOnce(Owner);
    DestroyWindow(Owner);
    TMdiForms Mdi = MakeMdiForms();
    Mdi.Child->SetWindowState(wsMaximized);
    Mdi.Child->SetWindowState(wsMinimized);
    ShowSystemMenuOnce(Mdi.Child->Handle());
    PumpFor(20);
}

} // namespace

void CaptionTest::SetUp() {
    // A function's static is initialized once, so the comma expression runs the warm-up before the
    // first test only. It must precede the count, or objects the system keeps would look like
    // leaks.
    static const bool WarmedUp = (WarmUpSystemWindows(), true);
    (void)WarmedUp;
    Before = TResourceCount::Now();
    Form = ShownForm();
}

void CaptionTest::TearDown() {
    delete Form;
    PumpMessages();
    EXPECT_EQ(ToString(TResourceCount::Now()), ToString(Before)) << "windows or GDI objects leaked";
}

TForm* CaptionTest::ShownForm(int X, int Y) {
    auto* F = new TForm(nullptr);
    F->SetBounds(X, Y, 400, 300);
    F->SetCaption("Caption");
    F->Show();
    SetForegroundWindow(F->Handle());
    SetActiveWindow(F->Handle());
    PumpMessages();
    return F;
}

TVeskCaption* CaptionTest::Wear(TCustomForm* AForm) {
    auto* Caption = new TVeskCaption(AForm);
    PumpMessages();
    return Caption;
}

TMdiForms MakeMdiForms() {
    TMdiForms Mdi{std::make_unique<TForm>(nullptr), nullptr};
    Mdi.Frame->SetFormStyle(fsMDIForm);
    Mdi.Frame->SetBounds(50, 50, 500, 400);
    Mdi.Frame->Show();
    Mdi.Child = new TForm(Mdi.Frame.get());
    Mdi.Child->SetBounds(10, 10, 200, 150);
    Mdi.Child->SetFormStyle(fsMDIChild);
    PumpMessages();
    return Mdi;
}

TPoint ScreenOf(TCustomForm* Form, TPoint P) {
    RECT W;
    GetWindowRect(Form->Handle(), &W);
    return {W.left + P.X, W.top + P.Y};
}

TPoint CentreOf(const TRect& R) {
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

std::unique_ptr<TBitmap> CaptureFrame(TCustomForm* Form) {
    // The system copies what was drawn into a window to the screen while it waits for messages.
    PumpFor(60);
    RECT W;
    GetWindowRect(Form->Handle(), &W);
    return CaptureScreen({W.left, W.top, W.right, W.bottom});
}

std::unique_ptr<TBitmap> PaintLayer(TVeskCaption* Caption, TColor Fill,
                                    const std::function<void(HDC)>& Paint) {
    Caption->CalculateCaption();
    const TRect& R = Caption->CaptionRect();
    // Sized by the right and bottom edges, not by width and height, so that Paint can use window
    // coordinates unshifted: a caption of (4, 4, 396, 22) gives a bitmap of 396 x 22.
    auto B = std::make_unique<TBitmap>(R.Right, R.Bottom, pf24bit);
    B->Canvas()->Brush()->SetColor(Fill);
    B->Canvas()->FillRect(Rect(0, 0, R.Right, R.Bottom));
    Paint(B->Canvas()->Handle());
    return B;
}

#include "FormFixture.h"

#include <imm.h>

namespace {

// The system makes the objects of its menus, message boxes and scroll bars (fonts, bitmaps,
// icons) on their first use and keeps them; each shown once here keeps them out of the leak
// checks.
void WarmUpSystemWindows() {
    HWND Owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    // The input method makes its window on the first change of a context's state.
    if (HIMC Context = ImmGetContext(Owner)) {
        ImmSetOpenStatus(Context, TRUE);
        ImmSetOpenStatus(Context, FALSE);
        ImmReleaseContext(Owner, Context);
    }
    HMENU Menu = CreatePopupMenu();
    HMENU Sub = CreatePopupMenu();
    AppendMenuA(Sub, MF_STRING | MF_CHECKED, 2, "b");
    AppendMenuA(Menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), "a");
    AppendMenuA(Menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(Menu, MF_STRING | MF_GRAYED, 3, "c\tCtrl+C");
    for (WORD Key : {VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}) {
        PostMessageA(Owner, WM_KEYDOWN, Key, 1);
        PostMessageA(Owner, WM_KEYUP, Key, 0xC0000001);
    }
    TrackPopupMenu(Menu, TPM_RETURNCMD, 100, 100, 0, Owner, nullptr);
    DestroyMenu(Menu);
    // Until the box is shown: before that there is nothing to close.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR Id, DWORD) {
        if (!DialogShown()) return;
        KillTimer(nullptr, Id);
        PostMessageA(FindThreadDialog(), WM_COMMAND, IDOK, 0);
    });
    MessageBoxA(Owner, "x", "x", MB_OK | MB_ICONINFORMATION);
    for (LPCSTR Icon : {IDI_WARNING, IDI_ERROR, IDI_INFORMATION, IDI_QUESTION})
        LoadIconA(nullptr, Icon);
    HWND Scrolled =
        CreateWindowExA(0, "EDIT", "a\r\nb", WS_POPUP | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0,
                        0, 60, 40, Owner, nullptr, nullptr, nullptr);
    UpdateWindow(Scrolled);
    DestroyWindow(Scrolled);
    DestroyWindow(Owner);
    PumpFor(20);
}

void WarmUp() {
    static const bool Done = (WarmUpResources(), WarmUpSystemWindows(), true);
    (void)Done;
}

} // namespace

void FormTest::SetUp() {
    WarmUp();
    Before = TResourceCount::Now();
    Form = new TForm(nullptr);
    Form->SetBounds(100, 100, 400, 300);
    Form->Show();
    PumpMessages();
}

void FormTest::TearDown() {
    delete Form;
    // Menus and dialogs of the test go away in messages of their own.
    PumpFor(20);
    EXPECT_EQ(ToString(TResourceCount::Now()), ToString(Before)) << "windows or GDI objects leaked";
}

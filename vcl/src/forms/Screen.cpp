// TScreen: the application's forms in front-to-back order, the active form and control, the
// screen's size and the cursors.
#include "ControlsPrivate.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The arrow with a sheet below it: X black, o white, anything else shows what is below.
constexpr const char* DragCursorShape[] = {"X",
                                           "XX",
                                           "XoX",
                                           "XooX",
                                           "XoooX",
                                           "XooooX",
                                           "XoooooX",
                                           "XooooooX",
                                           "XoooooooX",
                                           "XooooooooX",
                                           "XoooooXXXXX",
                                           "XooXooX",
                                           "XoX XooX",
                                           "XX  XooX",
                                           "X    XooX",
                                           "     XooX",
                                           "      XX",
                                           "",
                                           "    XXXXXXXXXXXX",
                                           "    XooooooooooX",
                                           "    XooooooooooX",
                                           "    XooooooooooX",
                                           "    XooooooooooX",
                                           "    XooooooooooX",
                                           "    XooooooooooX",
                                           "    XXXXXXXXXXXX"};

// Builds the cursor from two one-bit planes. A black pixel clears its AND bit and leaves XOR at 0;
// a white one clears AND and sets XOR. The shape is cut off if the system's cursor size is smaller
// than the drawing.
HCURSOR MakeDragCursor() {
    const int W = GetSystemMetrics(SM_CXCURSOR), H = GetSystemMetrics(SM_CYCURSOR);
    // CreateCursor expects rows padded to 16 bits: a width of 32 gives 47 / 16 = 2 words, or 4
    // bytes.
    const int RowBytes = (W + 15) / 16 * 2;
    // AND bits 1 and XOR bits 0 leave the screen as it is.
    std::vector<BYTE> And(static_cast<std::size_t>(RowBytes) * H, 0xFF);
    std::vector<BYTE> Xor(And.size(), 0);
    for (int Y = 0; Y < static_cast<int>(std::size(DragCursorShape)) && Y < H; ++Y)
        for (int X = 0; DragCursorShape[Y][X] && X < W; ++X) {
            const char C = DragCursorShape[Y][X];
            if (C != 'X' && C != 'o') continue;
            // The leftmost pixel is the high bit of its byte: X = 10 lands in byte 1 of the row
            // with bit 0x80 >> 2 = 0x20.
            const std::size_t Byte = static_cast<std::size_t>(Y) * RowBytes + X / 8;
            const BYTE Bit = static_cast<BYTE>(0x80 >> (X % 8));
            And[Byte] &= static_cast<BYTE>(~Bit);
            if (C == 'o') Xor[Byte] |= Bit;
        }
    // The hot spot 0, 0 is the tip of the arrow in the top left corner.
    return CreateCursor(GetModuleHandleA(nullptr), 0, 0, W, H, And.data(), Xor.data());
}

} // namespace

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen() {
    Destroying();
    // Made by CreateCursor and therefore destroyed here. The system cursors that Cursors loads are
    // shared and must not be.
    if (FDragCursor) DestroyCursor(FDragCursor);
}

// Counts the TForm descendants only, so the result can be lower than CustomFormCount.
int TScreen::FormCount() const {
    return static_cast<int>(
        std::count_if(FCustomForms.begin(), FCustomForms.end(),
                      [](TCustomForm* F) { return dynamic_cast<TForm*>(F) != nullptr; }));
}

// Index counts TForm descendants and skips other custom forms, so it is not a position in
// FCustomForms.
TForm* TScreen::Forms(int Index) const {
    int N = 0;
    for (TCustomForm* F : FCustomForms)
        if (auto* Form = dynamic_cast<TForm*>(F))
            if (N++ == Index) return Form;
    throw EListError(SListIndexError, {Index});
}

TCustomForm* TScreen::CustomForms(int Index) const {
    if (Index < 0 || Index >= CustomFormCount()) throw EListError(SListIndexError, {Index});
    return FCustomForms[Index];
}

// A new form starts at the back; FormFocused brings it forward later.
void TScreen::AddForm(TCustomForm* Form) {
    FCustomForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
    std::erase(FCustomForms, Form);
    // Saved entries become null instead of being erased, so the list keeps one entry for each open
    // BeginModal and EndModal still pops the right level.
    std::replace(FSaveFocusedList.begin(), FSaveFocusedList.end(), Form,
                 static_cast<TCustomForm*>(nullptr));
    if (FActiveForm == Form) FActiveForm = nullptr;
    if (FActiveCustomForm == Form) FActiveCustomForm = nullptr;
    if (FFocusedForm == Form) FFocusedForm = nullptr;
    // The control pointers are cleared if they lie inside the departing form, since they would
    // dangle once its controls are gone.
    if (FActiveControl && Form->ContainsControl(FActiveControl)) FActiveControl = nullptr;
    if (FLastActiveControl && Form->ContainsControl(FLastActiveControl))
        FLastActiveControl = nullptr;
    if (FLastActiveCustomForm == Form) FLastActiveCustomForm = nullptr;
    if (Application) Application->UpdateVisible();
}

void TScreen::FormFocused(TCustomForm* Form, TWinControl* Control) {
    FActiveControl = Control;
    FActiveCustomForm = Form;
    MoveToFront(Form);
    // Null when the focused form is a TCustomForm but not a TForm; FActiveCustomForm holds it in
    // either case.
    FActiveForm = dynamic_cast<TForm*>(Form);
}

// Moves the focus record from one form to another: the old form gets CM_DEACTIVATE, then the new
// one CM_ACTIVATE. If the old form has no handle or its message fails, the result is false and no
// form is recorded as focused.
bool TScreen::FocusForm(TCustomForm* Form) {
    if (FFocusedForm == Form) return true;
    // The record is emptied before the message goes out, so a handler that calls back in finds no
    // focused form and does not deactivate the old one twice.
    if (TCustomForm* Old = std::exchange(FFocusedForm, nullptr))
        if (!Old->HandleAllocated() || !SendFocusMessage(Old->Handle(), CM_DEACTIVATE))
            return false;
    // Set before CM_ACTIVATE, so a nested call for the same form returns true at once.
    FFocusedForm = Form;
    return SendFocusMessage(Form->Handle(), CM_ACTIVATE);
}

void TScreen::DefocusControl(const TWinControl* Control) {
    if (Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

// Saves the focused form at the front of the list, which works as a stack: with modal forms A and
// then B, ending B restores A. No focus messages are sent here.
void TScreen::BeginModal(TCustomForm* Form) {
    FSaveFocusedList.insert(FSaveFocusedList.begin(), FFocusedForm);
    FFocusedForm = Form;
}

// Undoes the latest BeginModal, so the calls must pair up. The restored value is null if that form
// has been removed in the meantime.
void TScreen::EndModal() {
    if (FSaveFocusedList.empty()) {
        FFocusedForm = nullptr;
        return;
    }
    FFocusedForm = FSaveFocusedList.front();
    FSaveFocusedList.erase(FSaveFocusedList.begin());
}

void TScreen::MoveToFront(TCustomForm* Form) {
    auto It = std::find(FCustomForms.begin(), FCustomForms.end(), Form);
    // A form that is not in the list is ignored rather than added.
    if (It == FCustomForms.end()) return;
    FCustomForms.erase(It);
    FCustomForms.insert(FCustomForms.begin(), Form);
}

// Compares the present form and control with those last reported and fires an event for each
// difference, the form first. The new value is stored before its handler runs, so a nested call
// does not report the same change again.
void TScreen::UpdateLastActive() {
    if (FLastActiveCustomForm != FActiveCustomForm) {
        FLastActiveCustomForm = FActiveCustomForm;
        if (OnActiveFormChange) OnActiveFormChange(this);
    }
    if (FLastActiveControl != FActiveControl) {
        FLastActiveControl = FActiveControl;
        if (OnActiveControlChange) OnActiveControlChange(this);
    }
}

TRect TScreen::WorkAreaRect() const {
    RECT R;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &R, 0)) return {R.left, R.top, R.right, R.bottom};
    // If the system gives no work area, the whole screen stands in for it.
    return {0, 0, Width(), Height()};
}

void TScreen::SetCursor(TCursor Value) {
    // Counts every call, even one that sets the cursor already in force.
    ++FCursorCount;
    if (Value == FCursor) return;
    FCursor = Value;
    if (Value == crDefault) {
        // The window under the cursor chooses again, as it would on the next mouse move.
        POINT P;
        GetCursorPos(&P);
        HWND Wnd = WindowFromPoint(P);
        // Only a window of this thread is asked to choose. Over another thread's window, or none,
        // control falls through to the direct call below with the default shape.
        if (Wnd && GetWindowThreadProcessId(Wnd, nullptr) == GetCurrentThreadId()) {
            // WM_SETCURSOR carries the hit-test code in its low word and the mouse message in its
            // high word, so the window has to be hit-tested first.
            LRESULT Code = SendMessageA(Wnd, WM_NCHITTEST, 0, MAKELPARAM(P.x, P.y));
            SendMessageA(Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Wnd),
                         MAKELPARAM(static_cast<WORD>(Code), WM_MOUSEMOVE));
            return;
        }
    }
    ::SetCursor(Cursors(Value));
}

// Handles registered through SetCursors come first and so can replace a built-in shape. Numbers
// that are neither registered nor listed below get the arrow.
HCURSOR TScreen::Cursors(TCursor Index) const {
    for (const auto& [Id, Handle] : FCursors)
        if (Id == Index) return Handle;
    LPCSTR Shape = IDC_ARROW;
    switch (Index) {
    case crNone:
        return nullptr;
    case crDrag:
        // Built on first use and then kept, so later calls return the same handle until the
        // destructor destroys it.
        if (!FDragCursor) FDragCursor = MakeDragCursor();
        return FDragCursor;
    case crNoDrop:
        Shape = IDC_NO;
        break;
    case crCross:
        Shape = IDC_CROSS;
        break;
    case crIBeam:
        Shape = IDC_IBEAM;
        break;
    case crSizeNESW:
        Shape = IDC_SIZENESW;
        break;
    case crSizeNS:
        Shape = IDC_SIZENS;
        break;
    case crSizeNWSE:
        Shape = IDC_SIZENWSE;
        break;
    case crSizeWE:
        Shape = IDC_SIZEWE;
        break;
    case crUpArrow:
        Shape = IDC_UPARROW;
        break;
    case crHourGlass:
        Shape = IDC_WAIT;
        break;
    case crNo:
        Shape = IDC_NO;
        break;
    case crAppStart:
        Shape = IDC_APPSTARTING;
        break;
    case crHelp:
        Shape = IDC_HELP;
        break;
    case crHandPoint:
        Shape = IDC_HAND;
        break;
    case crSizeAll:
        Shape = IDC_SIZEALL;
        break;
    default:
        break;
    }
    return LoadCursorA(nullptr, Shape);
}

// Stores or replaces the handle for Index. A replaced handle is not destroyed here, nor does the
// destructor destroy those in the list.
void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
    for (auto& [Id, H] : FCursors)
        if (Id == Index) {
            H = Handle;
            return;
        }
    FCursors.emplace_back(Index, Handle);
}

// The accessible object over a window: the IAccessible plumbing (references, VARIANTs, BSTRs,
// the window's gone state) around the parts a descendant describes.
#include "vcl/Accessible.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include <cctype>
#include <vector>

namespace {

// Two passes over the text: the first only measures, the second fills the buffer. The length is
// passed explicitly, so no terminator is counted and zeros inside the text survive. The spare
// element keeps the buffer from being empty. The caller owns the returned BSTR.
BSTR ToBSTR(const std::string& Text) {
    const int Length = MultiByteToWideChar(CP_ACP, 0, Text.data(),
                                           static_cast<int>(Text.size()), nullptr, 0);
    std::vector<wchar_t> Wide(static_cast<std::size_t>(Length) + 1);
    MultiByteToWideChar(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), Wide.data(),
                        Length);
    return SysAllocStringLen(Wide.data(), static_cast<UINT>(Length));
}

// A string of the element, S_FALSE and nil when it is empty.
HRESULT AnswerText(const std::string& Text, BSTR* Out) {
    if (!Out) return E_INVALIDARG;
    *Out = nullptr;
    // Empty text must leave here, because MultiByteToWideChar fails on a length of zero.
    if (Text.empty()) return S_FALSE;
    *Out = ToBSTR(Text);
    // SysAllocStringLen answers null when it cannot allocate.
    return *Out ? S_OK : E_OUTOFMEMORY;
}

// Also carries roles and states, not just part numbers. VariantInit frees nothing, so Out is
// treated as raw memory and whatever it held before is not released.
void SetPart(VARIANT* Out, int Part) {
    VariantInit(Out);
    Out->vt = VT_I4;
    Out->lVal = Part;
}

} // namespace

TAccessibleObject::TAccessibleObject(HWND Wnd) : FWnd(Wnd) {}

// The handle is looked up again on each call, because a client may keep this object after the
// window has died. Callers turn the null answer into CO_E_OBJNOTCONNECTED instead of following a
// dangling control pointer.
TControl* TAccessibleObject::Control() const {
    return IsWindow(FWnd) ? FindControl(FWnd) : nullptr;
}

// ---- IUnknown and IDispatch ----

HRESULT TAccessibleObject::QueryInterface(REFIID Iid, void** Object) {
    if (!Object) return E_POINTER;
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three.
    if (IsEqualIID(Iid, __uuidof(IUnknown)) || IsEqualIID(Iid, __uuidof(IDispatch)) ||
        IsEqualIID(Iid, __uuidof(IAccessible))) {
        *Object = static_cast<IAccessible*>(this);
        // This reference belongs to the caller, who gives it back with Release.
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

ULONG TAccessibleObject::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&FRefs));
}

ULONG TAccessibleObject::Release() {
    // The count is kept in a local, since FRefs is gone once the object has deleted itself.
    const LONG Left = InterlockedDecrement(&FRefs);
    if (Left == 0) delete this;
    return static_cast<ULONG>(Left);
}

// A count of zero tells clients that there is no type information; GetTypeInfo and the calls by
// name are refused to match.
HRESULT TAccessibleObject::GetTypeInfoCount(UINT* Count) {
    if (!Count) return E_INVALIDARG;
    *Count = 0;
    return S_OK;
}

HRESULT TAccessibleObject::GetTypeInfo(UINT, LCID, ITypeInfo**) {
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                  UINT*) {
    return E_NOTIMPL;
}

// ---- the parts ----

IDispatch* TAccessibleObject::PartObject(int) {
    // With no object for a part, get_accChild answers S_FALSE and the client goes on addressing
    // that part by number through this object.
    return nullptr;
}

// False reaches the client as DISP_E_MEMBERNOTFOUND from accDoDefaultAction.
bool TAccessibleObject::DoDefaultAction(int) {
    return false;
}

// 0 is the window itself and -1 means that nothing here has the focus, which get_accFocus reports
// as S_FALSE.
int TAccessibleObject::FocusedPart() {
    return GetFocus() == FWnd ? 0 : -1;
}

int TAccessibleObject::PartAt(TPoint) {
    return 0;
}

// Part 0 is the element itself and the children count from 1, so the upper bound is inclusive:
// with three parts, 0 to 3 pass and 4 gives -1. A VARIANT of another type than VT_I4 is refused
// too.
int TAccessibleObject::PartOf(const VARIANT& Child) {
    if (Child.vt != VT_I4) return -1;
    return Child.lVal >= 0 && Child.lVal <= PartCount() ? Child.lVal : -1;
}

// Shared path of the getters that describe an element. The window is checked first, so a dead one
// answers CO_E_OBJNOTCONNECTED and not E_INVALIDARG. E lives only for this call, so Use has to
// copy out what it hands to the client.
template <class F> HRESULT TAccessibleObject::WithElement(const VARIANT& Child, F Use) {
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    const int Part = PartOf(Child);
    TAccessibleElement E;
    if (Part < 0 || !Describe(Part, E)) return E_INVALIDARG;
    return Use(E);
}

// ---- IAccessible ----

HRESULT TAccessibleObject::get_accParent(IDispatch** Parent) {
    if (!Parent) return E_INVALIDARG;
    *Parent = nullptr;
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    // The parent of this client area object is the object of the whole window, which is asked for
    // under OBJID_WINDOW.
    return AccessibleObjectFromWindow(FWnd, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                      reinterpret_cast<void**>(Parent));
}

HRESULT TAccessibleObject::get_accChildCount(long* Count) {
    if (!Count) return E_INVALIDARG;
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    *Count = PartCount();
    return S_OK;
}

HRESULT TAccessibleObject::get_accChild(VARIANT Child, IDispatch** Object) {
    if (!Object) return E_INVALIDARG;
    *Object = nullptr;
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    const int Part = PartOf(Child);
    // Part 0 is refused along with bad numbers, as the element is not a child of itself.
    if (Part <= 0) return E_INVALIDARG;
    *Object = PartObject(Part);
    return *Object ? S_OK : S_FALSE;
}

HRESULT TAccessibleObject::get_accName(VARIANT Child, BSTR* Name) {
    return WithElement(Child, [Name](const TAccessibleElement& E) { return AnswerText(E.Name, Name); });
}

HRESULT TAccessibleObject::get_accValue(VARIANT Child, BSTR* Value) {
    // No element has a value, yet the lookup still runs, so that a bad child or a dead window gets
    // its own error code.
    return WithElement(Child, [Value](const TAccessibleElement&) {
        if (Value) *Value = nullptr;
        return DISP_E_MEMBERNOTFOUND;
    });
}

HRESULT TAccessibleObject::get_accDescription(VARIANT Child, BSTR* Description) {
    return WithElement(Child, [Description](const TAccessibleElement& E) {
        return AnswerText(E.Description, Description);
    });
}

HRESULT TAccessibleObject::get_accRole(VARIANT Child, VARIANT* Role) {
    // Tested before the lookup, since SetPart writes through the pointer unchecked.
    if (!Role) return E_INVALIDARG;
    return WithElement(Child, [Role](const TAccessibleElement& E) {
        SetPart(Role, E.Role);
        return S_OK;
    });
}

HRESULT TAccessibleObject::get_accState(VARIANT Child, VARIANT* State) {
    if (!State) return E_INVALIDARG;
    return WithElement(Child, [State](const TAccessibleElement& E) {
        SetPart(State, E.State);
        return S_OK;
    });
}

HRESULT TAccessibleObject::get_accHelp(VARIANT, BSTR* Help) {
    if (Help) *Help = nullptr;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::get_accHelpTopic(BSTR* File, VARIANT, long* Topic) {
    if (File) *File = nullptr;
    if (Topic) *Topic = -1;
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) {
    return WithElement(Child, [Shortcut](const TAccessibleElement& E) {
        return AnswerText(E.KeyboardShortcut, Shortcut);
    });
}

HRESULT TAccessibleObject::get_accFocus(VARIANT* Child) {
    if (!Child) return E_INVALIDARG;
    // Set to VT_EMPTY first, so the client gets a valid VARIANT on the failure paths as well.
    VariantInit(Child);
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    const int Part = FocusedPart();
    if (Part < 0) return S_FALSE;
    SetPart(Child, Part);
    return S_OK;
}

HRESULT TAccessibleObject::get_accSelection(VARIANT* Children) {
    if (Children) VariantInit(Children);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::get_accDefaultAction(VARIANT Child, BSTR* Action) {
    return WithElement(Child, [Action](const TAccessibleElement& E) {
        return AnswerText(E.DefaultAction, Action);
    });
}

HRESULT TAccessibleObject::accSelect(long, VARIANT) {
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::accLocation(long* Left, long* Top, long* Width, long* Height,
                                       VARIANT Child) {
    if (!Left || !Top || !Width || !Height) return E_INVALIDARG;
    // IAccessible reports locations in screen coordinates and Bounds is passed on unconverted, so
    // Describe has to fill it in screen coordinates.
    return WithElement(Child, [=](const TAccessibleElement& E) {
        *Left = E.Bounds.Left;
        *Top = E.Bounds.Top;
        *Width = E.Bounds.Width();
        *Height = E.Bounds.Height();
        return S_OK;
    });
}

HRESULT TAccessibleObject::accNavigate(long, VARIANT, VARIANT* End) {
    if (End) VariantInit(End);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::accHitTest(long X, long Y, VARIANT* Child) {
    if (!Child) return E_INVALIDARG;
    VariantInit(Child);
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    RECT Area;
    GetWindowRect(FWnd, &Area);
    const POINT P{X, Y};
    // PtInRect leaves out the right and bottom edges: a window from 100 to 200 takes X 199 but not
    // 200.
    if (!PtInRect(&Area, P)) return S_FALSE;
    // The point goes on in screen coordinates; an override of PartAt must convert it if it works
    // in client ones.
    SetPart(Child, PartAt({X, Y}));
    return S_OK;
}

HRESULT TAccessibleObject::accDoDefaultAction(VARIANT Child) {
    if (!Control()) return CO_E_OBJNOTCONNECTED;
    const int Part = PartOf(Child);
    // Unlike the getters, this accepts part 0 and numbered parts without asking Describe for them.
    if (Part < 0) return E_INVALIDARG;
    return DoDefaultAction(Part) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

HRESULT TAccessibleObject::put_accName(VARIANT, BSTR) {
    return E_NOTIMPL;
}

HRESULT TAccessibleObject::put_accValue(VARIANT, BSTR) {
    return E_NOTIMPL;
}

// ---- routines ----

LRESULT AnswerGetObject(TAccessibleObject* Object, WPARAM WParam) {
    // The object is marshalled to the client through COM, which the window's thread then needs;
    // it stays initialized for the thread's life (a client may hold the object that long).
    thread_local const bool ComReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // The caller's reference is used up on this path too, so the caller must not release Object
    // after either outcome.
    if (!ComReady) {
        Object->Release();
        return 0;
    }
    const LRESULT Result = LresultFromObject(__uuidof(IAccessible), WParam, Object);
    // LresultFromObject takes the references it needs, so the one passed in is dropped whether or
    // not it succeeded.
    Object->Release();
    return Result;
}

// Finds the first single ampersand and skips doubled ones, which stand for a literal one: "Save &&
// E&xit" gives "Alt+X". An ampersand at the very end has no letter after it and is ignored.
std::string AccessibleShortcut(const std::string& Caption) {
    for (std::size_t I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption[I] != '&') continue;
        if (Caption[I + 1] == '&') {
            ++I;
            continue;
        }
        return std::string("Alt+") +
               static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[I + 1])));
    }
    return "";
}

// A windowed control announces itself; another control has no window and is announced as a
// numbered part of its parent. Control must not be null.
void NotifyAccessibleEvent(TControl* Control, DWORD Event) {
    if (auto* Windowed = dynamic_cast<TWinControl*>(Control)) {
        if (Windowed->HandleAllocated())
            NotifyWinEvent(Event, Windowed->Handle(), OBJID_CLIENT, CHILDID_SELF);
        return;
    }
    TWinControl* Parent = Control->Parent();
    if (!Parent || !Parent->HandleAllocated()) return;
    const auto Part = static_cast<LONG>(
        Parent->Perform(CM_ACCESSIBLEPART, 0, reinterpret_cast<LPARAM>(Control)));
    // Zero would be CHILDID_SELF and announce the parent instead, so only positive part numbers
    // are sent.
    if (Part > 0) NotifyWinEvent(Event, Parent->Handle(), OBJID_CLIENT, Part);
}

#pragma once
// The platform's accessibility interface (IAccessible) for windows whose parts have no window
// of their own: a window answers WM_GETOBJECT with an object that tells its parts (children 1
// to N, child 0 being the window's area itself) from the control's public state, and parts
// report their changes as WinEvents.
#include "vcl/Types.h"

#include <windows.h>
#include <oleacc.h>

#include <string>

class TControl;

// What an accessible object tells of itself or of one of its parts.
struct TAccessibleElement {
    std::string Name;
    std::string Description;
    std::string KeyboardShortcut;
    std::string DefaultAction;
    long Role = ROLE_SYSTEM_CLIENT;
    long State = 0; // STATE_SYSTEM_ flags
    TRect Bounds;   // on the screen
};

// An IAccessible over a window. It holds the window's handle, not the control: asked after the
// window has gone it answers CO_E_OBJNOTCONNECTED, whoever still holds it. Descendants tell the
// parts; every call reads them afresh, so what a client reads is what the control shows now.
class TAccessibleObject : public IAccessible {
public:
    explicit TAccessibleObject(HWND Wnd);
    virtual ~TAccessibleObject() = default;
    TAccessibleObject(const TAccessibleObject&) = delete;
    TAccessibleObject& operator=(const TAccessibleObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch: no type information; clients call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override;
    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* Left, long* Top, long* Width, long* Height,
                                          VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* Child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT Child, BSTR Name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT Child, BSTR Value) override;

protected:
    HWND Window() const { return FWnd; }
    // The control behind the window, nil once it has gone.
    TControl* Control() const;

    // The parts: 1 .. PartCount().
    virtual int PartCount() = 0;
    // Fills E for Part (0: the window's area); false when there is no such part.
    virtual bool Describe(int Part, TAccessibleElement& E) = 0;
    // A part that is an accessible object of its own (a windowed child), nil for a plain part.
    virtual IDispatch* PartObject(int Part);
    // Runs Part's default action; false when it has none.
    virtual bool DoDefaultAction(int Part);
    // The part with the keyboard focus, 0 for the window's area itself, -1 when the focus is
    // elsewhere.
    virtual int FocusedPart();
    // The part under a screen point, 0 for the window's area outside every part.
    virtual int PartAt(TPoint ScreenPoint);

private:
    // The part a VARIANT names, -1 when it names none (a wrong type, out of range).
    int PartOf(const VARIANT& Child);
    template <class F> HRESULT WithElement(const VARIANT& Child, F Use);

    LONG FRefs = 1;
    HWND FWnd;
};

// Answers WM_GETOBJECT with Object, whose reference passes to the system: the result the
// window procedure returns.
LRESULT AnswerGetObject(TAccessibleObject* Object, WPARAM WParam);

// "Alt+X" for a caption with the accelerator &X, "" without one.
std::string AccessibleShortcut(const std::string& Caption);

// Raises Event (EVENT_OBJECT_STATECHANGE, ...) for Control: a windowed control as its own
// window's area, a graphic one as the part its parent's object counts it as (the parent
// answers CM_ACCESSIBLEPART); nothing while neither has a window.
void NotifyAccessibleEvent(TControl* Control, DWORD Event);

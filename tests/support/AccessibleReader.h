#pragma once
// Reading accessible objects back through the platform's accessibility functions, as a client
// of assistive technology would: the object of a window, a part's name, role and state.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct TReleaser {
    void operator()(IUnknown* Object) const {
        if (Object) Object->Release();
    }
};
using TAccessiblePtr = std::unique_ptr<IAccessible, TReleaser>;

// The object a window answers for ObjectId (OBJID_CLIENT, OBJID_TITLEBAR, ...).
inline TAccessiblePtr ObjectOf(HWND Wnd, LONG ObjectId) {
    IAccessible* Object = nullptr;
    EXPECT_EQ(AccessibleObjectFromWindow(Wnd, static_cast<DWORD>(ObjectId), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&Object)),
              S_OK);
    return TAccessiblePtr(Object);
}
inline TAccessiblePtr ClientObject(HWND Wnd) {
    return ObjectOf(Wnd, OBJID_CLIENT);
}

inline VARIANT Part(long Id) {
    VARIANT V;
    VariantInit(&V);
    V.vt = VT_I4;
    V.lVal = Id;
    return V;
}

inline std::string Narrow(BSTR Text) {
    if (!Text) return "";
    const int Length = WideCharToMultiByte(CP_ACP, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    std::string S(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_ACP, 0, Text, -1, S.data(), Length, nullptr, nullptr);
    SysFreeString(Text);
    S.resize(static_cast<std::size_t>(Length > 0 ? Length - 1 : 0));
    return S;
}

inline std::string NameOf(IAccessible* A, long Id) {
    BSTR Name = nullptr;
    A->get_accName(Part(Id), &Name);
    return Narrow(Name);
}

inline long RoleOf(IAccessible* A, long Id) {
    VARIANT Role;
    VariantInit(&Role);
    EXPECT_EQ(A->get_accRole(Part(Id), &Role), S_OK);
    return Role.lVal;
}

inline long StateOf(IAccessible* A, long Id) {
    VARIANT State;
    VariantInit(&State);
    EXPECT_EQ(A->get_accState(Part(Id), &State), S_OK);
    return State.lVal;
}


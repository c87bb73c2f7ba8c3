#pragma once
// The host form of the control and widget tests: a shown form for each test, a check that the
// test leaves no windows or GDI objects behind, and the system's own modal windows of this
// thread (dialogs, popup menus) that a test answers.
#include "VclTestSupport.h"
#include "vcl/Forms.h"
#include "vcl/WinUtils.h"

#include <gtest/gtest.h>

#include <utility>

inline HWND FindThreadDialog() {
    return FindThreadWindow("#32770");
}
inline HWND FindThreadMenu() {
    return FindThreadWindow("#32768");
}
inline bool DialogShown() {
    return FindThreadDialog() != nullptr;
}
inline bool MenuShown() {
    return FindThreadMenu() != nullptr;
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // 400 x 300 at (100, 100), shown and active; deleted with what it owns after the test.
    TForm* Form = nullptr;

private:
    TResourceCount Before;
};

// A child of Parent, owned by it, at the given bounds; Args follow the owner to the constructor.
template <class T, class... TArgs>
T* MakeChild(TWinControl* Parent, int Left, int Top, int Width, int Height, TArgs&&... Args) {
    auto* C = new T(Parent, std::forward<TArgs>(Args)...);
    C->SetBounds(Left, Top, Width, Height);
    C->SetParent(Parent);
    return C;
}

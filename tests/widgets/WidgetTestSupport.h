#pragma once
// What the widget tests add to the shared scripted input: the system's own modal windows of
// this thread (dialogs, popup menus), and a shown host form with a check that a test leaves no
// windows or GDI objects behind.
#include "VclTestSupport.h"
#include "vcl/Forms.h"
#include "vcl/WinUtils.h"

#include <gtest/gtest.h>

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

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // 400 x 300 at (100, 100), shown and active; deleted with what it owns after the test.
    TForm* Form = nullptr;

private:
    TResourceCount Before;
};

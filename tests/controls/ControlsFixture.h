#pragma once
// A shown host form for each test and a check that the test leaves no windows or GDI objects.
#include "VclTestSupport.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // 400 x 300 at (100, 100), shown; deleted (with its children) after the test.
    TForm* Form = nullptr;

private:
    TResourceCount Before;
};

// A windowed child of Parent at the given bounds.
template <class T> T* MakeChild(TWinControl* Parent, int Left, int Top, int Width, int Height) {
    auto* C = new T(Parent);
    C->SetBounds(Left, Top, Width, Height);
    C->SetParent(Parent);
    return C;
}

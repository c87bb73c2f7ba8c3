#pragma once
// A shown, active form for each caption test, with a check that the test leaves no windows or
// GDI objects behind, and the pictures the caption paints.
#include "VclTestSupport.h"
#include "vcl/WinUtils.h"
#include "veskCap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline bool MenuShown() {
    return FindThreadWindow("#32768") != nullptr;
}

class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The form wears a new caption; the form owns it.
    TVeskCaption* Wear(TCustomForm* AForm);
    // A 400 x 300 form at (X, Y), shown and active.
    static TForm* ShownForm(int X = 100, int Y = 100);

    // 400 x 300 at (100, 100), shown and active; deleted with what it owns after the test.
    TForm* Form = nullptr;

private:
    TResourceCount Before;
};

// An MDI frame at (50, 50), 500 x 400, shown, with a 200 x 150 child that it owns.
struct TMdiForms {
    std::unique_ptr<TForm> Frame;
    TForm* Child;
};
TMdiForms MakeMdiForms();

// The screen point of a point in the form's window coordinates.
TPoint ScreenOf(TCustomForm* Form, TPoint WindowPoint);
TPoint CentreOf(const TRect& R);
// The form's whole window as on the screen.
std::unique_ptr<TBitmap> CaptureFrame(TCustomForm* Form);
// What Paint draws into a bitmap as large as the caption's window area, filled with Fill first.
std::unique_ptr<TBitmap> PaintLayer(TVeskCaption* Caption, TColor Fill,
                                    const std::function<void(HDC)>& Paint);

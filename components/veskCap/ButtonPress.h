#pragma once
// A left press on a caption button: drawn pressed while the cursor is over it, unpressed again
// when the loop ends, however it ends.
#include "veskCap.h"

#include "vcl/CaptureLoop.h"

class TCaptionButtonPress : TCaptureLoop {
public:
    explicit TCaptionButtonPress(TVeskCaptionSystemButton& Button);
    ~TCaptionButtonPress() override;

    // Runs the press: true when the left button was released over the button.
    bool ReleasedOver();

protected:
    // Escape ends the press without a click.
    void KeyMessage(const MSG& Msg) override;
    void MouseMoved() override;
    void LeftButtonUp() override;

private:
    TVeskCaptionSystemButton& FButton;
    bool FReleased = false;
};

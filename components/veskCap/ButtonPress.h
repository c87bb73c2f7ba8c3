#pragma once
// A left press on a caption button: drawn pressed while the cursor is over it, unpressed again
// when the loop ends, however it ends.
#include "PressLoop.h"
#include "veskCap.h"

class TCaptionButtonPress : TCaptionPressLoop {
public:
    explicit TCaptionButtonPress(TVeskCaptionSystemButton& Button);
    ~TCaptionButtonPress() override;

    // Runs the press: true when the left button was released over the button.
    bool ReleasedOver();

protected:
    void MouseMoved() override;

private:
    TVeskCaptionSystemButton& FButton;
};

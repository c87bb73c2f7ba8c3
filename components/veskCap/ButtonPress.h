#pragma once
// A left press on a caption button: drawn pressed while the cursor is over it, unpressed again
// when the loop ends, however it ends.
#include "CaptureLoop.h"
#include "veskCap.h"

class TCaptionButtonPress : public TCaptureLoop {
public:
    explicit TCaptionButtonPress(TVeskCaptionSystemButton& Button);
    ~TCaptionButtonPress() override;

protected:
    void MouseMoved() override;

private:
    TVeskCaptionSystemButton& FButton;
};

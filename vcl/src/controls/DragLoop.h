#pragma once
// The modal loop of a drag between controls: it holds the mouse capture for the dragged control,
// finds the target under the cursor, asks it through CM_DRAG and shows its answer as the cursor.
// The capture and the cursor go back on every way out: a drop, Escape, the right button, a lost
// capture, a quit message, the dragged control going away, an exception from a handler.
#include "vcl/CaptureLoop.h"
#include "vcl/Controls.h"
#include "vcl/GdiGuards.h"

#include <functional>
#include <memory>
#include <optional>

// The dragged control's own steps, which it hands the loop: asked for its drag object at the
// start (OnStartDrag), told where it ended (OnEndDrag).
struct TDragSourceSteps {
    std::function<void(TDragObject*& DragObject)> Start;
    std::function<void(TObject* Target, int X, int Y)> End;
};

class TDragLoop : TCaptureLoop {
public:
    // Takes the capture (for a graphic control, its parent's window), then starts the source.
    TDragLoop(TControl* Control, TDragSourceSteps Source, bool Immediate, int Threshold);
    ~TDragLoop() override;

    // Handles the thread's messages until the drag ends. OnEndDrag is raised in any case, with
    // no target unless the drop was accepted.
    void Drag();
    // Ends the drag: dropped on the target under the cursor when it accepts, else cancelled.
    void Done(bool Drop);

    // The loop running now, nil when no drag runs.
    static TDragLoop* Active();
    TControl* Control() const { return FControl; }
    // A control going away leaves the drag: as its source the drag ends quietly.
    static void ControlDestroyed(const TControl* Control);

private:
    void KeyMessage(const MSG& Msg) override;
    void MouseMoved() override;
    void LeftButtonUp() override;
    void LeftButtonDown() override {}
    void RightButtonDown() override;
    void DragTo(TPoint Pos);
    // Sends CM_DRAG to the current target; true when it accepts.
    bool SendDrag(TDragMessage Message);
    void Finish(TControl* Target, TPoint Pos, bool Accepted);
    void GiveBack();

    TControl* FControl;
    TDragSourceSteps FSource;
    std::unique_ptr<TDragControlObject> FOwnObject;
    TDragObject* FObject = nullptr;
    TPoint FStartPos;
    int FThreshold;
    bool FStarted;
    bool FEnded = false;
    bool FFinished = false;
    bool FGivenBack = false;
    // Given back with the capture, before the drop's handlers run.
    std::optional<TCursorGuard> FCursor;
};

#pragma once
// The demo's caption bar: a form that wears the gradient caption and can take it off again,
// small forms showing each set of caption buttons, and an MDI frame whose maximized child
// wears it.
#include "vcl/Forms.h"
#include "veskCap.h"

#include <memory>
#include <string>
#include <vector>

class TCaptionedForm : public TForm {
public:
    explicit TCaptionedForm(TComponent* AOwner);
    // Nil while the form wears its own caption.
    TVeskCaption* GetCaptionBar() const { return FCaptionBar; }
    void SetWearsCaption(bool Value);

private:
    TVeskCaption* FCaptionBar = nullptr;
};

// One small form per button set (sizeable, minimize only, dialog with help, tool window),
// stacked from (X, Y) down.
std::vector<std::unique_ptr<TForm>> MakeButtonSetForms(int X, int Y);

// An MDI frame with two children wearing the caption, the second one maximized.
class TCaptionMdiForm : public TForm {
public:
    explicit TCaptionMdiForm(TComponent* AOwner);
};

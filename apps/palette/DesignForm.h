#pragma once
// The form that the palette host places components on. It is in design state, as a designer's
// form is: docks show their outline, bars placed on a dock snap to its rows, nothing runs.
#include "vcl/Forms.h"

#include <string>

class TDesignForm : public TForm {
public:
    explicit TDesignForm(TComponent* AOwner);

    // Makes a component of the registered class ClassName, names it after its class (TDockKel:
    // DockKel1, DockKel2, ...) and, for a control, puts it into the newest container placed that
    // takes it, else onto the form itself. EInvalidOperation (with the container's reason) when
    // none takes it, EClassNotFound for an unknown class; the component is then gone again.
    TComponent* Place(const std::string& ClassName);

    // The form with everything on it as form text, and back: reading replaces what is there.
    std::string SaveToText();
    void LoadFromText(const std::string& Text);
    void SaveToFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName);
    // Takes everything off, as before the packages of its classes are unloaded.
    void Clear();

protected:
    // The designer frames and shows its form itself: the class library leaves a form in design
    // state as it is.
    void CreateParams(TCreateParams& Params) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;

private:
    std::string UniqueName(const std::string& ClassName) const;
    void PutIntoContainer(TControl* Control);
};

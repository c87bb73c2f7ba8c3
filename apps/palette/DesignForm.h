#pragma once
// The form that the palette host places components on. It is in design state, as a designer's
// form is: docks show their outline, bars placed on a dock snap to its rows, nothing runs.
// Components that are no controls show as their palette image.
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>
#include <vector>

// What the design form shows for a component that is no control: its palette image, as a
// designer shows one. It belongs to the host, not to the designed form, and is never saved.
class TComponentIcon : public TGraphicControl {
public:
    TComponentIcon(TComponent* Component, std::unique_ptr<TBitmap> Image);
    TComponent* Component() const { return FComponent; }

protected:
    void Paint() override;

private:
    TComponent* FComponent;
    std::unique_ptr<TBitmap> FImage;
};

class TDesignForm : public TForm {
public:
    explicit TDesignForm(TComponent* AOwner);
    ~TDesignForm() override;

    // Makes a component of the registered class ClassName and names it after its class
    // (TDockKel: DockKel1, DockKel2, ...). A control goes into the innermost container under At
    // (client coordinates of the form) that takes it, else onto the form, at At or, where that
    // is taken, the next free place; any other component shows as its palette image there.
    // EInvalidOperation (with the container's reason) when nothing takes it, EClassNotFound
    // for an unknown class; the component is then gone again.
    TComponent* Place(const std::string& ClassName, TPoint At);

    // The form with everything on it as form text, and back: reading replaces what is there.
    std::string SaveToText();
    void LoadFromText(const std::string& Text);
    void SaveToFile(const std::string& FileName);
    void LoadFromFile(const std::string& FileName);
    // Takes everything off, as before the packages of its classes are unloaded.
    void Clear();
    // The palette image shown for Component; nullptr for a control.
    TComponentIcon* IconOf(const TComponent* Component) const;

protected:
    // The designer frames and shows its form itself: the class library leaves a form in design
    // state as it is.
    void CreateParams(TCreateParams& Params) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    // A form read from text gets the frame its border icons call for.
    void Loaded() override;

private:
    std::string UniqueName(const std::string& ClassName) const;
    void PutIntoContainer(TControl* Control, TPoint At);
    void AddIcon(TComponent* Component, TPoint At);

    std::vector<std::unique_ptr<TComponentIcon>> FIcons;
};

// The first place from Wanted on (left to right, then row by row) where Control, inside
// Container, overlaps none of the container's other controls.
TPoint FreePosition(const TWinControl* Container, const TControl* Control, TPoint Wanted);

#pragma once
// Speed buttons: windowless buttons with a glyph and a caption that act alone or as one of a
// group of which at most one is down.
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

#include <memory>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
extern const TEnumNames ButtonLayoutNames;

// Where the glyph and the caption go on a button face.
struct TButtonFaceLayout {
    TPoint GlyphPos;
    TRect TextBounds;
};

// Places a glyph of GlyphSize and a caption of TextSize in Client. Margin is the distance of
// the first of them from the edge, -1 centres both; Spacing is the gap between them, -1 spreads
// them evenly. A missing glyph or caption (zero width) needs no gap.
TButtonFaceLayout CalcButtonLayout(const TRect& Client, TSize GlyphSize, TSize TextSize,
                                   TButtonLayout Layout, int Margin, int Spacing);

class TSpeedButton : public TGraphicControl {
public:
    // The look of the face: the glyph strip's cells come in this order.
    enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    // A strip of NumGlyphs cells: up, disabled, down, held down. Missing cells borrow the up
    // cell; a missing disabled cell is an embossed silhouette of it. The bottom-left pixel's
    // colour is transparent.
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    int NumGlyphs() const { return FNumGlyphs; }
    // 1 to 4; other values are ignored.
    void SetNumGlyphs(int Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool Down() const { return FDown; }
    // Only a button of a group can be down; a down button of a group without AllowAllUp goes
    // up only when another one of the group goes down.
    void SetDown(bool Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    // Shared by every button of the group.
    void SetAllowAllUp(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    TButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

    void Click() override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMSysColorChange(TMessage& Message) override;
    void CMDialogChar(TCMDialogChar& Message) override;

private:
    void GlyphChanged(TObject* Sender);
    void UpdateExclusive();
    void CMButtonPressed(TMessage& Message);
    // The cells of the glyph strip, made when first drawn.
    TCustomImageList* Cells();
    TSize GlyphSize() const;
    void DrawFace(TCanvas* Canvas, const TRect& Client);
    void DrawCaption(TCanvas* Canvas, const TRect& Bounds);

    std::unique_ptr<TBitmap> FGlyph;
    std::unique_ptr<TImageList> FCells;
    int FNumGlyphs = 1;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FAllowAllUp = false;
    bool FFlat = false;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    TButtonState FState = bsUp;
    bool FDragging = false;
    bool FMouseInControl = false;
};

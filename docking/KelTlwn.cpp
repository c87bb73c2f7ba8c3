// The client-area tool window: its stored client size, the frame added around it, and the
// size saved with its position.
#include "KelTlwn.h"

#include <algorithm>

// Keeps a client size for the tool window and converts between it and the outer size.
// SetClientAreaSize adds the current frame to a wanted client size, and SizeChanging takes the
// frame off again to record the stored size. The docking queries GetBarSize and OrderControls
// answer from that stored size, and so does saving, so none of them depends on how far a dock has
// stretched the window. Without a parent, outer and client size are treated as the same.
bool RegisterKelTlwnClasses() {
    static const bool Registered = (RegisterClasses<TToolWindowKel>(), true);
    return Registered;
}

namespace {

// A stored size no save could have written (negative, or past what a window can be) is brought
// into range rather than given to the window.
int SensibleClientSize(int Value) {
    // For example -5 becomes 0 and 40000 becomes 32767.
    return std::clamp(Value, 0, 32767);
}

} // namespace

TToolWindowKel::TToolWindowKel(TComponent* AOwner) : TCustomToolWindowKel(AOwner) {
    // Without a parent there is no frame: the stored client size becomes 32 x 32.
    const int Size = KelArt::TScale{CurrentDpi()}(KelArt::ToolWindowClientSize);
    SetBounds(Left(), Top(), Size, Size);
}

const TPropertyTable& TToolWindowKel::ClassProperties() {
    // Built once at the first call and chained to the base class's table.
    static const TPropertyTable Table = [] {
        using C = TToolWindowKel;
        TPropertyTable T(&TCustomToolWindowKel::ClassProperties());
        T.Integer<C>("ClientAreaHeight", &C::ClientAreaHeight, &C::SetClientAreaHeight);
        T.Integer<C>("ClientAreaWidth", &C::ClientAreaWidth, &C::SetClientAreaWidth);
        // The 32 here and in the next line equals the fields' initial values in the header, in
        // unscaled units.
        T.Integer<C>("MinClientHeight", &C::MinClientHeight, &C::SetMinClientHeight, 32);
        T.Integer<C>("MinClientWidth", &C::MinClientWidth, &C::SetMinClientWidth, 32);
        T.Boolean<C>("Resizable", &C::Resizable, &C::SetResizable, true);
        return T;
    }();
    return Table;
}

void TToolWindowKel::SizeChanging(int AWidth, int AHeight) {
    TCustomToolWindowKel::SizeChanging(AWidth, AHeight);
    const bool Framed = Parent() != nullptr;
    // The frame is measured from the present size: at Width 108 and ClientWidth 100, a new outer
    // width of 158 stores 158 - 8 = 150.
    FStoredClientWidth = AWidth - (Framed ? Width() - ClientWidth() : 0);
    FStoredClientHeight = AHeight - (Framed ? Height() - ClientHeight() : 0);
}

void TToolWindowKel::GetBarSize(int& ASize, TDockType DockType) {
    // The bar's size is its thickness: the width in a left or right dock, the height otherwise.
    ASize = DockType == dtLeftRight ? FStoredClientWidth : FStoredClientHeight;
}

void TToolWindowKel::GetMinimumSize(int& AClientWidth, int& AClientHeight) {
    const KelArt::TScale Scale{CurrentDpi()};
    AClientWidth = Scale(FMinClientWidth);
    AClientHeight = Scale(FMinClientHeight);
}

TPoint TToolWindowKel::OrderControls(bool, TDockType, TDockKel*) {
    return {FStoredClientWidth, FStoredClientHeight};
}

int TToolWindowKel::ClientAreaWidth() const {
    return Parent() ? ClientWidth() : Width();
}

int TToolWindowKel::ClientAreaHeight() const {
    return Parent() ? ClientHeight() : Height();
}

void TToolWindowKel::SetClientAreaWidth(int Value) {
    // The other dimension is passed as it is now, not as stored.
    SetClientAreaSize(Value, ClientAreaHeight());
}

void TToolWindowKel::SetClientAreaHeight(int Value) {
    SetClientAreaSize(ClientAreaWidth(), Value);
}

void TToolWindowKel::SetClientAreaSize(int AWidth, int AHeight) {
    if (!Parent()) {
        SetBounds(Left(), Top(), AWidth, AHeight);
        return;
    }
    const TRect R = ClientRect();
    // The client rectangle starts at 0, so Width() - R.Right is the frame's share: 108 - 100 + 150
    // gives an outer width of 158.
    SetBounds(Left(), Top(), Width() - R.Right + AWidth, Height() - R.Bottom + AHeight);
}

void TToolWindowKel::ReadPositionData(TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                                      void* Context) {
    TCustomToolWindowKel::ReadPositionData(ReadInt, ReadString, Context);
    if (!Resizable()) return;
    // Both values are read before either is applied, because applying them changes the stored size
    // that serves as the default.
    const int H = ReadInt(Name(), "ClientHeight", FStoredClientHeight, Context);
    const int W = ReadInt(Name(), "ClientWidth", FStoredClientWidth, Context);
    SetClientAreaSize(SensibleClientSize(W), SensibleClientSize(H));
}

void TToolWindowKel::WritePositionData(TSaveIntegerProc WriteInt, TSaveStringProc WriteString,
                                       void* Context) {
    TCustomToolWindowKel::WritePositionData(WriteInt, WriteString, Context);
    WriteInt(Name(), "ClientWidth", FStoredClientWidth, Context);
    WriteInt(Name(), "ClientHeight", FStoredClientHeight, Context);
}

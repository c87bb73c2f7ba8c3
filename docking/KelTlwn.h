#pragma once
// The tool window with a free client area: the application's controls inside are aligned by
// the class library, and the window keeps one client size, docked and floating alike.
#include "Kel.h"

class TToolWindowKel : public TCustomToolWindowKel {
public:
    explicit TToolWindowKel(TComponent* AOwner);

    // The smallest client size the user can size the floating window to, at 96 DPI (scaled to
    // the window's); read at each sizing.
    int MinClientWidth() const { return FMinClientWidth; }
    void SetMinClientWidth(int Value) { FMinClientWidth = Value; }
    int MinClientHeight() const { return FMinClientHeight; }
    void SetMinClientHeight(int Value) { FMinClientHeight = Value; }

    // The client size the window keeps. It follows only explicit size changes (the
    // application's, the user's, loaded ones), never a dock stretching the window.
    int StoredClientWidth() const { return FStoredClientWidth; }
    int StoredClientHeight() const { return FStoredClientHeight; }

    // The window's client size; without a parent (no frame yet), its outer size.
    int ClientAreaWidth() const;
    void SetClientAreaWidth(int Value);
    int ClientAreaHeight() const;
    void SetClientAreaHeight(int Value);
    // Gives the client area exactly this size around the current frame.
    void SetClientAreaSize(int AWidth, int AHeight);

    void GetBarSize(int& ASize, TDockType DockType) override;
    void GetMinimumSize(int& AClientWidth, int& AClientHeight) override;
    // The stored client size for every dock; the class library places the children.
    TPoint OrderControls(bool CanMoveControls, TDockType WrapDockType,
                         TDockKel* DockingTo) override;
    void SizeChanging(int AWidth, int AHeight) override;
    // The client size is saved as "ClientWidth" and "ClientHeight", and read back only while
    // the window is Resizable.
    void ReadPositionData(TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                          void* Context) override;
    void WritePositionData(TSaveIntegerProc WriteInt, TSaveStringProc WriteString,
                           void* Context) override;

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    int FMinClientWidth = 32;
    int FMinClientHeight = 32;
    int FStoredClientHeight = 32;
    int FStoredClientWidth = 32;
};

// Form text names the client-area tool window: every program that includes this header registers them for
// streaming at start-up, also when it compiles the units in and no code of its own names them.
bool RegisterKelTlwnClasses();
namespace {
[[maybe_unused]] const bool KelTlwnClassesDone = RegisterKelTlwnClasses();
} // namespace

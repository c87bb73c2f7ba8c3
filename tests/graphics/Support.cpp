#include "Support.h"

#include <winternl.h>

#include <cstdint>

namespace {
struct THandleEntry {
    std::uint64_t Object;
    std::uint16_t ProcessId;
    std::uint16_t Count;
    std::uint16_t Unique;
    std::uint8_t Type;
    std::uint8_t Flags;
    std::uint64_t User;
};
constexpr int HandleTableSize = 0x10000;
constexpr std::size_t PebGdiHandleTable = 0xF8;
} // namespace

int GdiObjectCount() {
    if (DWORD N = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(N);
    using TQuery = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    static const auto Query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION Info = {};
    if (!Query ||
        Query(GetCurrentProcess(), ProcessBasicInformation, &Info, sizeof(Info), nullptr) != 0)
        return -1;
    auto* Peb = reinterpret_cast<std::uint8_t*>(Info.PebBaseAddress);
    auto* Table = *reinterpret_cast<const THandleEntry**>(Peb + PebGdiHandleTable);
    if (!Table) return -1;
    const auto Pid = static_cast<std::uint16_t>(GetCurrentProcessId());
    int N = 0;
    for (int I = 0; I < HandleTableSize; ++I)
        if (Table[I].Type != 0 && (Table[I].ProcessId == 0 || Table[I].ProcessId == Pid)) ++N;
    return N;
}

namespace {
// The system makes some objects of its own on first use (font caches, stock objects); they
// are made here, before any test counts.
void WarmUp() {
    static bool Done = false;
    if (Done) return;
    Done = true;
    TBitmap B(16, 16, pf24bit);
    TCanvas* C = B.Canvas();
    C->TextOut(0, 0, "Warm up");
    TRect R = Rect(0, 0, 16, 16);
    C->DrawText("&Warm up", R, DT_CALCRECT);
    TBitmap Mono(8, 8);
    Mono.SetMonochrome(true);
    C->Draw(0, 0, &Mono);
}
} // namespace

GdiLeakTest::GdiLeakTest() {
    WarmUp();
    Before = GdiObjectCount();
    EXPECT_GT(Before, 0) << "no way to count GDI objects here";
}

GdiLeakTest::~GdiLeakTest() {
    EXPECT_EQ(GdiObjectCount(), Before) << "GDI objects leaked";
}

std::unique_ptr<TBitmap> FilledBitmap(int Width, int Height, TColor Color, TPixelFormat Format) {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(Format);
    B->Canvas()->Brush()->SetColor(Color);
    B->SetSize(Width, Height);
    return B;
}

TColor PixelOf(const TBitmap& Bitmap, int X, int Y) {
    return Bitmap.ColorPixels()[static_cast<std::size_t>(Y) * Bitmap.Width() + X];
}

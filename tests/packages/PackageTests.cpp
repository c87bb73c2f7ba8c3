// The package DLLs loaded the way the designer loads them, by a program that does not link them;
// built for both editions of the class library.
#include "Orvo.h"
#include "vcl/GdiGuards.h"
#include "vcl/Packages.h"
#if VCL_EDITION >= 4
#include "VclTestSupport.h"
#include "vcl/Forms.h"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

namespace {

using Names = std::vector<std::string>;

// Unloads the package at the end of the test, whatever happened in it.
class TLoadedForTest {
public:
    // If loading throws, the object was never constructed and its destructor does not run, so
    // there is nothing to unload.
    explicit TLoadedForTest(const std::string& FileName) : FModule(LoadPackage(FileName)) {}
    ~TLoadedForTest() {
        // A test may already have unloaded the package itself. Unloading it twice throws
        // EPackageError, and an exception leaving a destructor would end the program.
        if (LoadedPackageInfo(FModule)) UnloadPackage(FModule);
    }
    // A copy would be a second owner of the same module.
    TLoadedForTest(const TLoadedForTest&) = delete;
    TLoadedForTest& operator=(const TLoadedForTest&) = delete;
    HMODULE Module() const { return FModule; }

private:
    HMODULE FModule;
};

// Keeps the palette's order, so comparing the result with a list checks the order of the classes
// as well as their presence.
Names ClassesOn(const std::string& Page) {
    Names Result;
    for (const TPaletteEntry& E : PalettePage(Page))
        Result.push_back(E.Class.ClassName);
    return Result;
}

struct TImageFacts {
    int Width;
    int Height;
    int Colours;
    friend bool operator==(const TImageFacts&, const TImageFacts&) = default;
};

// Lets a failed comparison print readable facts. It has to stay in the namespace of TImageFacts,
// where the test library's printing finds it by argument type.
std::ostream& operator<<(std::ostream& Out, const TImageFacts& F) {
    return Out << F.Width << "x" << F.Height << " with " << F.Colours << " colours";
}

// Size and colour count as the bitmap resource records them; nothing when there is none.
std::optional<TImageFacts> ImageOf(HMODULE Module, const std::string& Name) {
    HRSRC Found = FindResourceA(Module, Name.c_str(), MAKEINTRESOURCEA(2)); // RT_BITMAP
    if (!Found) return std::nullopt;
    // A bitmap resource has no file header; its data begins directly with the info header.
    const auto* Info =
        static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(Module, Found)));
    // A biClrUsed of zero means the full colour table for the bit depth: 4 bits per pixel give 1
    // << 4 = 16 colours.
    const int Colours = Info->biClrUsed ? static_cast<int>(Info->biClrUsed) : 1 << Info->biBitCount;
    return TImageFacts{Info->biWidth, Info->biHeight, Colours};
}

// The message LoadPackage fails with; empty when it loads (the package is unloaded again).
std::string LoadError(const std::string& FileName) {
    // Only package errors become a message. Any other exception leaves the function and fails the
    // calling test.
    try {
        UnloadPackage(LoadPackage(FileName));
    } catch (const EPackageError& E) {
        return E.Message();
    }
    return {};
}

// Looking up the handle adds no reference, so the check itself cannot keep a DLL in memory.
bool Mapped(const char* FileName) {
    return GetModuleHandleA(FileName) != nullptr;
}

#if VCL_EDITION >= 4
// The names differ by edition and the tests below use only these constants. The other edition's
// file serves as the package that must be refused.
constexpr const char* OrvoFile = "Orvo40.dll";
constexpr const char* OtherEditionFile = "Orvo30.dll";
const TPackageDescription OrvoDescription{"Orvo40", "Orvo components", true, {"Vclx40", "vcl40"}};
const Names OrvoUnits{"Orvo", "backup", "SysInit", "veskCap"};
#else
constexpr const char* OrvoFile = "Orvo30.dll";
constexpr const char* OtherEditionFile = "Orvo40.dll";
const TPackageDescription OrvoDescription{"Orvo30", "Orvo components", true, {"vclx30", "vcl30"}};
const Names OrvoUnits{"Orvo30", "backup", "SysInit", "veskCap"};
#endif

// The assertion returns from this helper only; the calling test goes on after a missing
// description.
void ExpectDescription(HMODULE Module, const TPackageDescription& Expected) {
    const TPackageDescription* Found = FindPackage(Module);
    ASSERT_NE(Found, nullptr);
    EXPECT_EQ(Found->Name, Expected.Name);
    EXPECT_EQ(Found->Description, Expected.Description);
    EXPECT_EQ(Found->DesignTimeOnly, Expected.DesignTimeOnly);
    EXPECT_EQ(Found->Requires, Expected.Requires);
}

// Module must be a loaded package, since the information pointer is used unchecked. Units come in
// recorded order, which is not the order they are initialised in.
Names UnitNames(HMODULE Module) {
    Names Result;
    for (const TPackageUnit& U : LoadedPackageInfo(Module)->Units)
        Result.push_back(U.Name);
    return Result;
}

TEST(ComponentPackage, OrvoHoldsItsUnitsDescriptionPagesAndTheCaptionImage) {
    TLoadedForTest Orvo(OrvoFile);
    ExpectDescription(Orvo.Module(), OrvoDescription);
    EXPECT_EQ(UnitNames(Orvo.Module()), OrvoUnits);
    EXPECT_EQ(ClassesOn("QV"), Names{"TBackupFile"});
    EXPECT_EQ(ClassesOn("Vesk"), Names{"TVeskCaption"});
    EXPECT_EQ(ImageOf(Orvo.Module(), "TVESKCAPTION"), (TImageFacts{16, 16, 16}));
    // The backup component shows the designer's default image.
    EXPECT_EQ(ImageOf(Orvo.Module(), "TBACKUPFILE"), std::nullopt);
    // No other package is loaded here, so every palette entry must name this module.
    for (const TPaletteEntry& E : PaletteEntries())
        EXPECT_EQ(E.Module, Orvo.Module()) << E.Class.ClassName;
}

// The inner block ends the package's life, so the checks after it see the state that unloading
// leaves.
TEST(ComponentPackage, UnloadingTakesThePagesAndClassesAndUnmapsTheDll) {
    {
        TLoadedForTest Orvo(OrvoFile);
        ASSERT_NE(GetClass("TBackupFile"), nullptr);
        EXPECT_EQ(LoadedPackages(), std::vector<HMODULE>{Orvo.Module()});
    }
    EXPECT_TRUE(PaletteEntries().empty());
    EXPECT_EQ(GetClass("TBackupFile"), nullptr);
    EXPECT_TRUE(LoadedPackages().empty());
    EXPECT_FALSE(Mapped(OrvoFile));
}

TEST(ComponentPackage, LoadingAndUnloadingMistakesGiveClearErrorsAndLeaveTheRegistryAsItWas) {
    char Temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, Temp);
    const std::string NotAPackage = std::string(Temp) + "not-a-package.dll";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // loading is tried.
    std::ofstream(NotAPackage) << "plain text, no program";
    TScopeExit RemoveFile([&] { DeleteFileA(NotAPackage.c_str()); });
    const std::string Library = ClassLibraryPackageName() + ".dll";
    const std::string OtherEdition = OtherEditionFile;
    // Error is the start of the expected message, not all of it: where the text goes on after the
    // listed part, the rest is not compared. For the other edition, the first six characters of
    // "Orvo30.dll" give the package name "Orvo30".
    struct TCase {
        std::string File;
        std::string Error;
    } Cases[] = {
        {Library, "'" + Library + "' is not a package: it has no package information"},
        {"missing-package.dll", "Cannot load package 'missing-package.dll': "},
        {NotAPackage, "Cannot load package '" + NotAPackage + "': "},
        {OtherEdition, "Package '" + OtherEdition.substr(0, 6) + "' needs the class library "},
    };
    // Each failure must leave palette and package list empty, or the next case would start from a
    // changed registry.
    for (const TCase& C : Cases) {
        EXPECT_EQ(LoadError(C.File).substr(0, C.Error.size()), C.Error) << C.File;
        EXPECT_TRUE(PaletteEntries().empty()) << C.File;
        EXPECT_TRUE(LoadedPackages().empty()) << C.File;
    }
    EXPECT_FALSE(Mapped(OtherEditionFile));

    // A class of the package already on the palette for the program: its registration fails,
    // and nothing of the package stays.
    RegisterComponents("Backups",
                       {{"TBackupFile", [](TComponent* Owner) { return new TComponent(Owner); }}});
    EXPECT_EQ(LoadError(OrvoFile), "Cannot load package '" + std::string(OrvoFile) +
                                       "': Class TBackupFile is already registered on palette "
                                       "page Backups");
    EXPECT_EQ(PalettePages(), Names{"Backups"});
    EXPECT_FALSE(Mapped(OrvoFile));
    // The streaming registration the package's start-up made is taken back with its code.
    std::unique_ptr<TComponent> Made((*GetClass("TBackupFile"))(nullptr));
    // The program's factory makes a plain TComponent, so this class name shows that the lookup
    // reaches the program's registration again and not the package's.
    EXPECT_EQ(Made->ClassName(), "TComponent");
    // A null name gives the handle of the program itself. Without taking its registration back,
    // the next load would fail on the same duplicate class.
    UnregisterModule(GetModuleHandleA(nullptr));

    TLoadedForTest Orvo(OrvoFile);
    // Refusing the second load must not disturb the first: the page and the single list entry are
    // checked again right after.
    EXPECT_EQ(LoadError(OrvoFile), "Package '" + OrvoDescription.Name + "' is already loaded");
    EXPECT_EQ(ClassesOn("QV"), Names{"TBackupFile"});
    EXPECT_EQ(LoadedPackages(), std::vector<HMODULE>{Orvo.Module()});
    // Unloaded by hand here; the guard's destructor then finds no package information and does
    // nothing.
    UnloadPackage(Orvo.Module());
    EXPECT_FALSE(Mapped(OrvoFile));
    // Tries a handle whose package is already gone and the handle of the program, which never was
    // a package.
    for (HMODULE Never : {Orvo.Module(), GetModuleHandleA(nullptr)}) {
        try {
            UnloadPackage(Never);
            ADD_FAILURE() << "unloaded a module that is not a loaded package";
        } catch (const EPackageError& E) {
            EXPECT_STREQ(E.what(), "No package is loaded from that module");
        }
    }
}

// ---- initialisation order ----

Names Log;
// The number is a template argument so that each unit in the table below gets a distinct function
// that takes no arguments.
template <int N> void Record(const char* What) {
    Log.push_back(What + std::to_string(N));
}
template <int N> void Init() {
    Record<N>("init ");
}
template <int N> void Done() {
    Record<N>("done ");
}

// Following Pack's uses gives SysInit, then Reg's B and A. A needs C first, and C's use of A
// closes the cycle, so C comes before A. Reg and Pack follow, and Lone, used by none, comes last.
// "Classes" is no unit of the table and adds nothing.
TEST(ComponentPackage, UnitsStartAfterTheUnitsTheyUseAndEndInReverse) {
    // Recorded out of dependency order, with a cycle (C and A) and a name from outside.
    const TPackageInfo Info{{"Pack", "", true, {}},
                            {
                                {"Pack", {"SysInit", "Reg"}, Init<0>, Done<0>},
                                {"Reg", {"B", "A", "Classes"}, Init<1>, Done<1>},
                                {"A", {"C"}, Init<2>, Done<2>},
                                {"SysInit", {}},
                                {"B", {}, Init<4>, Done<4>},
                                {"C", {"A"}, Init<5>, Done<5>},
                                {"Lone", {}, Init<6>, Done<6>},
                            }};
    Names Order;
    for (const TPackageUnit* U : InitializationOrder(Info))
        Order.push_back(U->Name);
    EXPECT_EQ(Order, (Names{"SysInit", "B", "C", "A", "Reg", "Pack", "Lone"}));

    // The log is shared by the recording functions, so it is emptied before the run.
    Log.clear();
    InitializePackage(Info);
    FinalizePackage(Info);
    // SysInit has neither function and leaves no entry: six units log twice each, the second half
    // mirroring the first.
    EXPECT_EQ(Log, (Names{"init 4", "init 5", "init 2", "init 1", "init 0", "init 6", "done 6",
                          "done 0", "done 1", "done 2", "done 5", "done 4"}));
}

#if VCL_EDITION >= 4

TEST(DockingPackage, KelHoldsItsUnitsDescriptionAndThePageInDocumentedOrderWithImages) {
    TLoadedForTest Kel("Kel_d4.dll");
    ExpectDescription(Kel.Module(), {"Kel_d4", "Kel Components", true, {"vcl40"}});
    EXPECT_EQ(UnitNames(Kel.Module()), (Names{"Kel_d4", "KelReg", "KelCtls", "KelCmn", "SysInit",
                                              "KelVers", "KelTlwn", "Kel", "KelCnst", "KelTlbr"}));
    const Names Page{"TDockKel",          "TToolbarKel",    "TToolWindowKel",
                     "TToolbarButtonKel", "TToolbarSepKel", "TEditKel"};
    // The image resource carries the class name in upper case, and the palette entries checked
    // below must give that same name.
    for (const std::string& Class : Page)
        EXPECT_EQ(ImageOf(Kel.Module(), UpperCase(Class)), (TImageFacts{24, 24, 16})) << Class;
    EXPECT_EQ(PalettePages(), Names{"Kel"});
    EXPECT_EQ(ClassesOn("Kel"), Page);
    for (const TPaletteEntry& E : PalettePage("Kel"))
        EXPECT_EQ(E.ImageName, UpperCase(E.Class.ClassName));
}

TEST(DockingPackage, BothPackagesSharePalettesAndUnloadEachOnItsOwn) {
    TLoadedForTest Kel("Kel_d4.dll");
    {
        TLoadedForTest Orvo(OrvoFile);
        Names Pages = PalettePages();
        // Kel was loaded first, so its page leads. When the inner block ends, the pages of the
        // other package go and Kel's stays.
        EXPECT_EQ(Pages.front(), "Kel");
        EXPECT_EQ(ClassesOn("QV"), Names{"TBackupFile"});
    }
    EXPECT_EQ(PalettePages(), Names{"Kel"});
    EXPECT_EQ(FindPackage(Kel.Module())->Name, "Kel_d4");
}

// A dock with a toolbar made from the package's classes installs the package's window hooks and
// makes windows and GDI objects; once they are gone and the package is unloaded, nothing of it
// may be left, and messages that the hooks would have seen still flow.
TEST(DockingPackage, UnloadingLeavesNoWindowHookOrGdiObjectBehind) {
    WarmUpResources();
    // Counted after the warm-up and before the package loads, so the final comparison covers
    // everything made in between.
    const TResourceCount Before = TResourceCount::Now();
    {
        TLoadedForTest Kel("Kel_d4.dll");
        TForm Form(nullptr);
        Form.SetBounds(40, 40, 300, 200);
        // The class is reached by name through its registered factory, with the form as owner,
        // because this program does not link the package.
        auto* Dock = static_cast<TWinControl*>(FindClass("TDockKel")(&Form));
        Dock->SetParent(&Form);
        auto* Bar = static_cast<TWinControl*>(FindClass("TToolbarKel")(&Form));
        Bar->SetParent(Dock);
        Form.Show();
        PumpMessages();
        EXPECT_GT(TResourceCount::Now().Windows, Before.Windows);
        // The toolbar goes before the dock that is its parent, and both while their code is still
        // mapped. The form, declared after the package guard, is likewise destroyed before the
        // unload.
        delete Bar;
        delete Dock;
        Form.Hide();
        PumpMessages();
    }
    EXPECT_FALSE(Mapped("Kel_d4.dll"));
    EXPECT_TRUE(PaletteEntries().empty());
    {
        TForm Probe(nullptr);
        Probe.Show();
        // Moving and activating a window sends messages through any hook still installed; one left
        // behind would now call code that is no longer mapped.
        SetWindowPos(Probe.Handle(), nullptr, 10, 10, 120, 90, SWP_NOZORDER);
        SendMessageA(Probe.Handle(), WM_ACTIVATEAPP, 1, 0);
        PumpMessages();
    }
    PumpMessages();
    EXPECT_EQ(TResourceCount::Now(), Before) << ToString(TResourceCount::Now());
}

#endif

} // namespace

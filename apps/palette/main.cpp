// The palette host: loads component packages, shows their palette and places their components
// on a design form; --list prints the palette for scripts, --screenshots pictures it.
#include "PaletteForm.h"
#include "PaletteListing.h"

#include "vcl/Packages.h"
#include "vcl/PngImage.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Usage(std::FILE* To) {
    std::fputs("usage: palette [--list | --screenshots FOLDER] [PACKAGE.dll...]\n"
               "  without options  opens the palette with the packages given (more through\n"
               "                   Package > Load...); a button places its component on the\n"
               "                   design form, which Form > Save as... writes as form text\n"
               "  --list           prints one line per palette page (page: classes in palette\n"
               "                   order), then one per package with its description, and exits\n"
               "  --screenshots    writes a picture of each palette page and of a design form\n"
               "                   holding a dock with a toolbar into FOLDER as PNG files,\n"
               "                   prints their paths and exits\n",
               To);
}

struct TOptions {
    bool List = false;
    std::string Screenshots;
    std::vector<std::string> Packages;
};

// False with a message on stderr for a bad command line.
bool ParseOptions(int argc, char** argv, TOptions& Options, bool& Help) {
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        if (Arg == "--help" || Arg == "-h") {
            Help = true;
        } else if (Arg == "--list") {
            Options.List = true;
        } else if (Arg == "--screenshots") {
            if (i + 1 == argc) {
                std::fputs("palette: --screenshots needs a folder\n", stderr);
                return false;
            }
            Options.Screenshots = argv[++i];
        } else if (Arg.starts_with("--")) {
            std::fprintf(stderr, "palette: unknown option '%s' (try --help)\n", argv[i]);
            return false;
        } else {
            Options.Packages.push_back(Arg);
        }
    }
    return true;
}

int List(const std::vector<std::string>& Packages) {
    std::vector<HMODULE> Loaded;
    for (const std::string& File : Packages)
        Loaded.push_back(LoadPackage(File));
    for (const std::string& Line : PaletteListing())
        std::printf("%s\n", Line.c_str());
    for (HMODULE Module : Loaded)
        UnloadPackage(Module);
    return 0;
}

void PumpFor(DWORD Ms) {
    const DWORD Start = GetTickCount();
    while (GetTickCount() - Start < Ms) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// What the screen shows of the window, frame and menu bar as a person sees them.
std::string SavePicture(HWND Wnd, const std::string& Folder, const std::string& Name) {
    RECT R;
    GetWindowRect(Wnd, &R);
    TBitmap Picture;
    Picture.SetPixelFormat(pf24bit);
    Picture.SetSize(R.right - R.left, R.bottom - R.top);
    HDC Screen = GetDC(nullptr);
    BitBlt(Picture.Canvas()->Handle(), 0, 0, Picture.Width(), Picture.Height(), Screen, R.left,
           R.top, SRCCOPY);
    ReleaseDC(nullptr, Screen);
    const std::string Path = IncludeTrailingBackslash(Folder) + Name + ".png";
    SavePng(Picture, Path);
    return Path;
}

// Places ClassName as a click at Offset in Target's client area would (Target nullptr: the
// form's); what it placed, or nullptr when the class is not loaded.
TComponent* PlaceAt(TDesignForm& Form, const char* ClassName, const TControl* Target,
                    TPoint Offset) {
    if (!GetClass(ClassName)) return nullptr;
    const TPoint At = Target ? Form.ScreenToClient(Target->ClientToScreen(Offset)) : Offset;
    return Form.Place(ClassName, At);
}

// A design form as a person fills it: a dock with a toolbar of buttons, a separator and an
// edit, a tool window with a button, the backup component and the caption bar.
void FillDesignForm(TDesignForm& Form) {
    auto* Dock = static_cast<TControl*>(PlaceAt(Form, "TDockKel", nullptr, Point(40, 4)));
    if (!Dock) return;
    auto* Bar = static_cast<TControl*>(PlaceAt(Form, "TToolbarKel", Dock, Point(4, 2)));
    // Each one at the toolbar's end, where it has grown to.
    for (const char* Class :
         {"TToolbarButtonKel", "TToolbarButtonKel", "TToolbarSepKel", "TEditKel"})
        PlaceAt(Form, Class, Bar, Point(Bar->ClientWidth() - 2, 4));
    if (auto* Notes =
            static_cast<TControl*>(PlaceAt(Form, "TToolWindowKel", nullptr, Point(16, 70)))) {
        Notes->SetBounds(Notes->Left(), Notes->Top(), 160, 110);
        PlaceAt(Form, "TToolbarButtonKel", Notes, Point(8, 8));
    }
    PlaceAt(Form, "TBackupFile", nullptr, Point(300, 90));
    PlaceAt(Form, "TVeskCaption", nullptr, Point(300, 90));
}

// Each page of the palette, then a design form with something of each page on it.
void TakeScreenshots(TPaletteForm& Palette, const std::string& Folder) {
    if (!ForceDirectories(Folder)) throw Exception("cannot create the folder " + Folder);
    Palette.Show();
    PumpFor(300);
    for (const std::string& Page : PalettePages()) {
        Palette.ShowPage(Page);
        PumpFor(150);
        std::printf("%s\n", SavePicture(Palette.Handle(), Folder, "palette-" + Page).c_str());
    }
    FillDesignForm(*Palette.DesignForm());
    PumpFor(300);
    std::printf("%s\n", SavePicture(Palette.DesignForm()->Handle(), Folder, "design-form").c_str());
}

} // namespace

int main(int argc, char** argv) {
    TOptions Options;
    bool Help = false;
    if (!ParseOptions(argc, argv, Options, Help)) return 2;
    if (Help) {
        Usage(stdout);
        return 0;
    }
    try {
        Application->Initialize();
        if (Options.List) return List(Options.Packages);
        Application->SetTitle("Palette (" + ClassLibraryPackageName() + ")");
        auto* Palette = Application->CreateForm<TPaletteForm>();
        for (const std::string& File : Options.Packages)
            Palette->LoadPackageFile(File);
        if (!Options.Screenshots.empty())
            TakeScreenshots(*Palette, Options.Screenshots);
        else
            Application->Run();
        // The packages' code goes before the class library's end takes the forms away.
        delete Palette;
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "palette: %s\n", E.what());
        return 1;
    }
}

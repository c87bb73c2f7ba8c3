// The demo: a form of the class library's controls for a person to try, or, with
// --screenshots FOLDER, a scripted run that saves pictures of it and exits.
#include "CaptionForms.h"
#include "DemoForm.h"
#include "DockingForm.h"
#include "Screenshots.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Usage(std::FILE* To) {
    std::fputs("usage: kel-demo [--screenshots FOLDER]\n"
               "  without arguments  opens the demo form, the docking window and a form wearing the\n"
               "                     gradient caption; the docking window's bar layout is kept\n"
               "                     in the user's application-data folder (Kel demo\\layout.ini)\n"
               "  --screenshots      renders the form, its tool strip hovered, pressed and dropped\n"
               "                     down, its popup menu, its dialog, the docking window and the\n"
               "                     gradient caption, drags, floats and sizes bars with the\n"
               "                     mouse, saves a PNG file in FOLDER after each step, prints\n"
               "                     their paths and exits\n",
               To);
}

} // namespace

int main(int argc, char** argv) {
    std::string Folder;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            Usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--screenshots") && i + 1 < argc) {
            Folder = argv[++i];
            continue;
        }
        std::fprintf(stderr, "kel-demo: unknown argument '%s' (try --help)\n", argv[i]);
        return 2;
    }
    try {
        Application->SetTitle("Kel demo");
        TDemoForm* Form = Application->CreateForm<TDemoForm>();
        if (Folder.empty()) {
            auto* Docking = Application->CreateForm<TDockingForm>();
            Docking->KeepLayoutIn(DemoLayoutFile());
            Docking->Show();
            Application->CreateForm<TCaptionedForm>()->Show();
            Application->Run();
            // The docking window may still be open when the demo ends with its main form.
            Docking->SaveLayout();
            return 0;
        }
        for (const std::string& Path : TakeScreenshots(*Form, Folder))
            std::printf("%s\n", Path.c_str());
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "kel-demo: %s\n", E.what());
        return 1;
    }
}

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
               "                     gradient caption\n"
               "  --screenshots      renders the form, its popup menu, its dialog, the docking\n"
               "                     window and the gradient caption into PNG files in FOLDER,\n"
               "                     prints their paths and exits\n",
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
            Application->CreateForm<TDockingForm>()->Show();
            Application->CreateForm<TCaptionedForm>()->Show();
            Application->Run();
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

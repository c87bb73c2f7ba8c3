// An application of the docking and component packages, built against their installed form.
// With --check it builds its window, saves, reloads and backs up its layout, and exits.
#include "MainForm.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool Check = argc > 1 && !std::strcmp(argv[1], "--check");
    try {
        Application->Initialize();
        Application->SetTitle("Docked form");
        auto* Form = Application->CreateForm<TMainForm>();
        Form->LoadLayout();
        if (!Check) {
            Application->Run();
            return 0;
        }
        Form->Show();
        Application->ProcessMessages();
        Form->SaveLayout();
        Form->LoadLayout();
        std::string Error;
        if (!Form->BackUpLayout(Error)) throw Exception("backup failed: " + Error);
        std::printf("docked-form: layout saved in %s and backed up\n",
                    TMainForm::LayoutFile().c_str());
        return 0;
    } catch (const std::exception& E) {
        std::fprintf(stderr, "docked-form: %s\n", E.what());
        return 1;
    }
}

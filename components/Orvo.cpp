#include "Orvo.h"

#include "backup.h"
#include "veskCap.h"

namespace {

std::vector<TPaletteEntry>& Palette() {
    static std::vector<TPaletteEntry> Entries;
    return Entries;
}

} // namespace

void RegisterComponents(const std::string& Page, const std::vector<TComponentClassInfo>& Classes) {
    for (const TComponentClassInfo& Class : Classes) {
        RegisterClass(Class.ClassName, Class.Create);
        Palette().push_back({Page, Class});
    }
}

const std::vector<TPaletteEntry>& PaletteEntries() {
    return Palette();
}

void Register() {
    RegisterVeskCap();
    RegisterComponents("QV", {ComponentClass<TBackupFile>()});
}

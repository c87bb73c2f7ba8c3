#include "Orvo.h"

#include "backup.h"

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
    RegisterComponents("QV", {ComponentClass<TBackupFile>()});
}

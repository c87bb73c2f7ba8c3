/*
 * Formats the palette pages and loaded packages as text lines; the palette window shows
 * DescriptionLine's result, and the command line prints the whole list.
 */
#include "PaletteListing.h"

#include "vcl/Packages.h"

std::string DescriptionLine(const TPackageDescription& Package) {
    std::string Requires;
    // The separator goes in front once Requires holds text, so names a and b give "a, b".
    for (const std::string& R : Package.Requires)
        Requires += (Requires.empty() ? "" : ", ") + R;
    return Package.Name + " - " + Package.Description + " (" +
           (Package.DesignTimeOnly ? "design time only; " : "") + "requires " + Requires + ")";
}

std::vector<std::string> PaletteListing() {
    std::vector<std::string> Lines;
    for (const std::string& Page : PalettePages()) {
        std::string Line = Page + ":";
        for (const TPaletteEntry& E : PalettePage(Page))
            Line += " " + E.Class.ClassName;
        Lines.push_back(Line);
    }
    for (HMODULE Module : LoadedPackages())
        Lines.push_back(DescriptionLine(LoadedPackageInfo(Module)->Package));
    return Lines;
}

#pragma once
// Puts the docking package's components on the designer's palette.

namespace KelReg {

// The page "Kel": docks, toolbars, tool windows, toolbar buttons, separators and flat edits.
void Register();

} // namespace KelReg

#pragma once
// Puts the docking package's components on the designer's palette.

// The palette classes whose units are still on their way into the tree: a switch turns to 1
// when its class lands, and Register puts the class in its place on the page from then on.
#define KEL_HAS_TOOLBAR_BUTTON 0 // TToolbarButtonKel, unit KelCtls
#define KEL_HAS_EDIT 0           // TEditKel, unit KelCtls

namespace KelReg {

// The page "Kel": docks, toolbars, tool windows, toolbar buttons, separators and flat edits.
void Register();

} // namespace KelReg

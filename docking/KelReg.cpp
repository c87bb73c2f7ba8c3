#include "KelReg.h"

#include "Kel.h"
#include "KelTlbr.h"
#if KEL_HAS_TOOLWINDOW
#include "KelTlwn.h"
#endif
#if KEL_HAS_TOOLBAR_BUTTON || KEL_HAS_EDIT
#include "KelCtls.h"
#endif
#include "vcl/Design.h"

namespace KelReg {

void Register() {
    RegisterComponents("Kel", {
                                  ComponentClass<TDockKel>(),
                                  ComponentClass<TToolbarKel>(),
#if KEL_HAS_TOOLWINDOW
                                  ComponentClass<TToolWindowKel>(),
#endif
#if KEL_HAS_TOOLBAR_BUTTON
                                  ComponentClass<TToolbarButtonKel>(),
#endif
                                  ComponentClass<TToolbarSepKel>(),
#if KEL_HAS_EDIT
                                  ComponentClass<TEditKel>(),
#endif
                              });
}

} // namespace KelReg

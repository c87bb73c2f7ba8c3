#include "KelReg.h"

#include "Kel.h"
#include "KelTlbr.h"
#include "KelTlwn.h"
#if KEL_HAS_TOOLBAR_BUTTON || KEL_HAS_EDIT
#include "KelCtls.h"
#endif
#include "vcl/Design.h"

namespace KelReg {

void Register() {
    std::vector<TComponentClassInfo> Classes{ComponentClass<TDockKel>(),
                                             ComponentClass<TToolbarKel>(),
                                             ComponentClass<TToolWindowKel>()};
#if KEL_HAS_TOOLBAR_BUTTON
    Classes.push_back(ComponentClass<TToolbarButtonKel>());
#endif
    Classes.push_back(ComponentClass<TToolbarSepKel>());
#if KEL_HAS_EDIT
    Classes.push_back(ComponentClass<TEditKel>());
#endif
    RegisterComponents("Kel", Classes);
}

} // namespace KelReg

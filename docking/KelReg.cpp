/*
 * Offers six component classes to the designer under one page when Register is called;
 * registration for streaming is separate and runs at start-up.
 */
#include "KelReg.h"

#include "Kel.h"
#include "KelCtls.h"
#include "KelTlbr.h"
#include "KelTlwn.h"
#include "vcl/Design.h"

namespace KelReg {

void Register() {
    RegisterComponents("Kel",
                       {ComponentClass<TDockKel>(), ComponentClass<TToolbarKel>(),
                        ComponentClass<TToolWindowKel>(), ComponentClass<TToolbarButtonKel>(),
                        ComponentClass<TToolbarSepKel>(), ComponentClass<TEditKel>()});
}

} // namespace KelReg

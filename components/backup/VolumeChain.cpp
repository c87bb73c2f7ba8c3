/*
 * Knows a volume again by the identity of its opened file, whatever name led to it.
 */
#include "backup/VolumeChain.h"

namespace backup {

std::unique_ptr<TFileStream> TVolumeChain::Open(const std::string& Name, int Number) {
    auto Volume = std::make_unique<TFileStream>(Name, fmOpenRead | fmShareDenyNone);
    const std::optional<TFileIdentity> Identity = IdentityOfHandle(Volume->Handle());
    if (!Identity) return Volume;
    // try_emplace leaves an entry already there untouched, so Place gives the message the number
    // and name of the first opening.
    const auto [Place, Added] = FRead.try_emplace(*Identity, TRead{Number, Name});
    if (!Added)
        throw Exception(Format("the set goes back to %s, its volume %d, where volume %d should "
                               "follow: the set is incomplete (a backup that stopped at its "
                               "volume limit leaves such a set)",
                               {Place->second.Name, Place->second.Number, Number}));
    return Volume;
}

} // namespace backup

#pragma once
// The volumes of a set as a reader opens them one after the other. Past volume 999 the digits of
// volume names come round again: a set left by a run that stopped at its volume limit, or put
// together by hand, can lead back to a volume read before, and a reader that followed it would
// go round for ever.
#include "backup/FileNames.h"

#include "vcl/Classes.h"

#include <map>
#include <memory>
#include <string>

namespace backup {

class TVolumeChain {
public:
    // Opens Name for reading as volume Number of the set (1 for the first). Throws Exception
    // when that file is a volume this chain opened before.
    std::unique_ptr<TFileStream> Open(const std::string& Name, int Number);

private:
    struct TRead {
        int Number;
        std::string Name;
    };
    std::map<TFileIdentity, TRead> FRead;
};

} // namespace backup

// The codec writing a corpus held in memory the way the backup component drives it (one entry
// per file, its blocks in order), for the benchmarks natively and under Wine.
#pragma once

#include "Corpus.h"

#include "qv2/Format.h"

#include <cstdint>
#include <vector>

namespace bench {

// The archive's bytes; threads 0 compresses on the caller's thread.
std::vector<std::uint8_t> writeArchive(const Corpus& corpus, qv2::CompressionLevel level,
                                       unsigned threads);

} // namespace bench

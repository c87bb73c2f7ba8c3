// The benchmark's corpus: files of four kinds in memory, generated from fixed seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct CorpusFile {
    std::string name; // a stored name, as the backup run would build it
    std::vector<std::uint8_t> data;
};

struct Corpus {
    std::vector<CorpusFile> files;
    std::vector<std::pair<std::string, std::size_t>> kinds; // kind and its bytes
    std::size_t bytes() const;
};

// About the same share of text, binary records, already-compressed and random data.
Corpus makeCorpus(std::size_t totalBytes);

} // namespace bench

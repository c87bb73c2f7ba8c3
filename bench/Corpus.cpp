/*
 * Generates test files of four kinds, from well compressible to incompressible, in equal shares.
 * makeCorpus passes one random engine with a fixed seed through the makers in turn, so the same
 * build gives the same corpus for the same size. For that reason, an extra draw in one maker
 * changes the content of the files made after it.
 */
#include "Corpus.h"

#include <zlib.h>

#include <cstring>
#include <random>
#include <stdexcept>

namespace bench {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Words with a skewed frequency, numbers and punctuation: compresses like prose and logs.
Bytes text(std::size_t size, std::mt19937& engine) {
    static const char* const words[] = {
        "the",      "of",      "and",      "to",       "in",      "a",      "is",
        "that",     "for",     "it",       "as",       "with",    "was",    "on",
        "be",       "at",      "by",       "this",     "archive", "volume", "backup",
        "restore",  "segment", "block",    "window",   "toolbar", "dock",   "caption",
        "button",   "message", "property", "stream",   "handle",  "record", "between",
        "although", "system",  "program",  "function", "return",  "error",  "value"};
    // Low indexes come up most, so the words at the front of the table dominate. The modulo below
    // wraps the rare large picks: 42 is "the" again.
    std::geometric_distribution<std::size_t> pick(0.08);
    Bytes out;
    // One round adds at most 16 bytes: a word of 8, a space with 5 digits, and ".\n". The
    // overshoot therefore fits without reallocation.
    out.reserve(size + 16);
    std::size_t line = 0;
    while (out.size() < size) {
        const char* word = words[pick(engine) % std::size(words)];
        out.insert(out.end(), word, word + std::strlen(word));
        if (engine() % 17 == 0) {
            const std::string number = std::to_string(engine() % 100000);
            out.push_back(' ');
            out.insert(out.end(), number.begin(), number.end());
        }
        if (++line % 12 == 0) {
            out.push_back('.');
            out.push_back('\n');
        } else {
            out.push_back(engine() % 9 == 0 ? ',' : ' ');
        }
    }
    out.resize(size);
    return out;
}

// Fixed-size records with counters, small deltas and flags, like tables and executables.
Bytes binary(std::size_t size, std::mt19937& engine) {
    const auto next = [&engine] { return static_cast<std::uint32_t>(engine()); };
    Bytes out(size);
    std::uint32_t counter = next();
    std::uint32_t level = 1000;
    // Only whole records are filled; of 40 bytes the last 8 stay zero.
    for (std::size_t at = 0; at + 16 <= size; at += 16) {
        counter += 1 + next() % 3;
        // Moves by -31 to 32; unsigned arithmetic wraps, so a step down is well defined.
        level += next() % 64 - 31;
        const std::uint32_t fields[4] = {counter, level, next() % 4 == 0 ? next() : 0u,
                                         0x00400000u | next() % 256};
        std::memcpy(out.data() + at, fields, sizeof fields);
    }
    return out;
}

// Deflated text: what an archive of already-compressed files meets.
Bytes compressed(std::size_t size, std::mt19937& engine) {
    Bytes out;
    while (out.size() < size) {
        const Bytes source = text(1 << 20, engine);
        // The bound covers the worst case; compress2 then lowers length to the bytes really
        // written, and only those are appended.
        uLongf length = compressBound(static_cast<uLong>(source.size()));
        Bytes packed(length);
        if (compress2(packed.data(), &length, source.data(), static_cast<uLong>(source.size()),
                      6) != Z_OK)
            throw std::runtime_error("compress2 failed");
        out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(length));
    }
    out.resize(size);
    return out;
}

Bytes random(std::size_t size, std::mt19937& engine) {
    Bytes out(size);
    for (auto& byte : out)
        byte = static_cast<std::uint8_t>(engine() >> 24);
    return out;
}

} // namespace

std::size_t Corpus::bytes() const {
    std::size_t total = 0;
    for (const auto& file : files)
        total += file.data.size();
    return total;
}

Corpus makeCorpus(std::size_t totalBytes) {
    using Maker = Bytes (*)(std::size_t, std::mt19937&);
    const std::pair<const char*, Maker> kinds[] = {
        {"text", text}, {"binary", binary}, {"compressed", compressed}, {"random", random}};
    Corpus corpus;
    std::mt19937 engine(2024);
    // Division drops the remainder: 103 bytes give four shares of 25.
    const std::size_t share = totalBytes / std::size(kinds);
    for (const auto& [kind, make] : kinds) {
        std::size_t made = 0;
        // Sizes from a few bytes to a few MiB, so that per-file costs count as well.
        for (unsigned i = 0; made < share; ++i) {
            // The exponent runs through 4 to 22 in mixed order, 16 bytes to 4 MiB: files 0, 1 and
            // 2 get 16 bytes, 2 KiB and 256 KiB. The minimum trims the last file, so each kind
            // ends exactly at its share.
            const std::size_t size = std::min(share - made, std::size_t{1} << (4 + (i * 7) % 19));
            corpus.files.push_back(
                {"c:\\corpus\\" + std::string(kind) + "\\file" + std::to_string(i) + ".dat",
                 make(size, engine)});
            made += size;
        }
        corpus.kinds.emplace_back(kind, made);
    }
    return corpus;
}

} // namespace bench

// Any bytes as an archive, read as a stream archive and as a chain of volumes whose next volume
// follows directly: only the codec's own errors may come out, with offsets inside the input.
#include "qv2/ArchiveReader.h"

#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void readAll(const std::uint8_t* data, std::size_t size, qv2::ArchiveReader::Volumes volumes) {
    qv2::MemorySource source({data, size});
    qv2::ArchiveReader reader(source, volumes);
    qv2::Chunk chunk;
    try {
        reader.readHeader();
        for (;;) {
            const qv2::Entry entry = reader.readEntry();
            if (entry.kind == qv2::Entry::Kind::End) return;
            // Read some segments and skip others, as restore does.
            const bool read = (entry.stamp & 1) == 0;
            reader.beginSegment();
            while (read ? reader.readBlock(chunk) : reader.skipBlock())
                check(!read || (chunk.size >= 1 && chunk.size <= qv2::kChunkSize));
        }
    } catch (const qv2::FormatError& error) {
        check(error.offset() >= 0 && error.offset() <= static_cast<std::int64_t>(size));
    } catch (const qv2::CompressionError& error) {
        check(error.offset() >= 0 && error.offset() < static_cast<std::int64_t>(size));
        check(chunk.size <= qv2::kChunkSize);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAll(data, size, qv2::ArchiveReader::Volumes::Single);
    readAll(data, size, qv2::ArchiveReader::Volumes::Multiple);
    return 0;
}

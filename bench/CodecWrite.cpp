/*
 * Packs a corpus into an archive in memory: for each file it writes name, stamp and a segment of
 * the blocks the encoder delivers, then closes with an end marker.
 */
#include "CodecWrite.h"

#include "qv2/ArchiveWriter.h"
#include "qv2/ChunkCompressor.h"

namespace bench {

std::vector<std::uint8_t> writeArchive(const Corpus& corpus, qv2::CompressionLevel level,
                                       unsigned threads) {
    qv2::MemorySink sink;
    // Leaves 1/64 and 1 MiB of slack, as incompressible data can grow: 64 MiB of corpus reserves
    // 66 MiB.
    sink.bytes().reserve(corpus.bytes() + corpus.bytes() / 64 + (1 << 20));
    qv2::ArchiveWriter writer(sink);
    writer.writeHeader({"benchmark", static_cast<std::int32_t>(corpus.bytes()),
                        static_cast<std::int32_t>(corpus.files.size())});
    const auto compressor = qv2::makeChunkCompressor(level, threads);
    qv2::SelectionEncoder encoder(*compressor, corpus.files.size(), [&](std::size_t index) {
        const std::vector<std::uint8_t>& data = corpus.files[index].data;
        return qv2::OpenedSource{std::make_unique<qv2::MemorySource>(data), 0,
                                 static_cast<std::int64_t>(data.size())};
    });
    for (std::size_t index = 0; index < corpus.files.size(); ++index) {
        writer.writeEntryName(corpus.files[index].name);
        encoder.begin(index);
        writer.writeStamp(encoder.stamp());
        writer.beginSegment();
        while (!encoder.atEnd())
            writer.writeBlock(encoder.next());
        writer.endSegment();
    }
    writer.writeEndMarker();
    // The sink is a local that ends here, so its bytes are moved out and not copied.
    return std::move(sink.bytes());
}

} // namespace bench

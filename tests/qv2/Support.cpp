#include "Support.h"

#include "qv2/ChunkCompressor.h"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace qv2test {

Bytes textData(std::size_t size, unsigned seed) {
    static const char* const words[] = {"archive", "volume", "the", "of",   "segment", "block",
                                        "chunk",   "data",   "a",   "file", "stamp",   "backup",
                                        "restore", "disk",   "and", "to",   "title",   "zlib"};
    std::mt19937 engine(seed);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        const std::string_view word = words[engine() % std::size(words)];
        for (char c : word)
            if (out.size() < size) out.push_back(static_cast<std::uint8_t>(c));
        if (out.size() < size) out.push_back(engine() % 11 == 0 ? '\n' : ' ');
    }
    return out;
}

Bytes randomData(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    Bytes out(size);
    for (auto& byte : out)
        byte = static_cast<std::uint8_t>(engine() >> 13);
    return out;
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::vector<Bytes> writeArchive(const std::vector<File>& files, const WriteOptions& options) {
    std::vector<qv2::MemorySink> volumes(1);
    volumes.reserve(4096); // sinks stay where the writer points at them
    qv2::ArchiveWriter writer(volumes.front(), options.maxVolumeSize);
    std::int64_t total = 0;
    for (const File& file : files)
        total += static_cast<std::int64_t>(file.data.size());
    writer.writeHeader(
        {options.title, static_cast<std::int32_t>(total), static_cast<std::int32_t>(files.size())});
    const auto compressor = qv2::makeChunkCompressor(options.level, options.threads);
    for (const File& file : files) {
        writer.writeEntryName(file.name);
        writer.writeStamp(file.stamp);
        qv2::MemorySource source(file.data);
        qv2::FileEncoder encoder(*compressor, source, static_cast<std::int64_t>(file.data.size()));
        for (;;) {
            writer.beginSegment();
            while (!encoder.atEnd() && writer.hasRoomForBlock())
                writer.writeBlock(encoder.next());
            writer.endSegment();
            if (encoder.atEnd()) break;
            if (volumes.size() == volumes.capacity()) throw std::runtime_error("too many volumes");
            writer.writeContinuation(static_cast<int>(volumes.size()) + 1);
            writer.continueOn(volumes.emplace_back());
        }
    }
    writer.writeEndMarker();
    std::vector<Bytes> out;
    for (auto& volume : volumes)
        out.push_back(std::move(volume.bytes()));
    return out;
}

ReadResult readArchive(const std::vector<Bytes>& volumes, qv2::ArchiveReader::Volumes mode) {
    std::vector<qv2::MemorySource> sources(volumes.begin(), volumes.end());
    qv2::ArchiveReader reader(sources.front(), mode);
    ReadResult result;
    result.header = reader.readHeader();
    qv2::Chunk chunk;
    for (;;) {
        const qv2::Entry entry = reader.readEntry();
        if (entry.kind == qv2::Entry::Kind::End) return result;
        if (entry.kind == qv2::Entry::Kind::File) {
            result.files.push_back({entry.name, entry.stamp, {}});
        } else {
            const auto volume = static_cast<std::size_t>(std::stoi(entry.digits));
            if (volume == 0 || volume > sources.size()) throw std::runtime_error("volume missing");
            reader.continueOn(sources[volume - 1]);
        }
        reader.beginSegment();
        Bytes& data = result.files.back().data;
        while (reader.readBlock(chunk))
            data.insert(data.end(), chunk.data().begin(), chunk.data().end());
    }
}

Builder& Builder::i32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        data_.push_back(static_cast<std::uint8_t>(bits >> shift));
    return *this;
}

Builder& Builder::text(std::string_view bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

Builder& Builder::bytes(const Bytes& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes zlibStream(const Bytes& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

} // namespace qv2test

// Input bytes choose level, volume size, worker count and files; whatever they choose, the archive
// must read back to the same files, and the threaded compressor must write the same bytes.
#include "Support.h"

#include <cstdlib>

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv2test;
    Input in{data, size};
    static const qv2::CompressionLevel levels[] = {
        qv2::CompressionLevel::Fastest, qv2::CompressionLevel::None, qv2::CompressionLevel::Default,
        qv2::CompressionLevel::Max};
    WriteOptions options;
    options.level = levels[in.next() % 4];
    const std::uint8_t volume = in.next();
    options.maxVolumeSize = volume == 0 ? 0 : qv2::kMinVolumeSize + (volume - 1) * 97;
    options.threads = in.next() % 4;
    options.title.assign(in.next() % 8, 't');

    // Each file: a two-byte length in units of 3 bytes (up to five chunks), then a pattern tiled
    // over that length.
    std::vector<File> files;
    while (in.size != 0 && files.size() < 6) {
        const std::size_t high = in.next();
        const std::size_t length = (high << 8 | in.next()) * 3 % (5 * qv2::kChunkSize + 1);
        const std::size_t pattern = std::min<std::size_t>(in.next(), in.size);
        File file{"c:\\f" + std::to_string(files.size()), static_cast<std::int32_t>(length),
                  Bytes(length)};
        for (std::size_t i = 0; i < length && pattern != 0; ++i)
            file.data[i] = in.data[i % pattern];
        in.data += pattern;
        in.size -= pattern;
        files.push_back(std::move(file));
    }

    const auto volumes = writeArchive(files, options);
    WriteOptions serial = options;
    serial.threads = 0;
    if (options.threads != 0 && writeArchive(files, serial) != volumes) std::abort();
    const ReadResult result = readArchive(volumes);
    if (result.files != files || result.header.title != options.title) std::abort();
    return 0;
}

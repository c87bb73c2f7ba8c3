// Writes seed corpora for the fuzz targets into DIR/reader, DIR/restore and DIR/roundtrip.
#include "Support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace qv2test;

namespace {

void save(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One test after the write catches both a file that did not open and a write that failed,
    // since a stream that fails to open stays failed.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Volumes one after another: the reader target takes the next volume from what follows.
Bytes chained(const std::vector<Bytes>& volumes) {
    Bytes all;
    for (const Bytes& volume : volumes)
        all.insert(all.end(), volume.begin(), volume.end());
    return all;
}

// An archive for the reader target, and for the restore target behind its six choice bytes:
// several volumes, full paths and every rule, and the sizes of the volumes.
void saveArchive(const std::filesystem::path& dir, const std::string& name,
                 const std::vector<Bytes>& volumes) {
    const Bytes archive = chained(volumes);
    save(dir / "reader" / name, archive);
    // The restore target cuts its input at two sizes and takes the rest as a third volume, so a
    // longer chain cannot be expressed.
    if (volumes.size() > 3) throw std::runtime_error(name + ": too many volumes to restore");
    // With two volumes the second size is 0, which makes the target stop cutting and take all that
    // is left as the last volume.
    const auto sizeOf = [&](std::size_t volume) {
        return volume + 1 < volumes.size() ? volumes[volume].size() : 0;
    };
    for (std::uint8_t rule = 0; rule < 5; ++rule) {
        // 0x30 sets the bits for full paths and for several volumes. The target takes this byte
        // modulo 5, so 48 to 52 give the rules 3, 4, 0, 1 and 2: all five, though not in the order
        // of the file names. The 7 is the stamp of a file already there.
        Bytes input{static_cast<std::uint8_t>(0x30 | rule), 7};
        for (std::size_t volume : {0, 1})
            input.insert(input.end(), {static_cast<std::uint8_t>(sizeOf(volume)),
                                       static_cast<std::uint8_t>(sizeOf(volume) >> 8)});
        input.insert(input.end(), archive.begin(), archive.end());
        save(dir / "restore" / (name + "-rule" + std::to_string(rule)), input);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv2-fuzz-seeds DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        const auto roundTrip = dir / "roundtrip";
        std::filesystem::create_directories(dir / "reader");
        std::filesystem::create_directories(dir / "restore");
        std::filesystem::create_directories(roundTrip);

        using qv2::CompressionLevel;
        // The line in the list repeats the stamp 3 and the size 5 of the entry after it.
        const std::vector<File> small = {
            {std::string(qv2::kFileListName), 2, bytesOf("c:\\a.txt\t3=5\r\n")},
            {"c:\\a.txt", 3, bytesOf("hello")},
            {"c:\\empty", 4, {}},
            {"c:\\text", 5, textData(3000)}};
        saveArchive(dir, "empty", writeArchive({}, {}));
        saveArchive(dir, "small-fastest",
                    writeArchive(small, {"title", CompressionLevel::Fastest}));
        saveArchive(dir, "small-none", writeArchive(small, {"", CompressionLevel::None}));
        saveArchive(dir, "small-max", writeArchive(small, {"", CompressionLevel::Max}));
        saveArchive(dir, "stored",
                    writeArchive({{"c:\\r", 0, randomData(qv2::kChunkSize + 9)}}, {}));
        saveArchive(dir, "repetitive", writeArchive({{"c:\\z", 1, Bytes(40000, 'z')}}, {}));
        saveArchive(dir, "volumes",
                    writeArchive({{"c:\\v", 6, textData(qv2::kChunkSize)}, small[1]},
                                 {"v", CompressionLevel::Default, qv2::kMinVolumeSize}));

        // Fastest level, no volumes, no threads, title "tt", then a length of 10 * 3 = 30 bytes
        // tiled with the 3 bytes "abc".
        save(roundTrip / "one-file", Builder().bytes({0, 0, 0, 2, 0, 10, 3}).text("abc").build());
        // 0x2000 * 3 gives 24576 bytes of an 8-byte pattern; the three zeros add an empty second
        // file.
        save(roundTrip / "big-files",
             Builder().bytes({1, 0, 2, 0, 0x20, 0, 8}).text("pattern!").bytes({0, 0, 0}).build());
        save(roundTrip / "volumes",
             Builder().bytes({2, 1, 3, 1, 0x40, 0, 255}).bytes(randomData(255)).build());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qv2-fuzz-seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}

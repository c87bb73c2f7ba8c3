#include "Support.h"

#include "qv2/ArchiveWriter.h"
#include "qv2/ChunkCompressor.h"

#include <gtest/gtest.h>

using namespace qv2;
using namespace qv2test;

TEST(ArchiveWriter, EmptyArchiveIsHeaderAndEndMarker) {
    const auto volumes = writeArchive({}, {});
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0], Bytes(16, 0));
}

TEST(ArchiveWriter, WritesTheFieldsByteForByte) {
    const File empty{"c:\\e", 0x12345678, {}};
    const File small{"c:\\data\\a.txt", -2, bytesOf("abc")};
    const Bytes level0abc = Builder()
                                .bytes({0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF})
                                .text("abc")
                                .bytes({0x02, 0x4D, 0x01, 0x27})
                                .build();
    const Bytes expected = Builder()
                               .header("Weekly", 3, 2)
                               .str("c:\\e")
                               .i32(0x12345678)
                               .signature()
                               .i32(0)
                               .str("c:\\data\\a.txt")
                               .i32(-2)
                               .signature()
                               .i32(14)
                               .bytes(level0abc)
                               .i32(0)
                               .i32(0)
                               .build();
    const auto volumes = writeArchive({empty, small}, {"Weekly", CompressionLevel::None});
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0], expected);
}

TEST(ArchiveWriter, CutsFilesIntoChunks) {
    // Stored level-0 blocks make the layout predictable: a full chunk is -16384 and its bytes.
    const struct {
        std::size_t size;
        std::vector<std::int32_t> lengths;
    } cases[] = {{16384, {-16384}}, {16385, {-16384, 12}}, {32768, {-16384, -16384}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes data = textData(c.size);
        const Bytes archive = writeArchive({{"c:\\f", 0, data}}, {"", CompressionLevel::None})[0];
        MemorySource source(archive);
        ArchiveReader reader(source);
        reader.readHeader();
        reader.readEntry();
        reader.beginSegment();
        std::vector<std::int32_t> lengths;
        std::int64_t at = reader.position();
        while (reader.skipBlock()) {
            const auto b = archive.begin() + at;
            lengths.push_back(
                static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24));
            at = reader.position();
        }
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST(ArchiveWriter, CountsSignaturesAndBlocksAsContent) {
    MemorySink sink;
    ArchiveWriter writer(sink);
    writer.writeHeader({"title", 100, 1});
    writer.writeEntryName("c:\\x");
    writer.writeStamp(0);
    writer.beginSegment();
    EncodedBlock block;
    BlockCompressor(CompressionLevel::Fastest).compress(randomData(100), block);
    writer.writeBlock(block);
    writer.endSegment();
    writer.writeEndMarker();
    EXPECT_EQ(writer.contentBytes(), 4 + 4 + static_cast<std::int64_t>(block.data().size()));
}

TEST(ArchiveWriter, EndsTheVolumeAtItsSizeLessTheReserve) {
    const std::int32_t maxSize = 100000;
    for (const auto& [held, room] : {std::pair{maxSize - 16485, true}, {maxSize - 16484, false}}) {
        MemorySink sink;
        sink.bytes().resize(static_cast<std::size_t>(held));
        EXPECT_EQ(ArchiveWriter(sink, maxSize).hasRoomForBlock(), room) << held;
    }
    MemorySink sink;
    sink.bytes().resize(1 << 20);
    EXPECT_TRUE(ArchiveWriter(sink).hasRoomForBlock());
}

TEST(ArchiveWriter, TakesAnEntryOnlyWithRoomForAContinuationAfterIt) {
    // Name length and name, stamp, an empty segment, then a continuation record: 32 + name.
    const std::int32_t maxSize = kMinVolumeSize;
    const std::size_t name = 200;
    for (const auto& [held, room] : {std::pair{maxSize - 232, true}, {maxSize - 231, false}}) {
        MemorySink sink;
        sink.bytes().resize(static_cast<std::size_t>(held));
        EXPECT_EQ(ArchiveWriter(sink, maxSize).hasRoomForEntry(name), room) << held;
    }
    MemorySink sink;
    sink.bytes().resize(1 << 20);
    EXPECT_TRUE(ArchiveWriter(sink).hasRoomForEntry(name));
}

TEST(ArchiveWriter, RejectsVolumesTooSmallForABlock) {
    // At 16488 bytes or less a continuation volume never takes a block: the run would never end.
    MemorySink sink;
    for (std::int32_t size : {-1, 1, 16484, 16488})
        EXPECT_THROW(ArchiveWriter(sink, size), std::invalid_argument) << size;
    EXPECT_NO_THROW(ArchiveWriter(sink, kMinVolumeSize));
}

TEST(ArchiveWriter, SplitsAFileAcrossVolumes) {
    const Bytes data = randomData(3 * kChunkSize);
    const auto volumes =
        writeArchive({{"c:\\big", 7, data}}, {"", CompressionLevel::Fastest, 40000});
    ASSERT_EQ(volumes.size(), 2u);
    // Volume 1: header, entry, two stored blocks, terminator, then the record for volume 2.
    const Bytes tail = Builder().i32(0).str("NEXT:DISK002").build();
    ASSERT_GT(volumes[0].size(), tail.size());
    EXPECT_EQ(Bytes(volumes[0].end() - static_cast<long>(tail.size()), volumes[0].end()), tail);
    EXPECT_EQ(volumes[0].size(), 12u + 4 + 6 + 4 + 4 + 2 * (4 + kChunkSize) + tail.size());
    // Volume 2 has no header: it goes on with a fresh segment of the same file.
    EXPECT_EQ(Bytes(volumes[1].begin(), volumes[1].begin() + 4), bytesOf(kSignature));
    EXPECT_EQ(readArchive(volumes).files, (std::vector<File>{{"c:\\big", 7, data}}));
}

TEST(ArchiveWriter, SmallestVolumesTakeOneBlockEach) {
    const Bytes data = textData(5 * kChunkSize + 1);
    const auto volumes =
        writeArchive({{"c:\\f", 0, data}}, {"", CompressionLevel::None, kMinVolumeSize});
    // The first volume fills with header and entry before a block fits.
    ASSERT_EQ(volumes.size(), 7u);
    for (std::size_t i = 1; i < volumes.size(); ++i)
        EXPECT_LT(volumes[i].size(), std::size_t{kMinVolumeSize});
    EXPECT_EQ(readArchive(volumes).files.at(0).data, data);
}

TEST(ArchiveWriter, ContinuationRecordsCarryTheVolumeModulo1000) {
    const struct {
        int volume;
        const char* marker;
    } cases[] = {
        {2, "NEXT:DISK002"}, {999, "NEXT:DISK999"}, {1000, "NEXT:DISK000"}, {1001, "NEXT:DISK001"}};
    for (const auto& c : cases) {
        MemorySink sink;
        ArchiveWriter(sink).writeContinuation(c.volume);
        EXPECT_EQ(sink.bytes(), Builder().str(c.marker).build());
    }
    MemorySink sink;
    EXPECT_THROW(ArchiveWriter(sink).writeContinuation(1), std::invalid_argument);
}

TEST(ArchiveWriter, RejectsNamesAReaderWouldMisread) {
    MemorySink sink;
    ArchiveWriter writer(sink);
    EXPECT_THROW(writer.writeEntryName(""), std::invalid_argument);
    EXPECT_THROW(writer.writeEntryName("NEXT:DISK002"), std::invalid_argument);
    EXPECT_TRUE(sink.bytes().empty());
    EXPECT_NO_THROW(writer.writeEntryName(kFileListName));
}

TEST(ArchiveWriter, PassesSinkFailuresThrough) {
    struct FailingSink final : ByteSink {
        std::int64_t written = 0;
        void write(const void*, std::size_t size) override {
            if (written + static_cast<std::int64_t>(size) > 20)
                throw std::runtime_error("disk full");
            written += static_cast<std::int64_t>(size);
        }
        std::int64_t position() const override { return written; }
    } sink;
    ArchiveWriter writer(sink);
    writer.writeHeader({"", 0, 0});
    writer.writeEntryName("c:\\a");
    EXPECT_THROW(writer.writeStamp(0), std::runtime_error);
}

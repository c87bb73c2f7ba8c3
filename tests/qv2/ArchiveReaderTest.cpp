#include "Support.h"

#include "qv2/ArchiveReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

using namespace qv2;
using namespace qv2test;
using Fault = FormatError::Fault;
using Volumes = ArchiveReader::Volumes;

namespace {

std::vector<File> sampleFiles() {
    Bytes mixed = textData(20000, 4);
    const Bytes noise = randomData(20000, 5);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    return {{std::string(kFileListName), 1, bytesOf("c:\\a\t1=0\r\n")},
            {"c:\\empty", 2, {}},
            {"c:\\one", 3, bytesOf("x")},
            {"c:\\exact", 4, textData(kChunkSize, 2)},
            {"c:\\over", 5, textData(kChunkSize + 1, 3)},
            {"c:\\mixed", 6, mixed},
            {"c:\\zeros", 7, Bytes(100000, 0)}};
}

} // namespace

struct RoundTrip : testing::TestWithParam<std::tuple<CompressionLevel, std::int32_t>> {};

TEST_P(RoundTrip, ReadsBackWhatWasWrittenAndThreadsChangeNoByte) {
    const auto [level, maxSize] = GetParam();
    const auto files = sampleFiles();
    const auto serial = writeArchive(files, {"T\xE9tulo", level, maxSize, 0});
    EXPECT_EQ(writeArchive(files, {"T\xE9tulo", level, maxSize, 3}), serial);
    EXPECT_EQ(serial.size() > 1, maxSize != 0);
    const ReadResult result = readArchive(serial);
    EXPECT_EQ(result.header,
              (ArchiveHeader{"T\xE9tulo", 20000 * 2 + 10 + 1 + 2 * kChunkSize + 1 + 100000, 7}));
    EXPECT_EQ(result.files, files);
}

INSTANTIATE_TEST_SUITE_P(
    LevelsAndVolumes, RoundTrip,
    testing::Combine(testing::Values(CompressionLevel::Fastest, CompressionLevel::None,
                                     CompressionLevel::Default, CompressionLevel::Max),
                     testing::Values(0, kMinVolumeSize, 20000)));

TEST(ArchiveReader, SkippingAndReadingEndAtTheSamePlace) {
    const Bytes archive = writeArchive(sampleFiles(), {})[0];
    MemorySource reading(archive), skipping(archive);
    ArchiveReader reader(reading), skipper(skipping);
    reader.readHeader();
    skipper.readHeader();
    Chunk chunk;
    for (;;) {
        const Entry a = reader.readEntry(), b = skipper.readEntry();
        ASSERT_EQ(a.offset, b.offset);
        if (a.kind == Entry::Kind::End) break;
        reader.beginSegment();
        skipper.beginSegment();
        while (reader.readBlock(chunk))
            ASSERT_TRUE(skipper.skipBlock());
        ASSERT_FALSE(skipper.skipBlock());
    }
    EXPECT_EQ(reading.position(), static_cast<std::int64_t>(archive.size()));
    EXPECT_EQ(skipping.position(), reading.position());
}

TEST(ArchiveReader, StartsAtTheSourcePositionAndIgnoresWhatFollows) {
    // A stream archive begins wherever the stream stands and may be followed by other data.
    const Bytes archive = writeArchive({{"c:\\a", 1, textData(5000)}}, {"t"})[0];
    const Bytes framed = Builder().text("prefix").bytes(archive).text("suffix").build();
    MemorySource source(framed);
    source.skip(6);
    ArchiveReader reader(source);
    EXPECT_EQ(reader.readHeader().title, "t");
    EXPECT_EQ(reader.readEntry().offset, 6 + 4 + 1 + 8);
    reader.beginSegment();
    while (reader.skipBlock()) {
    }
    EXPECT_EQ(reader.readEntry().kind, Entry::Kind::End);
    EXPECT_EQ(source.remaining(), 6);
}

TEST(ArchiveReader, ContinuationRecordNamesTheNextVolume) {
    const Bytes archive =
        Builder().header().str("c:\\a").i32(0).signature().i32(0).str("NEXT:DISK002").build();
    MemorySource source(archive);
    ArchiveReader reader(source, Volumes::Multiple);
    reader.readHeader();
    reader.readEntry();
    reader.beginSegment();
    EXPECT_FALSE(reader.skipBlock());
    const Entry next = reader.readEntry();
    EXPECT_EQ(next.kind, Entry::Kind::Continuation);
    EXPECT_EQ(next.digits, "002");
    EXPECT_EQ(next.name, "NEXT:DISK002");
}

namespace {

struct Malformed {
    const char* name;
    Bytes bytes;
    std::optional<Fault> fault; // empty: a CompressionError
    std::int64_t offset;
    Volumes volumes = Volumes::Single;
};

// Header, then an entry "c:\a" with stamp 0, up to its segment's first block length.
Builder fileStart() {
    return Builder().header().str("c:\\a").i32(0).signature();
}
constexpr std::int64_t kBlockAt = 12 + 8 + 4 + 4; // where fileStart() ends

std::vector<Malformed> malformedArchives() {
    const Bytes overflow = zlibStream(Bytes(kChunkSize + 1, 'a'));
    Bytes corrupt = zlibStream(textData(2000));
    corrupt[10] ^= 0x55;
    return {
        {"signature with a nonzero fourth byte",
         Builder().header().str("c:\\a").i32(0).text("QV2\x01").i32(0).i32(0).build(),
         Fault::BadSignature, 24},
        {"signature of another kind",
         Builder().header().str("c:\\a").i32(0).text("QV3").i32(0).build(), Fault::BadSignature,
         24},
        {"signature in lowercase",
         Builder().header().str("c:\\a").i32(0).text("qv2").bytes({0}).build(), Fault::BadSignature,
         24},
        {"negative title length", Builder().i32(-1).i32(0).i32(0).i32(0).build(), Fault::BadLength,
         0},
        {"title longer than the archive", Builder().i32(1000).text("abc").build(), Fault::Truncated,
         0},
        {"title of the largest length", Builder().i32(INT_MAX).i32(0).i32(0).build(),
         Fault::Truncated, 0},
        {"negative name length", Builder().header().i32(-5).text("c:\\abc").build(),
         Fault::BadLength, 12},
        {"most negative name length", Builder().header().i32(INT_MIN).build(), Fault::BadLength,
         12},
        {"name longer than the archive", Builder().header().i32(300).text("c:\\a").build(),
         Fault::Truncated, 12},
        {"block above a chunk", fileStart().i32(16385).bytes(Bytes(16385)).i32(0).i32(0).build(),
         Fault::BadLength, kBlockAt},
        {"stored block above a chunk",
         fileStart().i32(-16385).bytes(Bytes(16385)).i32(0).i32(0).build(), Fault::BadLength,
         kBlockAt},
        {"most negative block length", fileStart().i32(INT_MIN).build(), Fault::BadLength,
         kBlockAt},
        {"largest block length", fileStart().i32(INT_MAX).build(), Fault::BadLength, kBlockAt},
        {"block longer than the archive", fileStart().i32(100).bytes(Bytes(10)).build(),
         Fault::Truncated, kBlockAt},
        {"stored block longer than the archive", fileStart().i32(-100).bytes(Bytes(10)).build(),
         Fault::Truncated, kBlockAt},
        {"block inflating beyond a chunk",
         fileStart()
             .i32(static_cast<std::int32_t>(overflow.size()))
             .bytes(overflow)
             .i32(0)
             .i32(0)
             .build(),
         std::nullopt, kBlockAt},
        {"corrupt zlib stream",
         fileStart()
             .i32(static_cast<std::int32_t>(corrupt.size()))
             .bytes(corrupt)
             .i32(0)
             .i32(0)
             .build(),
         std::nullopt, kBlockAt},
        {"plain bytes as a compressed block", fileStart().i32(4).text("abcd").i32(0).i32(0).build(),
         std::nullopt, kBlockAt},
        {"missing end marker", fileStart().i32(0).build(), Fault::Truncated, kBlockAt + 4},
        {"continuation in a one-volume archive", fileStart().i32(0).str("NEXT:DISK002").build(),
         Fault::BadContinuation, kBlockAt + 4},
        {"continuation before any file", Builder().header().str("NEXT:DISK002").build(),
         Fault::BadContinuation, 12, Volumes::Multiple},
        {"continuation without digits", fileStart().i32(0).str("NEXT:DISK").build(),
         Fault::BadContinuation, kBlockAt + 4, Volumes::Multiple},
        {"continuation with four digits", fileStart().i32(0).str("NEXT:DISK0002").build(),
         Fault::BadContinuation, kBlockAt + 4, Volumes::Multiple},
        {"continuation with letters", fileStart().i32(0).str("NEXT:DISK0x2").build(),
         Fault::BadContinuation, kBlockAt + 4, Volumes::Multiple},
        // Anything but the next number could send a restore round in circles.
        {"continuation back to the first volume", fileStart().i32(0).str("NEXT:DISK001").build(),
         Fault::BadContinuation, kBlockAt + 4, Volumes::Multiple},
        {"continuation past a volume", fileStart().i32(0).str("NEXT:DISK003").build(),
         Fault::BadContinuation, kBlockAt + 4, Volumes::Multiple},
    };
}

} // namespace

TEST(ArchiveReader, RejectsMalformedArchivesWithTheirOffset) {
    for (const Malformed& m : malformedArchives()) {
        SCOPED_TRACE(m.name);
        try {
            readArchive({m.bytes}, m.volumes);
            ADD_FAILURE() << "read without error";
        } catch (const FormatError& error) {
            ASSERT_TRUE(m.fault.has_value()) << error.what();
            EXPECT_EQ(error.fault(), *m.fault) << error.what();
            EXPECT_EQ(error.offset(), m.offset) << error.what();
        } catch (const CompressionError& error) {
            EXPECT_FALSE(m.fault.has_value()) << error.what();
            EXPECT_EQ(error.offset(), m.offset) << error.what();
        }
    }
}

TEST(ArchiveReader, EveryTruncationIsReportedWithinTheData) {
    const std::vector<File> files = {{std::string(kFileListName), 1, bytesOf("list\r\n")},
                                     {"c:\\text", 2, textData(kChunkSize + 300)},
                                     {"c:\\noise", 3, randomData(700)},
                                     {"c:\\empty", 4, {}}};
    const auto volumes = writeArchive(files, {"title", CompressionLevel::Fastest});
    const Bytes& whole = volumes[0];
    ASSERT_EQ(readArchive(volumes).files, files);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        try {
            readArchive({cut});
            ADD_FAILURE() << "a cut at " << size << " went unnoticed";
        } catch (const FormatError& error) {
            ASSERT_EQ(error.fault(), Fault::Truncated) << size << ": " << error.what();
            ASSERT_LE(error.offset(), static_cast<std::int64_t>(size)) << size;
        }
    }
}

TEST(ArchiveReader, EveryTruncationOfAContinuationVolumeIsReported) {
    const auto volumes =
        writeArchive({{"c:\\big", 1, textData(3 * kChunkSize)}, {"c:\\b", 2, bytesOf("b")}},
                     {"", CompressionLevel::None, 20000});
    ASSERT_GE(volumes.size(), 3u);
    for (std::size_t size = 0; size < volumes[1].size(); ++size) {
        auto cut = volumes;
        cut[1].resize(size);
        EXPECT_THROW(readArchive(cut), FormatError) << size;
    }
}

TEST(ArchiveReader, KeepsWhatInflateProducedBeforeAFailure) {
    const Bytes overflow = zlibStream(Bytes(kChunkSize + 1, 'a'));
    const Bytes archive =
        fileStart().i32(static_cast<std::int32_t>(overflow.size())).bytes(overflow).build();
    MemorySource source(archive);
    ArchiveReader reader(source);
    reader.readHeader();
    reader.readEntry();
    reader.beginSegment();
    Chunk chunk;
    EXPECT_THROW(reader.readBlock(chunk), CompressionError);
    EXPECT_EQ(Bytes(chunk.data().begin(), chunk.data().end()), Bytes(kChunkSize, 'a'));
}

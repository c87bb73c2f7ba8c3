#include "Support.h"

#include "qv2/Block.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>

using namespace qv2;
using namespace qv2test;

namespace {

const CompressionLevel kLevels[] = {CompressionLevel::Fastest, CompressionLevel::None,
                                    CompressionLevel::Default, CompressionLevel::Max};

Bytes encoded(const EncodedBlock& block) {
    return {block.data().begin(), block.data().end()};
}

std::uint32_t adler(const Bytes& data) {
    return static_cast<std::uint32_t>(
        adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size())));
}

} // namespace

// One compressor and one inflater serve every block: their reset streams must give what new
// ones give, also after a chunk that deflate could not finish.
TEST(Block, RoundTripsAtEveryLevel) {
    const Bytes inputs[] = {bytesOf("x"),         textData(100),          textData(kChunkSize),
                            Bytes(kChunkSize, 0), randomData(kChunkSize), randomData(5000)};
    BlockCompressor compressors[] = {BlockCompressor(kLevels[0]), BlockCompressor(kLevels[1]),
                                     BlockCompressor(kLevels[2]), BlockCompressor(kLevels[3])};
    EncodedBlock block, fresh;
    Chunk chunk;
    BlockInflater inflater;
    for (auto& compressor : compressors) {
        for (const Bytes& input : inputs) {
            SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(compressor.level())
                                            << ", " << input.size() << " bytes");
            compressor.compress(input, block);
            BlockCompressor(compressor.level()).compress(input, fresh);
            EXPECT_TRUE(std::ranges::equal(block.record(), fresh.record()));
            EXPECT_EQ(block.chunkSize(), input.size());
            ASSERT_LE(block.data().size(), kChunkSize);
            if (block.stored()) {
                EXPECT_EQ(block.length(), -static_cast<std::int32_t>(input.size()));
                EXPECT_EQ(encoded(block), input);
            } else {
                EXPECT_EQ(block.length(), static_cast<std::int32_t>(block.data().size()));
                inflater.inflate(block.data(), chunk, 0);
                EXPECT_EQ(Bytes(chunk.data().begin(), chunk.data().end()), input);
            }
        }
    }
}

TEST(Block, LevelZeroFramesShortChunksAndStoresFullOnes) {
    // Level 0 adds 11 bytes of zlib framing: a chunk of 16373 bytes still fits, one more does not.
    BlockCompressor none(CompressionLevel::None);
    EncodedBlock block;
    none.compress(bytesOf("abc"), block);
    const Bytes expected = Builder()
                               .bytes({0x78, 0x01, 0x01, 0x03, 0x00, 0xFC, 0xFF})
                               .text("abc")
                               .bytes({0x02, 0x4D, 0x01, 0x27})
                               .build();
    EXPECT_EQ(block.length(), 14);
    EXPECT_EQ(encoded(block), expected);

    none.compress(textData(kChunkSize - 11), block);
    EXPECT_EQ(block.length(), static_cast<std::int32_t>(kChunkSize));
    none.compress(textData(kChunkSize - 10), block);
    EXPECT_EQ(block.length(), -static_cast<std::int32_t>(kChunkSize - 10));
    const Bytes full = textData(kChunkSize);
    none.compress(full, block);
    EXPECT_EQ(block.length(), -static_cast<std::int32_t>(kChunkSize));
    EXPECT_EQ(encoded(block), full);
}

TEST(Block, CompressedBlocksAreWholeZlibStreamsOfTheirLevel) {
    // The header bytes name the level; the trailer is the chunk's Adler-32.
    const std::pair<CompressionLevel, std::uint8_t> headers[] = {{CompressionLevel::Fastest, 0x01},
                                                                 {CompressionLevel::Default, 0x9C},
                                                                 {CompressionLevel::Max, 0xDA}};
    const Bytes input = textData(10000);
    const std::uint32_t check = adler(input);
    EncodedBlock block;
    for (const auto& [level, flags] : headers) {
        BlockCompressor(level).compress(input, block);
        const Bytes bytes = encoded(block);
        ASSERT_GT(block.length(), 6);
        EXPECT_EQ(bytes[0], 0x78);
        EXPECT_EQ(bytes[1], flags);
        const Bytes trailer(bytes.end() - 4, bytes.end());
        EXPECT_EQ(
            trailer,
            (Bytes{static_cast<std::uint8_t>(check >> 24), static_cast<std::uint8_t>(check >> 16),
                   static_cast<std::uint8_t>(check >> 8), static_cast<std::uint8_t>(check)}));
    }
}

TEST(Block, IncompressibleChunksFallBackToStoredAtEveryLevel) {
    const Bytes input = randomData(kChunkSize, 7);
    EncodedBlock block;
    for (CompressionLevel level : kLevels) {
        BlockCompressor(level).compress(input, block);
        EXPECT_TRUE(block.stored());
        EXPECT_EQ(encoded(block), input);
    }
}

TEST(Block, RejectsChunksOutsideOneToAChunk) {
    EncodedBlock block;
    BlockCompressor compressor(CompressionLevel::Fastest);
    EXPECT_THROW(compressor.compress({}, block), std::invalid_argument);
    EXPECT_THROW(compressor.compress(Bytes(kChunkSize + 1), block), std::invalid_argument);
}

TEST(Block, InflateRejectsStreamsThatAreNotOneChunk) {
    Bytes trailing = zlibStream(textData(100));
    trailing.push_back(0);
    Bytes corrupt = zlibStream(textData(3000));
    corrupt[corrupt.size() / 2] ^= 0xFF;
    Bytes badCheck = zlibStream(textData(3000));
    badCheck.back() ^= 1;
    const Bytes complete = zlibStream(textData(3000));
    const struct {
        const char* name;
        Bytes stream;
        std::size_t produced; // what out holds after the error
    } cases[] = {
        {"inflates beyond a chunk", zlibStream(Bytes(kChunkSize + 1, 'a')), kChunkSize},
        {"without its trailer", Bytes(complete.begin(), complete.end() - 4), 3000},
        {"bytes after the stream", trailing, 100},
        {"inflates to nothing", zlibStream({}), 0},
        {"corrupt", corrupt, std::string::npos},
        {"bad checksum", badCheck, 3000},
        {"not zlib at all", bytesOf("QV2 is not a zlib header"), 0},
    };
    Chunk chunk;
    BlockInflater inflater;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            inflater.inflate(c.stream, chunk, 1234);
            ADD_FAILURE() << "no error";
        } catch (const CompressionError& error) {
            EXPECT_EQ(error.offset(), 1234);
            EXPECT_NE(std::string(error.what()).find("1234"), std::string::npos);
        }
        EXPECT_LE(chunk.size, kChunkSize);
        if (c.produced != std::string::npos) {
            EXPECT_EQ(chunk.size, c.produced);
        }
    }
    // A failure leaves the inflater fit for the next block.
    inflater.inflate(complete, chunk, 0);
    EXPECT_EQ(chunk.size, 3000u);
}

TEST(Block, InflatesExactlyOneFullChunk) {
    Chunk chunk;
    const Bytes input = textData(kChunkSize, 3);
    BlockInflater().inflate(zlibStream(input, 9), chunk, 0);
    EXPECT_TRUE(std::equal(input.begin(), input.end(), chunk.data().begin(), chunk.data().end()));
}

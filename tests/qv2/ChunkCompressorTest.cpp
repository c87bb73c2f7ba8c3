#include "Support.h"

#include "qv2/ChunkCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv2;
using namespace qv2test;

namespace {

// Blocks of data as the serial form makes them, length field first.
std::vector<Bytes> encodeAll(ChunkCompressor& compressor, const Bytes& data) {
    MemorySource source(data);
    FileEncoder encoder(compressor, source, static_cast<std::int64_t>(data.size()));
    std::vector<Bytes> blocks;
    while (!encoder.atEnd()) {
        const EncodedBlock& block = encoder.next();
        Bytes bytes = Builder().i32(block.length()).build();
        bytes.insert(bytes.end(), block.data().begin(), block.data().end());
        blocks.push_back(std::move(bytes));
    }
    return blocks;
}

Bytes mixedData() {
    Bytes data;
    for (unsigned i = 0; i < 12; ++i) {
        const Bytes part =
            i % 3 == 0 ? randomData(9000 + i * 1000, i) : textData(20000 + i * 333, i);
        data.insert(data.end(), part.begin(), part.end());
    }
    return data;
}

// Hands out at most limit bytes of data, as a file that shrank after it was measured.
struct ShortSource final : ByteSource {
    MemorySource inner;
    std::int64_t limit;
    ShortSource(const Bytes& data, std::int64_t limit) : inner(data), limit(limit) {}
    std::size_t read(void* out, std::size_t size) override {
        const auto allowed =
            std::min<std::int64_t>(static_cast<std::int64_t>(size), limit - inner.position());
        return inner.read(out, static_cast<std::size_t>(std::max<std::int64_t>(allowed, 0)));
    }
    void skip(std::int64_t count) override { inner.skip(count); }
    std::int64_t position() const override { return inner.position(); }
    std::int64_t size() const override { return inner.size(); }
};

} // namespace

TEST(ChunkCompressor, ThreadedBlocksEqualSerialOnesForAnyWorkerCount) {
    const Bytes data = mixedData();
    for (CompressionLevel level :
         {CompressionLevel::Fastest, CompressionLevel::None, CompressionLevel::Max}) {
        SerialChunkCompressor serial(level);
        const auto expected = encodeAll(serial, data);
        ASSERT_EQ(expected.size(), (data.size() + kChunkSize - 1) / kChunkSize);
        for (unsigned threads : {1u, 2u, 7u}) {
            ThreadedChunkCompressor threaded(level, threads);
            EXPECT_EQ(encodeAll(threaded, data), expected) << threads << " threads";
            // The same compressor serves the next file.
            EXPECT_EQ(encodeAll(threaded, data), expected) << threads << " threads, again";
        }
    }
}

TEST(ChunkCompressor, ClearDropsPendingChunksAndStaysUsable) {
    const Bytes data = mixedData();
    SerialChunkCompressor serial(CompressionLevel::Fastest);
    const auto expected = encodeAll(serial, data);
    ThreadedChunkCompressor threaded(CompressionLevel::Fastest, 3);
    for (int i = 0; i < 3; ++i) {
        // A run stopped after two blocks, its encoder given up with chunks still queued.
        MemorySource source(data);
        FileEncoder encoder(threaded, source, static_cast<std::int64_t>(data.size()));
        encoder.next();
        encoder.next();
        EXPECT_GT(threaded.pending(), 0u);
    }
    EXPECT_EQ(threaded.pending(), 0u);
    EXPECT_EQ(encodeAll(threaded, data), expected);
}

TEST(ChunkCompressor, ReportsMisuse) {
    for (unsigned threads : {0u, 2u}) {
        const auto compressor = makeChunkCompressor(CompressionLevel::Fastest, threads);
        EXPECT_THROW(compressor->take(), std::logic_error);
        EXPECT_THROW(compressor->submit(0), std::invalid_argument);
        EXPECT_THROW(compressor->submit(kChunkSize + 1), std::invalid_argument);
        for (std::size_t i = 0; i < compressor->capacity(); ++i) {
            compressor->chunkBuffer()[0] = 1;
            compressor->submit(1);
        }
        EXPECT_THROW(compressor->chunkBuffer(), std::logic_error);
        EXPECT_THROW(compressor->submit(1), std::logic_error);
        EXPECT_EQ(compressor->take().chunkSize(), 1u);
    }
    EXPECT_THROW(ThreadedChunkCompressor(CompressionLevel::Fastest, 0), std::invalid_argument);
}

TEST(FileEncoder, ReadsTheMeasuredSizeOnly) {
    const Bytes data = textData(3 * kChunkSize);
    for (unsigned threads : {0u, 4u}) {
        const auto compressor = makeChunkCompressor(CompressionLevel::Fastest, threads);
        // Grown since measured: the archive holds the measured size.
        MemorySource grown(data);
        FileEncoder encoder(*compressor, grown, kChunkSize + 10);
        std::size_t total = 0;
        while (!encoder.atEnd())
            total += encoder.next().chunkSize();
        EXPECT_EQ(total, kChunkSize + 10);
        EXPECT_EQ(grown.position(), static_cast<std::int64_t>(kChunkSize + 10));
        EXPECT_EQ(encoder.shortfall(), 0);
    }
}

TEST(FileEncoder, EndsWhereAShrunkFileEnds) {
    const Bytes data = textData(3 * kChunkSize);
    for (unsigned threads : {0u, 4u}) {
        for (std::int64_t limit :
             {std::int64_t{0}, std::int64_t{kChunkSize}, std::int64_t{kChunkSize + 5}}) {
            const auto compressor = makeChunkCompressor(CompressionLevel::Fastest, threads);
            ShortSource source(data, limit);
            FileEncoder encoder(*compressor, source, static_cast<std::int64_t>(data.size()));
            std::int64_t total = 0;
            while (!encoder.atEnd())
                total += static_cast<std::int64_t>(encoder.next().chunkSize());
            EXPECT_EQ(total, limit);
            EXPECT_EQ(encoder.shortfall(), static_cast<std::int64_t>(data.size()) - limit);
        }
    }
}

/*
 * Runs the buffered source and sink over in-memory ones, with buffers of 1, 7 and 64 bytes. Reads
 * and skips are compared step by step with an unbuffered source on the same data, and writes with
 * the bytes handed in, once they are flushed. The size of the buffer must not show in what a
 * caller gets.
 */
#include "Support.h"

#include "qv2/Io.h"

#include <gtest/gtest.h>

using namespace qv2;
using namespace qv2test;

// Small buffers, so that every request meets each edge: within, across, and beyond the buffer.
TEST(BufferedIo, ReadsAndSkipsAsTheSourceItselfWould) {
    const Bytes data = randomData(1000, 3);
    // Positive: read that many bytes; negative: skip.
    const std::vector<int> steps = {1, 4, 6, 7, 8, -3, 20, -1, -30, 7, 1, -7, 300, -500, 200};
    for (std::size_t capacity : {1, 7, 64}) {
        SCOPED_TRACE(capacity);
        MemorySource plain(data), inner(data);
        BufferedSource buffered(inner, capacity);
        for (int step : steps) {
            if (step < 0) {
                const std::int64_t count = std::min<std::int64_t>(-step, plain.remaining());
                plain.skip(count);
                buffered.skip(count);
            } else {
                Bytes want(static_cast<std::size_t>(step)), got(want.size());
                // The steps before the last use up 895 of the 1000 bytes, so the final read of 200
                // returns 105. Resizing to the returned count compares short reads as well.
                want.resize(plain.read(want.data(), want.size()));
                got.resize(buffered.read(got.data(), got.size()));
                EXPECT_EQ(got, want);
            }
            EXPECT_EQ(buffered.position(), plain.position());
            EXPECT_EQ(buffered.remaining(), plain.remaining());
        }
    }
}

TEST(BufferedIo, WritesReachTheSinkInOrderOnFlush) {
    const Bytes data = textData(500, 2);
    for (std::size_t capacity : {1, 7, 64}) {
        SCOPED_TRACE(capacity);
        MemorySink inner;
        BufferedSink buffered(inner, capacity);
        std::size_t at = 0;
        for (std::size_t size : {3, 1, 7, 6, 64, 2, 100, 0, 8}) {
            buffered.write(data.data() + at, size);
            at += size;
            // The position includes bytes that still wait in the buffer.
            EXPECT_EQ(buffered.position(), static_cast<std::int64_t>(at));
        }
        buffered.flush();
        EXPECT_EQ(inner.bytes(),
                  Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at)));
    }
}

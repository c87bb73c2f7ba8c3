#include "Support.h"

#include "qv2/ChunkCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <stdexcept>

using namespace qv2;
using namespace qv2test;

namespace {

// Files in memory whose opening and reading fail on purpose; it notes every open and counts the
// sources open at once.
class Selection {
public:
    struct Entry {
        Bytes data;
        std::optional<std::int64_t> measured; // the size handed to the encoder, else data's
        enum class Opens { Always, AtItsTurnOnly, Never } opens = Opens::Always;
        std::int64_t failReadAt = -1; // a read reaching this offset throws
    };

    explicit Selection(std::vector<Entry> entries) : entries_(std::move(entries)) {}
    std::size_t size() const { return entries_.size(); }
    const Entry& operator[](std::size_t index) const { return entries_[index]; }

    SourceOpener opener() {
        return [this](std::size_t index) { return open(index); };
    }
    void turn(std::size_t index) { turn_ = index; }
    std::vector<std::size_t> opened; // indexes, in the order of successful opens
    int openNow = 0;
    int mostOpen = 0;

private:
    class Source final : public ByteSource {
    public:
        Source(Selection& owner, const Entry& entry)
            : owner_(owner), inner_(entry.data), failReadAt_(entry.failReadAt) {
            owner_.mostOpen = std::max(owner_.mostOpen, ++owner_.openNow);
        }
        ~Source() override { --owner_.openNow; }
        std::size_t read(void* out, std::size_t size) override {
            if (failReadAt_ >= 0 &&
                inner_.position() + static_cast<std::int64_t>(size) > failReadAt_)
                throw std::runtime_error("read fails");
            return inner_.read(out, size);
        }
        void skip(std::int64_t count) override { inner_.skip(count); }
        std::int64_t position() const override { return inner_.position(); }
        std::int64_t size() const override { return inner_.size(); }

    private:
        Selection& owner_;
        MemorySource inner_;
        std::int64_t failReadAt_;
    };

    OpenedSource open(std::size_t index) {
        const Entry& entry = entries_.at(index);
        if (entry.opens == Entry::Opens::Never ||
            (entry.opens == Entry::Opens::AtItsTurnOnly && turn_ != index))
            throw std::runtime_error("cannot open");
        opened.push_back(index);
        const std::int64_t size =
            entry.measured.value_or(static_cast<std::int64_t>(entry.data.size()));
        return {std::make_unique<Source>(*this, entry), static_cast<std::int32_t>(index), size};
    }

    std::vector<Entry> entries_;
    std::optional<std::size_t> turn_;
};

// What a walk over files handed out: per file begun, its stamp, its block records one after
// another and the bytes they hold; then the first error.
struct Walk {
    std::vector<std::int32_t> stamps;
    std::vector<Bytes> records;
    std::vector<std::size_t> sizes;
    std::string error;
    bool operator==(const Walk&) const = default;
};

using BlockCheck = std::function<void(std::size_t index)>;

// Walks files as the backup does, stopping at the first exception; check runs after each block.
Walk walk(ChunkCompressor& compressor, Selection& selection, std::vector<std::size_t> indexes,
          const BlockCheck& check = {}) {
    Walk out;
    SelectionEncoder encoder(compressor, selection.size(), selection.opener());
    try {
        for (std::size_t index : indexes) {
            out.records.emplace_back();
            out.sizes.push_back(0);
            selection.turn(index);
            encoder.begin(index);
            out.stamps.push_back(encoder.stamp());
            while (!encoder.atEnd()) {
                const EncodedBlock& block = encoder.next();
                out.records.back().insert(out.records.back().end(), block.record().begin(),
                                          block.record().end());
                out.sizes.back() += block.chunkSize();
                if (check) check(index);
            }
        }
    } catch (const std::runtime_error& error) {
        out.error = error.what();
    }
    return out;
}

std::vector<std::size_t> allOf(const Selection& selection) {
    std::vector<std::size_t> indexes(selection.size());
    std::iota(indexes.begin(), indexes.end(), std::size_t{0});
    return indexes;
}

Selection::Entry file(Bytes data) {
    return {std::move(data), std::nullopt};
}

// Files of text, random data and sizes around the chunk size.
Selection mixedFiles() {
    std::vector<Selection::Entry> files;
    for (unsigned i = 0; i < 14; ++i) {
        const std::size_t size = i % 4 == 3 ? kChunkSize * (i % 5) + i : 9000u * i + i;
        files.push_back(file(i % 3 == 0 ? randomData(size, i) : textData(size, i)));
    }
    return Selection(std::move(files));
}

} // namespace

TEST(ChunkCompressor, ThreadedBlocksEqualSerialOnesForAnyWorkerCount) {
    for (CompressionLevel level :
         {CompressionLevel::Fastest, CompressionLevel::None, CompressionLevel::Max}) {
        Selection files = mixedFiles();
        SerialChunkCompressor serial(level);
        const Walk expected = walk(serial, files, allOf(files));
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(expected.sizes[i], files[i].data.size()) << i;
        for (unsigned threads : {1u, 2u, 7u}) {
            ThreadedChunkCompressor threaded(level, threads);
            EXPECT_EQ(walk(threaded, files, allOf(files)), expected) << threads << " threads";
            // The same compressor serves the next run.
            EXPECT_EQ(walk(threaded, files, allOf(files)), expected)
                << threads << " threads, again";
        }
    }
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

// Every case walks with the serial compressor and with workers: the same blocks, stamps and
// error, at the same place, whatever was read ahead.
TEST(SelectionEncoder, HandsOutWhatReadingInTurnWould) {
    using Opens = Selection::Entry::Opens;
    struct Case {
        const char* what;
        std::vector<Selection::Entry> files;
        std::vector<std::size_t> walked; // empty for all
        std::vector<std::size_t> sizes;  // of each file begun
        std::string error;
    };
    const Case cases[] = {
        {"empty, small and chunk-sized files",
         {file({}), file(textData(16)), file(textData(kChunkSize)),
          file(randomData(kChunkSize + 1)), file({}), file(textData(100000)), file(textData(3)),
          file(randomData(5 * kChunkSize + 7))},
         {},
         {0, 16, kChunkSize, kChunkSize + 1, 0, 100000, 3, 5 * kChunkSize + 7},
         ""},
        {"files grown or shrunk since measured",
         {{textData(3 * kChunkSize), kChunkSize + 10},
          {textData(kChunkSize + 5), 3 * kChunkSize},
          {{}, 40000},
          {textData(kChunkSize), 50000},
          file(textData(20000))},
         {},
         {kChunkSize + 10, kChunkSize + 5, 0, kChunkSize, 20000},
         ""},
        {"a file that opens at its turn only",
         {file(textData(100000)),
          {textData(30000), std::nullopt, Opens::AtItsTurnOnly},
          file(textData(5000))},
         {},
         {100000, 30000, 5000},
         ""},
        {"a file that never opens fails at its turn",
         {file(textData(100000)),
          file(textData(30000)),
          {textData(500), std::nullopt, Opens::Never},
          file(textData(5000))},
         {},
         {100000, 30000, 0},
         "cannot open"},
        {"a failing read fails after the blocks before it",
         {file(textData(100000)),
          file(textData(5000)),
          {textData(5 * kChunkSize), std::nullopt, Opens::Always, 2 * kChunkSize + 100},
          file(textData(5000))},
         {},
         {100000, 5000, 2 * kChunkSize},
         "read fails"},
        {"files passed over, read ahead or not",
         {file(textData(100000)),
          file(textData(300000)),
          file(randomData(20000)),
          {textData(10), std::nullopt, Opens::Never},
          file(textData(7000))},
         {0, 2, 4},
         {100000, 20000, 7000},
         ""},
    };
    for (const Case& c : cases) {
        Selection files(c.files);
        const auto walked = c.walked.empty() ? allOf(files) : c.walked;
        SerialChunkCompressor serial(CompressionLevel::Fastest);
        const Walk expected = walk(serial, files, walked);
        EXPECT_EQ(expected.sizes, c.sizes) << c.what;
        EXPECT_EQ(expected.error, c.error) << c.what;
        // Each file's own stamp, which is its index here.
        for (std::size_t i = 0; i < expected.stamps.size(); ++i)
            EXPECT_EQ(expected.stamps[i], static_cast<std::int32_t>(walked[i])) << c.what;
        for (unsigned threads : {1u, 3u, 8u}) {
            ThreadedChunkCompressor threaded(CompressionLevel::Fastest, threads);
            EXPECT_EQ(walk(threaded, files, walked), expected) << c.what << ", " << threads;
            EXPECT_EQ(files.openNow, 0) << c.what;
            EXPECT_EQ(files.mostOpen, 1) << c.what;
        }
    }
}

TEST(SelectionEncoder, ReadsAheadAcrossFilesWithinItsBounds) {
    std::vector<Selection::Entry> entries{file(textData(3 * kChunkSize))};
    // Empty files take no room in the compressor, but count as files held.
    for (unsigned i = 0; i < 60; ++i)
        entries.push_back(file(i % 2 ? Bytes() : textData(100 + i, i)));
    for (unsigned threads : {0u, 4u}) {
        Selection files(entries);
        const auto compressor = makeChunkCompressor(CompressionLevel::Fastest, threads);
        const std::size_t capacity = compressor->capacity();
        std::size_t mostAhead = 0;
        walk(*compressor, files, allOf(files), [&](std::size_t index) {
            // The current file and those held for later, opened in order.
            const std::size_t held = files.opened.size() - index;
            EXPECT_LE(held, capacity);
            mostAhead = std::max(mostAhead, held - 1);
            EXPECT_EQ(files.opened.back(), files.opened.size() - 1);
        });
        if (threads == 0)
            EXPECT_EQ(mostAhead, 0u);
        else
            EXPECT_EQ(mostAhead, capacity - 1);
    }
}

TEST(SelectionEncoder, GivenUpItDropsWhatWasReadAheadAndClosesEveryFile) {
    Selection files = mixedFiles();
    SerialChunkCompressor serial(CompressionLevel::Fastest);
    const Walk expected = walk(serial, files, allOf(files));
    ThreadedChunkCompressor threaded(CompressionLevel::Fastest, 3);
    for (std::size_t index : {std::size_t{1}, std::size_t{5}}) {
        // A run stopped in the middle of a file, chunks of the next ones queued.
        SelectionEncoder encoder(threaded, files.size(), files.opener());
        encoder.begin(index);
        encoder.next();
        EXPECT_GT(threaded.pending(), 0u);
    }
    EXPECT_EQ(threaded.pending(), 0u);
    EXPECT_EQ(files.openNow, 0);
    EXPECT_EQ(walk(threaded, files, allOf(files)), expected);
}

TEST(SelectionEncoder, ReportsMisuse) {
    Selection files({file(textData(10)), file(textData(20)), {{}, -5}});
    for (unsigned threads : {0u, 2u}) {
        const auto compressor = makeChunkCompressor(CompressionLevel::Fastest, threads);
        SelectionEncoder encoder(*compressor, files.size(), files.opener());
        EXPECT_THROW(encoder.atEnd(), std::logic_error);
        EXPECT_THROW(encoder.stamp(), std::logic_error);
        EXPECT_THROW(encoder.begin(3), std::out_of_range);
        encoder.begin(1);
        EXPECT_THROW(encoder.begin(0), std::logic_error);
        EXPECT_EQ(encoder.next().chunkSize(), 20u);
        EXPECT_THROW(encoder.next(), std::logic_error);
        EXPECT_THROW(encoder.begin(2), std::invalid_argument);
    }
}

/*
 * Tests restoring from the naming of targets and the overwrite rules up to whole archives held in
 * memory. Archives come from the real writer or, where they must be damaged or cut, are built
 * field by field. They are then walked with a recording host, whose files, counts, faults and
 * events the tests inspect. The last test takes the result without a thread count as its reference
 * and expects the same from runs with worker threads, so a change in the order of host calls shows
 * up there.
 */
#include "Support.h"

#include "qv2/Restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace qv2;
using namespace qv2test;

TEST(Restore, TargetNames) {
    struct Case {
        const char* directory;
        const char* stored;
        bool fullPath;
        const char* path;
        // The path is worked out even when it is refused, so each row checks both results.
        bool allowed;
    };
    // With a directory given, a full path loses just its drive and root, and otherwise the part
    // after the last separator or colon is kept. An empty directory leaves the stored name as it
    // is. A \"..\" part is refused wherever it leads: c:\\data/../x would still end up inside
    // d:\\out\\, while c:\\data\\..\\..\\x would climb out to d:\\x.
    const Case cases[] = {
        {"d:\\out\\", "c:\\data\\a.txt", false, "d:\\out\\a.txt", true},
        {"d:\\out\\", "c:\\data\\a.txt", true, "d:\\out\\data\\a.txt", true},
        {"d:\\out\\", "c:a.txt", false, "d:\\out\\a.txt", true},
        {"", "c:\\data\\a.txt", true, "c:\\data\\a.txt", true},
        {"d:\\out\\", "c:\\data\\..\\..\\x", true, "d:\\out\\data\\..\\..\\x", false},
        {"d:\\out\\", "c:\\data/../x", true, "d:\\out\\data/../x", false},
        // Trailing dots and spaces are dropped from names: these are ".." as well.
        {"d:\\out\\", "c:\\...\\x", true, "d:\\out\\...\\x", false},
        {"d:\\out\\", "c:\\.. \\x", true, "d:\\out\\.. \\x", false},
        {"d:\\out\\", "c:\\a..b\\.x", true, "d:\\out\\a..b\\.x", true},
        {"d:\\out\\", "c:\\data\\..", false, "d:\\out\\..", false},
        // Names of directories, not of files.
        {"d:\\out\\", "c:\\", true, "d:\\out\\", false},
        {"d:\\out\\", "c:\\\\", true, "d:\\out\\\\", false},
        {"d:\\out\\", "c:\\data\\. .", true, "d:\\out\\data\\. .", false},
        {"d:\\out\\", "c:\\data\\", false, "d:\\out\\", false},
        {"d:\\out\\", "FILE:LIST", false, "d:\\out\\LIST", false},
        {"", "FILE:LIST", false, "FILE:LIST", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.fullPath ? " full path" : ""));
        const TargetName target = targetName(c.directory, c.stored, c.fullPath);
        EXPECT_EQ(target.path, c.path);
        EXPECT_EQ(target.allowed, c.allowed);
    }
}

TEST(Restore, OverwriteRules) {
    using Rule = OverwriteRule;
    const std::optional<std::int32_t> missing;
    // Stamps compare as signed numbers: a date from 2044 on is negative and older than 1999.
    struct Case {
        std::optional<std::int32_t> existing;
        std::int32_t stamp;
        bool all, noOverwrite, newer, existingRule, existingNewer;
    };
    // A missing target passes every rule except the two that ask for an existing one. Equal stamps
    // do not count as newer, so 100 over 100 passes All and Existing but neither Newer nor
    // ExistingNewer.
    const Case cases[] = {
        {missing, 100, true, true, true, false, false},
        {50, 100, true, false, true, true, true},
        {100, 100, true, false, false, true, false},
        {200, 100, true, false, false, true, false},
        {INT_MIN, 100, true, false, true, true, true},
        {100, INT_MIN, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing ? std::to_string(*c.existing) : "missing");
        EXPECT_EQ(shouldRestore(Rule::All, c.existing, c.stamp), c.all);
        EXPECT_EQ(shouldRestore(Rule::NoOverwrite, c.existing, c.stamp), c.noOverwrite);
        EXPECT_EQ(shouldRestore(Rule::Newer, c.existing, c.stamp), c.newer);
        EXPECT_EQ(shouldRestore(Rule::Existing, c.existing, c.stamp), c.existingRule);
        EXPECT_EQ(shouldRestore(Rule::ExistingNewer, c.existing, c.stamp), c.existingNewer);
    }
}

namespace {

// The file-ID list has to stay first, because the tests skip index 0 and count its block before
// those of big. The random data hardly compresses, which helps to fill several volumes, and the
// small file at the end shows that the walk finds its way after the long ones.
const std::vector<File> spanningFiles() {
    return {{std::string(kFileListName), 1, bytesOf("list")},
            {"c:\\a\\big", 2, textData(5 * kChunkSize, 7)},
            {"c:\\b\\noise", 3, randomData(3 * kChunkSize, 8)},
            {"c:\\c\\small", 4, bytesOf("small")}};
}

std::vector<Bytes> spanningArchive() {
    return writeArchive(spanningFiles(), {"", CompressionLevel::Fastest, kMinVolumeSize});
}

} // namespace

TEST(Restore, FilesGoOnAcrossVolumesAndSkippedOnesStaySkipped) {
    const std::vector<Bytes> volumes = spanningArchive();
    // With fewer volumes the checks below could pass without a file going on often enough to
    // matter.
    ASSERT_GE(volumes.size(), 4u);
    const std::vector<File> files = spanningFiles();

    const RestoreResult all = restoreArchive(volumes, {});
    EXPECT_FALSE(all.dataFault || all.inflateFault);
    EXPECT_EQ(all.filesDone, 3);
    ASSERT_EQ(all.files.size(), 3u); // the file-ID list is never restored
    for (std::size_t i = 1; i < files.size(); ++i) {
        // Dropping the three characters of the drive and root turns c:\\a\\big into
        // c:\\out\\a\\big.
        const File& restored = all.files.at("c:\\out\\" + files[i].name.substr(3));
        EXPECT_EQ(restored.data, files[i].data) << files[i].name;
        EXPECT_EQ(restored.stamp, files[i].stamp);
    }
    // A part finished per volume the file touches.
    EXPECT_GE(std::count(all.finished.begin(), all.finished.end(), "c:\\out\\a\\big"), 2);

    // A file that is kept stays as it was, also where its data goes on in further volumes.
    RestoreOptions keep;
    keep.rule = OverwriteRule::NoOverwrite;
    // The name matches the target of the first long file, so its blocks in every volume have to be
    // read past without touching these three bytes.
    keep.existing["c:\\out\\a\\big"] = {"old", 9, bytesOf("old")};
    const RestoreResult kept = restoreArchive(volumes, keep);
    EXPECT_EQ(kept.files.at("c:\\out\\a\\big").data, bytesOf("old"));
    EXPECT_EQ(kept.files.at("c:\\out\\c\\small").data, bytesOf("small"));
    // Only noise and small count as done; a file that is kept does not.
    EXPECT_EQ(kept.filesDone, 2);
}

TEST(Restore, AStopOrAFaultEndsTheWalkWithWhatWasWritten) {
    const std::vector<Bytes> volumes = writeArchive(spanningFiles(), {});
    Bytes corrupt = zlibStream(textData(100));
    // Flipping bits in the middle leaves the length as it was, so the block is still found in the
    // archive and the fault appears only on inflating.
    corrupt[corrupt.size() / 2] ^= 0x55;
    // A negative size marks stored bytes and a positive one compressed bytes, with 0 ending the
    // segment. The target therefore gets abc first and then meets the damaged block. The name at
    // the end must not be reached.
    const Bytes badBlock = Builder()
                               .header()
                               .str("c:\\x")
                               .i32(0)
                               .signature()
                               .i32(-3)
                               .text("abc")
                               .i32(static_cast<std::int32_t>(corrupt.size()))
                               .bytes(corrupt)
                               .i32(0)
                               .str("c:\\after")
                               .build();
    struct Case {
        const char* name;
        std::vector<Bytes> volumes;
        RestoreOptions options;
        bool dataFault, inflateFault;
        const char* target;
        // A range is needed because part of the damaged block may be written before the fault is
        // noticed: 3 stored bytes, plus at most 100 inflated ones.
        std::size_t minimum, maximum; // the bytes it holds afterwards
    };
    RestoreOptions stop, full;
    // One block goes to the list and two to big, which leaves exactly two chunks in the target.
    stop.stopAfterBlocks = 3;
    // The third chunk would exceed the limit, and the sink refuses it whole, so two chunks remain
    // here too.
    full.failWritesBeyond = 2 * kChunkSize;
    const Case cases[] = {
        // The file-ID list's skipped block counts as one of them.
        {"stopped after three blocks", volumes, stop, false, false, "c:\\out\\a\\big",
         2 * kChunkSize, 2 * kChunkSize},
        {"a target that fills up", volumes, full, true, false, "c:\\out\\a\\big", 2 * kChunkSize,
         2 * kChunkSize},
        {"a block that does not inflate", {badBlock}, {}, false, true, "c:\\out\\x", 3, 3 + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RestoreResult result = restoreArchive(c.volumes, c.options);
        EXPECT_EQ(result.dataFault, c.dataFault);
        // Only the full target is a fault in writing.
        EXPECT_EQ(result.targetFault, c.options.failWritesBeyond == full.failWritesBeyond);
        EXPECT_EQ(result.inflateFault, c.inflateFault);
        // No file is complete, yet the checks below want its sink finished exactly once, so that
        // what was written is closed properly.
        EXPECT_EQ(result.filesDone, 0);
        ASSERT_EQ(result.files.size(), 1u);
        const Bytes& data = result.files.at(c.target).data;
        EXPECT_GE(data.size(), c.minimum);
        EXPECT_LE(data.size(), c.maximum);
        ASSERT_EQ(result.finished.size(), 1u);
        EXPECT_EQ(result.finished.front(), c.target);
    }
}

TEST(Restore, SkippedDataMustBeWellFormedToo) {
    RestoreOptions keep;
    // No target exists, so this rule skips the file and its data is read past instead of written.
    keep.rule = OverwriteRule::Existing;
    const Bytes truncated = Builder().header().str("c:\\x").i32(0).signature().i32(-3).build();
    // The size promises three stored bytes, but the archive ends there. While skipping, this comes
    // out as an exception and not as a data fault reported to the host.
    EXPECT_THROW(restoreArchive({truncated}, keep), FormatError);
}

// Blocks inflated on workers reach the targets and the host exactly as on one thread: the same
// bytes, the same calls in the same order, the same fault at the same block.
TEST(Restore, ThreadedInflatingChangesNothingTheHostSees) {
    // Different seeds make the chunks differ, so blocks delivered in the wrong order would change
    // the file.
    const Bytes a = textData(kChunkSize, 1), c = textData(kChunkSize, 3);
    Bytes damaged = zlibStream(textData(kChunkSize, 2));
    damaged[damaged.size() / 2] ^= 0x55;
    // A file of three compressed blocks and a stored one, with the block in the middle given.
    const auto withMiddle = [&](const Bytes& middle, bool cutShort) {
        Builder b;
        b.header().str("c:\\x").i32(5).signature();
        b.i32(static_cast<std::int32_t>(zlibStream(a).size())).bytes(zlibStream(a));
        // The size announces a whole chunk and no byte follows, so the fault comes after one good
        // block has been read.
        if (cutShort) return b.i32(static_cast<std::int32_t>(kChunkSize)).build();
        b.i32(static_cast<std::int32_t>(middle.size())).bytes(middle);
        b.i32(static_cast<std::int32_t>(zlibStream(c).size())).bytes(zlibStream(c));
        return b.i32(-3)
            .text("end")
            .i32(0)
            .str("c:\\after")
            .i32(6)
            .signature()
            .i32(0)
            .i32(0)
            .build();
    };
    // Files of one block, which inflate on the caller's thread: one whole, then another after
    // it, or the archive cut after its block.
    const auto oneBlock = [&](const Bytes& block, bool cutAfter) {
        Builder b;
        b.header().str("c:\\one").i32(5).signature();
        b.i32(static_cast<std::int32_t>(block.size())).bytes(block);
        // The cut also removes the 0 that would end the segment, so the reader runs out of data
        // where it expects the next size.
        if (cutAfter) return b.build();
        b.i32(0).str("c:\\two").i32(6).signature();
        b.i32(static_cast<std::int32_t>(zlibStream(c).size())).bytes(zlibStream(c));
        return b.i32(0).i32(0).build();
    };
    RestoreOptions stop, full;
    // The list and three of the five chunks of big use up the four blocks. The stop thus falls
    // inside a file, where workers may already hold later blocks that must not reach the host.
    stop.stopAfterBlocks = 4;
    full.failWritesBeyond = 3 * kChunkSize;
    struct Case {
        const char* name;
        std::vector<Bytes> volumes;
        RestoreOptions options;
    };
    const Case cases[] = {
        {"whole files over volumes", spanningArchive(), {}},
        {"a stop", writeArchive(spanningFiles(), {}), stop},
        {"a target that fills up", writeArchive(spanningFiles(), {}), full},
        {"intact", {withMiddle(zlibStream(textData(kChunkSize, 2)), false)}, {}},
        {"a damaged block in the middle", {withMiddle(damaged, false)}, {}},
        {"a block cut short", {withMiddle({}, true)}, {}},
        {"files of one block", {oneBlock(zlibStream(a), false)}, {}},
        {"a damaged file of one block", {oneBlock(damaged, false)}, {}},
        {"an archive cut after a file's one block", {oneBlock(zlibStream(a), true)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RestoreResult serial = restoreArchive(c.volumes, c.options);
        // Two empty records would compare equal and prove nothing.
        ASSERT_FALSE(serial.events.empty());
        for (const unsigned threads : {1u, 3u}) {
            RestoreOptions threaded = c.options;
            threaded.threads = threads;
            EXPECT_EQ(restoreArchive(c.volumes, threaded), serial) << threads << " threads";
        }
    }
    // The table holds each kind of ending.
    EXPECT_TRUE(restoreArchive({withMiddle(damaged, false)}, {}).inflateFault);
    EXPECT_TRUE(restoreArchive({withMiddle({}, true)}, {}).dataFault);
}

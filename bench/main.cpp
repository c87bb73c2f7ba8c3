// Measures the archive codec against raw zlib over the same 16 KiB chunks (the format's limit),
// gzip and pigz, on one in-memory corpus, and prints MB/s and ratios against the raw peer.
#include "CodecWrite.h"
#include "Corpus.h"
#include "RawZlib.h"

#include "qv2/ArchiveReader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace bench;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Options {
    std::size_t mebibytes = 64;
    unsigned reps = 3;
    // hardware_concurrency may return 0 when the number is unknown; one thread is the least.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
};

struct Result {
    double seconds = 0;
    std::uint64_t output = 0; // bytes produced: compressed or restored
};

// Runs once per repetition; the fastest run counts.
struct Row {
    std::string name;
    std::function<Result()> run;
    std::string note; // what the row checked, or how it compares
    // Empty until runAll has run the row; print and verdict read it without asking, so they must
    // come after runAll.
    std::optional<Result> best;
};

void addRow(std::vector<Row>& rows, std::string name, std::function<Result()> run,
            std::string note = {}) {
    rows.push_back(Row{std::move(name), std::move(run), std::move(note), std::nullopt});
}

// ---- the codec, read back the way restore reads it ----

// Restores the files one after another into into, as restore writes them into files; gives the
// file sizes. into is the same memory that the raw peer inflates into.
std::vector<std::size_t> readArchive(const Bytes& archive, Bytes& into) {
    std::vector<std::size_t> sizes;
    qv2::MemorySource source(archive);
    qv2::ArchiveReader reader(source);
    reader.readHeader();
    qv2::Chunk chunk;
    std::size_t at = 0;
    while (reader.readEntry().kind != qv2::Entry::Kind::End) {
        const std::size_t start = at;
        reader.beginSegment();
        while (reader.readBlock(chunk)) {
            // at never passes the buffer's size, so the subtraction cannot wrap. With 100 bytes of
            // room and at on 90, a chunk of 20 exceeds the 10 left and is refused before the copy.
            if (chunk.size > into.size() - at) throw std::runtime_error("restore is too long");
            std::memcpy(into.data() + at, chunk.bytes.data(), chunk.size);
            at += chunk.size;
        }
        sizes.push_back(at - start);
    }
    return sizes;
}

// ---- gzip and pigz on the same bytes, through the installed commands ----

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv2-bench-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable memory;
        // path is taken from the string afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

bool installed(const char* command) {
    return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

Result runCommand(const std::string& command, const std::filesystem::path& output) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    // Braces evaluate from left to right, so the clock is read before the file's size is looked
    // up. The time covers the shell, the tool and its file reading and writing.
    return {since(start), std::filesystem::file_size(output)};
}

double mbPerSecond(std::uint64_t bytes, double seconds) {
    // Speeds use millions of bytes while sizes are printed in MiB: 64 MiB in 0.5 s is 67,108,864
    // bytes and gives 134.2 MB/s.
    return static_cast<double>(bytes) / 1e6 / seconds;
}

void runAll(std::vector<Row>& rows, unsigned reps) {
    // Rows take turns, so that a slow moment of the machine does not fall on one row only.
    for (unsigned rep = 0; rep < reps; ++rep)
        for (Row& row : rows) {
            const Result result = row.run();
            // The whole result is replaced, so time and output come from the same run. An unset
            // best takes the first result; reps must be at least 1, or print and verdict would
            // read an empty best.
            if (!row.best || result.seconds < row.best->seconds) row.best = result;
        }
}

// Row 0 is the peer; compression rows compare output sizes, restore rows only speeds.
void print(const char* title, const std::vector<Row>& rows, std::uint64_t input, bool sizes) {
    std::printf("\n%-34s %9s %12s %10s %10s\n", title, "MB/s", "output MiB",
                sizes ? "size/raw" : "", "speed/raw");
    const Result& peer = *rows.front().best;
    for (const Row& row : rows) {
        const Result& r = *row.best;
        std::printf("  %-32s %9.1f %12.2f ", row.name.c_str(), mbPerSecond(input, r.seconds),
                    static_cast<double>(r.output) / 1048576.0);
        if (sizes)
            std::printf("%10.4f", static_cast<double>(r.output) / static_cast<double>(peer.output));
        else
            std::printf("%10s", "");
        // Time of the peer over time of the row, so above 1 is faster: 2.0 s for the peer against
        // 2.5 s prints 0.800.
        std::printf(" %10.3f  %s\n", peer.seconds / r.seconds, row.note.c_str());
    }
}

std::string ratioText(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ratio);
    return text;
}

std::string verdict(const Row& row, const Row& peer) {
    // 1.0 s for the peer against 1.1 s gives 0.909 and meets the mark; 1.2 s gives 0.833 and does
    // not. The outcome is a note in the table and leaves the exit status alone.
    const double ratio = peer.best->seconds / row.best->seconds;
    return ratio >= 0.9 ? "meets 0.9 of raw" : "BELOW 0.9 of raw";
}

void usage(std::FILE* out) {
    std::fprintf(
        out, "usage: qv2-bench [--size MIB] [--reps N] [--threads N]\n"
             "  measures archive writing and reading against raw chunked zlib, gzip and pigz\n");
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            usage(stderr);
            std::exit(2);
        }
        // strtoul gives 0 for text without a number, so words are refused together with zero.
        const unsigned long value = std::strtoul(argv[++i], nullptr, 10);
        if (value == 0) {
            usage(stderr);
            std::exit(2);
        }
        if (arg == "--size")
            options.mebibytes = value;
        else if (arg == "--reps")
            options.reps = static_cast<unsigned>(value);
        else if (arg == "--threads")
            options.threads = static_cast<unsigned>(value);
        else {
            usage(stderr);
            std::exit(2);
        }
    }
    return options;
}

void benchLevel(const Corpus& corpus, const std::filesystem::path& input, const Options& options,
                qv2::CompressionLevel level, int gzipLevel, const char* title) {
    const std::uint64_t total = corpus.bytes();
    const int zlibLevel = static_cast<int>(level);
    const std::string threads = std::to_string(options.threads);
    // Made once outside the clock: the threaded row must reproduce it byte for byte, and the
    // restore row reads it.
    const Bytes reference = writeArchive(corpus, level, 0);

    // The order counts: print takes row 0 as the peer, and the notes below reach the plain row as
    // 1 and the threaded row as 2. A row put between them shifts these numbers.
    std::vector<Row> writing;
    addRow(writing, "raw zlib, 16 KiB chunks", [&] {
        const auto start = Clock::now();
        const RawOutput raw = rawDeflate(corpus, zlibLevel);
        return Result{since(start), raw.bytes.size()};
    });
    addRow(writing, "qv2 archive write", [&] {
        const auto start = Clock::now();
        const Bytes archive = writeArchive(corpus, level, 0);
        return Result{since(start), archive.size()};
    });
    // TBackupFile's backup goes here as one more row once the component exists.
    addRow(
        writing, "qv2 archive write, " + threads + " threads",
        [&] {
            const auto start = Clock::now();
            const Bytes archive = writeArchive(corpus, level, options.threads);
            // The clock stops before the comparison, which would otherwise count as writing.
            const double seconds = since(start);
            if (archive != reference) throw std::runtime_error("the threaded archive differs");
            return Result{seconds, archive.size()};
        },
        "identical bytes");
    const auto out = input.parent_path() / "out.gz";
    for (const std::string tool : {"gzip", "pigz"}) {
        if (!installed(tool.c_str())) {
            std::printf("(%s is not installed: its row is left out)\n", tool.c_str());
            continue;
        }
        const std::string flags =
            "-" + std::to_string(gzipLevel) + (tool == "pigz" ? " -p " + threads : "");
        // -c writes to standard output and leaves the corpus file in place for the next run; the
        // quotes keep a folder name with spaces in one piece.
        const std::string command =
            tool + " " + flags + " -c '" + input.string() + "' > '" + out.string() + "'";
        // Copies what it needs, because tool, flags and command are gone by the time runAll calls
        // it. The rows above may hold references, since what they refer to lasts as long as this
        // function runs.
        addRow(writing, tool + " " + flags, [=] { return runCommand(command, out); });
    }
    runAll(writing, options.reps);
    writing[1].note = verdict(writing[1], writing[0]);
    // Above 1 means faster than pigz: 0.6 s for pigz against 0.5 s here adds 1.200. Without pigz
    // the loop finds no row and the note stays as it was.
    for (const Row& row : writing)
        if (row.name.starts_with("pigz"))
            writing[2].note +=
                ", " + ratioText(row.best->seconds / writing[2].best->seconds) + " of pigz";
    print(title, writing, total, true);

    const RawOutput raw = rawDeflate(corpus, zlibLevel);
    Bytes restored(total);
    std::vector<Row> reading;
    addRow(reading, "raw zlib inflate, 16 KiB chunks", [&] {
        const auto start = Clock::now();
        const std::uint64_t bytes = rawInflate(raw, restored);
        return Result{since(start), bytes};
    });
    addRow(reading, "qv2 archive read", [&] {
        // Wipes what the raw row or an earlier run left, since those bytes would be the right ones
        // and could hide a restore that wrote too little. Done before the clock starts.
        std::fill(restored.begin(), restored.end(), 0);
        const auto start = Clock::now();
        const std::vector<std::size_t> sizes = readArchive(reference, restored);
        const double seconds = since(start);
        if (sizes.size() != corpus.files.size()) throw std::runtime_error("restore lost files");
        // Walks the files in corpus order, as readArchive laid them down back to back. The size is
        // compared first, so the range being compared cannot run past the buffer.
        std::size_t at = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const Bytes& data = corpus.files[i].data;
            if (sizes[i] != data.size() ||
                !std::equal(data.begin(), data.end(), restored.begin() + static_cast<long>(at)))
                throw std::runtime_error("restore differs");
            at += data.size();
        }
        return Result{seconds, at};
    });
    // TBackupFile's restore goes here as one more row once the component exists.
    // Reading is fast enough that one run is mostly noise: give it more.
    runAll(reading, options.reps * 3);
    reading[1].note = verdict(reading[1], reading[0]) + ", restored bytes checked";
    print("  restore of that archive", reading, total, false);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    try {
        const Corpus corpus = makeCorpus(options.mebibytes << 20);
        // Lives inside the try, so that an error thrown below removes the folder before the
        // message is printed.
        TempDir temp;
        const auto input = temp.path / "corpus.bin";
        {
            // The block closes the file, and so flushes it, before gzip and pigz read it by name.
            std::ofstream file(input, std::ios::binary);
            for (const CorpusFile& f : corpus.files)
                file.write(reinterpret_cast<const char*>(f.data.data()),
                           static_cast<std::streamsize>(f.data.size()));
            if (!file) throw std::runtime_error("cannot write the corpus file");
        }
        std::printf("corpus: %.1f MiB in %zu files (",
                    static_cast<double>(corpus.bytes()) / 1048576.0, corpus.files.size());
        for (std::size_t i = 0; i < corpus.kinds.size(); ++i)
            std::printf("%s%s %.1f MiB", i ? ", " : "", corpus.kinds[i].first.c_str(),
                        static_cast<double>(corpus.kinds[i].second) / 1048576.0);
        std::printf(
            "); best of %u runs; MB/s of input bytes; ratios against raw zlib over 16 KiB chunks\n",
            options.reps);
        benchLevel(corpus, input, options, qv2::CompressionLevel::Fastest, 1, "level 1 (fastest)");
        benchLevel(corpus, input, options, qv2::CompressionLevel::Default, 6,
                   "zlib default level (6)");
    } catch (const std::exception& error) {
        // Failed checks such as a differing restore end here with status 1; usage errors leave
        // with 2 from parse.
        std::fprintf(stderr, "qv2-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

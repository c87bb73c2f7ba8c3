// Any bytes as an archive restored through the restore walk into memory: six bytes in front
// choose the overwrite rule, full paths and the volume form, the stamp of files already there, and
// the sizes of the first two of up to three volumes. Only the
// archive's own FormatError may come out, and no file may land outside the target directory
// whatever its stored name says.
#include "Support.h"

#include <cstdlib>
#include <vector>

namespace {

using qv2test::Bytes;

constexpr std::string_view kDirectory = "c:\\out\\";
constexpr std::size_t kChoices = 6;

// The archive cut into volumes at the two sizes chosen; empty volumes after the first are left
// out, so that a continuation to them finds none.
std::vector<Bytes> volumesOf(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* archive = data + kChoices;
    std::size_t left = size - kChoices;
    std::vector<Bytes> volumes;
    for (std::size_t at : {std::size_t{2}, std::size_t{4}}) {
        const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, left);
        if (length == 0 && !volumes.empty()) break;
        volumes.emplace_back(archive, archive + length);
        archive += length;
        left -= length;
    }
    if (left != 0 || volumes.empty()) volumes.emplace_back(archive, archive + left);
    return volumes;
}

void check(bool condition) {
    if (!condition) std::abort();
}

// Resolves the path below kDirectory part by part, the way names of dots and spaces resolve.
bool staysInside(const std::string& path) {
    if (!path.starts_with(kDirectory)) return false;
    int depth = 0;
    std::size_t start = kDirectory.size();
    for (;;) {
        const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
        const std::string_view part = std::string_view(path).substr(start, end - start);
        const bool dotsOnly = part.find_first_not_of(". ") == std::string_view::npos;
        if (dotsOnly && part.find("..") != std::string_view::npos)
            --depth;
        else if (!dotsOnly)
            ++depth;
        if (depth < 0) return false;
        if (end == path.size()) return depth > 0;
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv2test;
    if (size < kChoices) return 0;
    static const qv2::OverwriteRule rules[] = {
        qv2::OverwriteRule::All, qv2::OverwriteRule::NoOverwrite, qv2::OverwriteRule::Newer,
        qv2::OverwriteRule::Existing, qv2::OverwriteRule::ExistingNewer};
    RestoreOptions options;
    options.directory = kDirectory;
    options.rule = rules[data[0] % 5];
    options.fullPath = (data[0] & 0x10) != 0;
    // Some targets exist already, so that every rule has files to keep and to replace.
    options.existing["c:\\out\\a.txt"] = {"c:\\out\\a.txt", data[1], bytesOf("old")};
    options.existing["c:\\out\\dir\\b"] = {"c:\\out\\dir\\b", -data[1], {}};
    const auto mode = (data[0] & 0x20) != 0 ? qv2::ArchiveReader::Volumes::Multiple
                                            : qv2::ArchiveReader::Volumes::Single;
    const std::vector<Bytes> volumes = volumesOf(data, size);
    try {
        const RestoreResult result = restoreArchive(volumes, options, mode);
        for (const auto& [path, file] : result.files)
            check(options.existing.contains(path) || staysInside(path));
        check(result.filesDone <= static_cast<int>(result.finished.size()));
    } catch (const qv2::FormatError& error) {
        check(error.offset() >= 0 && error.offset() <= static_cast<std::int64_t>(size));
    }
    return 0;
}

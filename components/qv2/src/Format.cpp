/*
 * Holds the small conversions that the rest of the archive code shares: fault texts with their
 * offsets, packed date stamps, volume numbers and names, and lines of the file-ID list. The
 * functions keep no state, so their results depend on the arguments alone. Reader and writer both
 * spell volume numbers through the same function, which is what makes a written continuation
 * record match the one expected.
 */
#include "qv2/Format.h"

#include <cstdio>

namespace qv2 {

namespace {

const char* faultText(FormatError::Fault fault) {
    switch (fault) {
    case FormatError::Fault::Truncated:
        return "truncated";
    case FormatError::Fault::BadSignature:
        return "bad signature";
    case FormatError::Fault::BadLength:
        return "bad length";
    case FormatError::Fault::BadContinuation:
        return "bad continuation record";
    }
    // Reached only by a value outside the named faults.
    return "malformed";
}

std::string withOffset(const std::string& text, std::int64_t offset) {
    return text + " at offset " + std::to_string(offset);
}

} // namespace

FormatError::FormatError(Fault fault, std::int64_t offset, const std::string& detail)
    : Error(withOffset(std::string("archive ") + faultText(fault) + ": " + detail, offset)),
      fault_(fault), offset_(offset) {}

// A negative offset means that none is known, as when compressing, and the text then leaves it
// out.
CompressionError::CompressionError(const std::string& detail, std::int64_t offset)
    : Error(offset < 0 ? "compression error: " + detail
                       : withOffset("compression error: " + detail, offset)),
      offset_(offset) {}

std::int32_t packDosDateTime(const DosDateTime& t) {
    // The ranges keep each field within its own bits; a larger value would spill into its
    // neighbour. The year has seven bits, 0 to 127, hence 1980 to 2107.
    if (t.year < 1980 || t.year > 2107 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
        t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        throw std::out_of_range("date and time outside the range of a packed stamp");
    // 2024-03-05 14:30:20 packs as 44, 3, 5, 14, 30 and 10, which gives 1483043786. Seconds are
    // halved to fit five bits, so 21 comes back as 20.
    const std::uint32_t packed =
        static_cast<std::uint32_t>(t.year - 1980) << 25 |
        static_cast<std::uint32_t>(t.month) << 21 | static_cast<std::uint32_t>(t.day) << 16 |
        static_cast<std::uint32_t>(t.hour) << 11 | static_cast<std::uint32_t>(t.minute) << 5 |
        static_cast<std::uint32_t>(t.second / 2);
    // From 2044 on the year reaches the top bit and the stamp turns negative.
    return static_cast<std::int32_t>(packed);
}

DosDateTime unpackDosDateTime(std::int32_t stamp) {
    // Unsigned, so that shifting a negative stamp brings in zeros and not copies of the sign.
    // Nothing is range-checked: stamp 0 gives month 0 and day 0 of 1980.
    const auto bits = static_cast<std::uint32_t>(stamp);
    return {static_cast<int>(1980 + (bits >> 25)), static_cast<int>(bits >> 21 & 0xF),
            static_cast<int>(bits >> 16 & 0x1F),   static_cast<int>(bits >> 11 & 0x1F),
            static_cast<int>(bits >> 5 & 0x3F),    static_cast<int>((bits & 0x1F) * 2)};
}

// Gives 002 for 2, 000 for 1000 and 999 for -1.
std::string volumeDigits(int volume) {
    // Modulo with a non-negative result: the record holds three digits whatever the number.
    const int digits = (volume % 1000 + 1000) % 1000;
    char text[4];
    std::snprintf(text, sizeof text, "%03d", digits);
    return text;
}

std::string nextVolumeName(std::string_view previousName, std::string_view digits) {
    // Only a dot after the last directory separator starts an extension.
    const auto separator = previousName.find_last_of("\\/:");
    const auto dot = previousName.rfind('.');
    const bool hasExtension =
        dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
    // "D:\disk.qv" with digits 002 becomes "D:\disk.002", while "D:\a.b\disk" keeps its whole name
    // and becomes "D:\a.b\disk.002".
    std::string name(hasExtension ? previousName.substr(0, dot) : previousName);
    name += '.';
    name += digits;
    return name;
}

std::string fileIdLine(std::string_view path, std::int32_t stamp, std::int64_t size) {
    std::string line(path);
    line += '\t';
    line += std::to_string(stamp);
    line += '=';
    line += std::to_string(size);
    line += "\r\n";
    return line;
}

} // namespace qv2

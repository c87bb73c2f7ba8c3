/*
 * Checks the small conversions behind the archive format: calendar times packed into 32-bit stamps
 * and back, volume names with their three digits, and the lines of a file-ID list. The tests call
 * plain functions on literal values. They share no state, so their order does not matter.
 */
#include "qv2/Format.h"

#include <gtest/gtest.h>

using namespace qv2;

TEST(DosDateTime, PacksTheFatLayout) {
    // 2004-07-15 13:45:30: year 24, month 7, day 15 | hour 13, minute 45, second 15 * 2.
    const DosDateTime time{2004, 7, 15, 13, 45, 30};
    const std::int32_t stamp = packDosDateTime(time);
    EXPECT_EQ(stamp, (24 << 25 | 7 << 21 | 15 << 16 | 13 << 11 | 45 << 5 | 15));
    EXPECT_EQ(unpackDosDateTime(stamp), time);
    // Seconds are halved on packing, so 1 becomes 0 and an odd second is lost.
    EXPECT_EQ(packDosDateTime({1980, 1, 1, 0, 0, 1}), packDosDateTime({1980, 1, 1, 0, 0, 0}));
}

TEST(DosDateTime, SignedOrderIsTimeOrderUntil2043) {
    const DosDateTime times[] = {{1980, 1, 1, 0, 0, 0},
                                 {1999, 12, 31, 23, 59, 58},
                                 {2000, 1, 1, 0, 0, 0},
                                 {2000, 1, 1, 0, 0, 2},
                                 {2043, 12, 31, 23, 59, 58}};
    for (std::size_t i = 1; i < std::size(times); ++i)
        EXPECT_LT(packDosDateTime(times[i - 1]), packDosDateTime(times[i]));
    // 2044 - 1980 is 64, and 64 << 25 sets the sign bit: the order breaks here, though unpacking
    // still works.
    EXPECT_LT(packDosDateTime({2044, 1, 1, 0, 0, 0}), 0);
    EXPECT_EQ(unpackDosDateTime(packDosDateTime({2107, 12, 31, 23, 59, 58})),
              (DosDateTime{2107, 12, 31, 23, 59, 58}));
}

TEST(DosDateTime, RejectsWhatThePackedFormCannotHold) {
    // Each row puts one field just out of range. Month 13 and hour 24 would still fit their bits,
    // so the calendar limits count, not the widths.
    const DosDateTime bad[] = {
        {1979, 12, 31, 0, 0, 0}, {2108, 1, 1, 0, 0, 0},  {2000, 0, 1, 0, 0, 0},
        {2000, 13, 1, 0, 0, 0},  {2000, 1, 0, 0, 0, 0},  {2000, 1, 32, 0, 0, 0},
        {2000, 1, 1, 24, 0, 0},  {2000, 1, 1, 0, 60, 0}, {2000, 1, 1, 0, 0, 60}};
    for (const DosDateTime& time : bad)
        EXPECT_THROW(packDosDateTime(time), std::out_of_range);
}

TEST(Volumes, NamesReplaceTheExtension) {
    // A dot starts an extension only after the last separator, so the one in back.up stays.
    const struct {
        const char* previous;
        const char* digits;
        const char* next;
    } cases[] = {{"weekly.arc", "002", "weekly.002"},
                 {"c:\\backup\\weekly.002", "003", "c:\\backup\\weekly.003"},
                 {"c:\\backup\\weekly", "002", "c:\\backup\\weekly.002"},
                 {"c:\\back.up\\weekly", "002", "c:\\back.up\\weekly.002"},
                 {"/tmp/back.up/weekly", "002", "/tmp/back.up/weekly.002"},
                 {"a.b.c", "000", "a.b.000"}};
    for (const auto& c : cases)
        EXPECT_EQ(nextVolumeName(c.previous, c.digits), c.next);
    EXPECT_EQ(volumeDigits(2), "002");
    // The digits are the number modulo 1000.
    EXPECT_EQ(volumeDigits(1000), "000");
    EXPECT_EQ(volumeDigits(1234), "234");
}

TEST(FileIdList, LinesCarryPathStampAndSize) {
    EXPECT_EQ(fileIdLine("c:\\data\\a.txt ", -1, 1234567890123),
              "c:\\data\\a.txt \t-1=1234567890123\r\n");
}

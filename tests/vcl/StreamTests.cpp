/*
 * Exercises the memory, string, file and handle streams through the interface they share. Read,
 * Write and Seek report how far they got, while ReadBuffer, WriteBuffer and CopyFrom turn a short
 * transfer into an exception, and the tests check both sides of that. The file tests work in a
 * TTempFolder, declared before the streams so that these close before the folder is deleted.
 * Braces around a stream mark where its handle must be closed before the next step.
 */
#include "IoSupport.h"
#include "vcl/Classes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A sink that takes at most Capacity bytes in all, like a full disk.
class TLimitedStream : public TMemoryStream {
public:
    explicit TLimitedStream(std::int64_t Capacity) : Capacity(Capacity) {}
    // With a capacity of 5 and 3 bytes stored, a request for 4 becomes min(4, 2) = 2, and the base
    // class writes just those. The max keeps the count from going negative.
    std::int64_t Write(const void* Buffer, std::int64_t Count) override {
        return TMemoryStream::Write(Buffer,
                                    std::min(Count, std::max<std::int64_t>(0, Capacity - Size())));
    }

private:
    std::int64_t Capacity;
};

// The explicit length keeps zero bytes, at which a plain C string would end.
std::string Bytes(TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size()));
}

} // namespace

TEST(MemoryStream, ReadWriteSeek) {
    TMemoryStream S;
    S.WriteBuffer("hello world", 11);
    EXPECT_EQ(S.Size(), 11);
    EXPECT_EQ(S.Position(), 11);
    EXPECT_EQ(S.Seek(-5, soFromEnd), 6);
    char Buffer[8] = {};
    EXPECT_EQ(S.Read(Buffer, 8), 5); // only what is left
    EXPECT_STREQ(Buffer, "world");
    EXPECT_EQ(S.Seek(2, soFromBeginning), 2);
    EXPECT_EQ(S.Seek(1, soFromCurrent), 3);
    EXPECT_EQ(S.Seek(-4, soFromCurrent), -1); // before the start
    // The refused seek leaves the position at 3.
    EXPECT_EQ(S.Position(), 3);

    // Writing past the end fills the gap with zeros.
    S.SetPosition(13);
    // The size is 11 and the position 13, so bytes 11 and 12 become zeros and the size grows to
    // 14.
    S.WriteBuffer("!", 1);
    EXPECT_EQ(Bytes(S), std::string("hello world\0\0!", 14));
    // The position was 14, past the new end, so it is pulled back to 4.
    S.SetSize(4);
    EXPECT_EQ(S.Position(), 4);
    EXPECT_EQ(Bytes(S), "hell");
    S.Clear();
    EXPECT_EQ(S.Size(), 0);
}

TEST(MemoryStream, ShortReadRaisesReadError) {
    TMemoryStream S;
    S.WriteBuffer("abc", 3);
    // Two bytes are left from here and four are asked for.
    S.SetPosition(1);
    char Buffer[4];
    try {
        S.ReadBuffer(Buffer, 4);
        FAIL() << "no exception";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), "Stream read error");
    }
    S.SetPosition(0);
    EXPECT_NO_THROW(S.ReadBuffer(Buffer, 3));
    EXPECT_NO_THROW(S.ReadBuffer(Buffer, 0)); // nothing asked, nothing missing
}

TEST(Stream, ShortWriteRaisesWriteError) {
    TLimitedStream S(5);
    S.WriteBuffer("abc", 3);
    try {
        // Two of the four bytes still fit. The stream is full after that, so even the single byte
        // below fails.
        S.WriteBuffer("defg", 4);
        FAIL() << "no exception";
    } catch (const EWriteError& E) {
        EXPECT_EQ(E.Message(), "Stream write error");
    }
    // EWriteError is a stream error as the backup code catches it.
    EXPECT_THROW(S.WriteBuffer("x", 1), EStreamError);
}

TEST(Stream, CopyFromWholeOrPart) {
    TStringStream Source("0123456789");
    // The position in the middle shows that a count of 0 ignores it; the next copy, with a count
    // of 3, starts from the current position.
    Source.SetPosition(7);
    TMemoryStream Whole;
    EXPECT_EQ(Whole.CopyFrom(&Source, 0), 10); // 0 copies all of it from its start
    EXPECT_EQ(Bytes(Whole), "0123456789");

    Source.SetPosition(2);
    TMemoryStream Part;
    EXPECT_EQ(Part.CopyFrom(&Source, 3), 3);
    EXPECT_EQ(Bytes(Part), "234");
    EXPECT_EQ(Source.Position(), 5);

    EXPECT_THROW(Part.CopyFrom(&Source, 6), EReadError); // only 5 left
    TLimitedStream Full(4);
    // Ten bytes go into room for four. The count of 0 starts the source again from its beginning,
    // wherever the failed copy left it.
    EXPECT_THROW(Full.CopyFrom(&Source, 0), EWriteError);
}

TEST(Stream, CopyFromLargerThanItsBuffer) {
    TMemoryStream Source;
    std::string Data(200000, '\0');
    for (std::size_t i = 0; i < Data.size(); ++i)
        Data[i] = static_cast<char>(i * 7);
    // The product i * 7 runs through all 256 byte values, zeros included.
    Source.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
    TMemoryStream Target;
    Target.CopyFrom(&Source, 0);
    EXPECT_EQ(Bytes(Target), Data);
}

TEST(StringStream, DataString) {
    TStringStream S("abc");
    EXPECT_EQ(S.Position(), 0);
    EXPECT_EQ(S.ReadString(2), "ab");
    // The read left the position at 2; without this seek "def" would overwrite the "c".
    S.Seek(0, soFromEnd);
    S.WriteString("def");
    EXPECT_EQ(S.DataString(), "abcdef");
    S.SetPosition(4);
    // ReadString returns what is left and does not raise, unlike ReadBuffer.
    EXPECT_EQ(S.ReadString(100), "ef");
}

TEST(FileStream, CreateWriteReopenRead) {
    TTempFolder Dir;
    std::string Name = Dir / "data.bin";
    {
        TFileStream S(Name, fmCreate);
        S.WriteBuffer("0123456789", 10);
        EXPECT_EQ(S.Size(), 10);
        S.SetSize(6); // truncates; the position follows
        EXPECT_EQ(S.Position(), 6);
        EXPECT_EQ(S.FileName(), Name);
    }
    {
        TFileStream S(Name, fmOpenReadWrite);
        EXPECT_EQ(S.Size(), 6);
        // The file becomes "012345ab", so four bytes from position 4 are "45ab".
        S.Seek(0, soFromEnd);
        S.WriteBuffer("ab", 2);
        S.SetPosition(4);
        char Buffer[4] = {};
        S.ReadBuffer(Buffer, 4);
        EXPECT_EQ(std::string(Buffer, 4), "45ab");
        EXPECT_THROW(S.ReadBuffer(Buffer, 1), EReadError); // at the end
    }
    // fmCreate empties an existing file.
    { TFileStream S(Name, fmCreate); }
    EXPECT_EQ(ReadTextFile(Name), "");
}

TEST(FileStream, WritingAReadOnlyStreamRaises) {
    TTempFolder Dir;
    WriteTextFile(Dir / "r.txt", "abc");
    TFileStream S(Dir / "r.txt", fmOpenRead);
    EXPECT_THROW(S.WriteBuffer("x", 1), EWriteError);
}

TEST(FileStream, FailuresNameTheFile) {
    TTempFolder Dir;
    std::string Missing = Dir / "missing.txt";
    try {
        TFileStream S(Missing, fmOpenRead);
        FAIL() << "opened a missing file";
    } catch (const EFOpenError& E) {
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test. The reason after it comes from the system, so the next check asks only that
        // there is one.
        EXPECT_EQ(E.Message().rfind("Cannot open file " + Missing + ". ", 0), 0u) << E.Message();
        EXPECT_GT(E.Message().size(), ("Cannot open file " + Missing + ". ").size()); // the reason
    }
    std::string NoFolder = Dir / "no\\such\\folder\\x.txt";
    try {
        TFileStream S(NoFolder, fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message().rfind("Cannot create file " + NoFolder, 0), 0u) << E.Message();
    }
    // fmOpenWrite needs an existing file; it does not create one.
    EXPECT_THROW(TFileStream(Missing, fmOpenWrite), EStreamError);
}

TEST(FileStream, ShareModesAreEnforced) {
    TTempFolder Dir;
    std::string Name = Dir / "shared.txt";
    WriteTextFile(Name, "text");
    {
        TFileStream Reader(Name, fmOpenRead | fmShareDenyWrite);
        // The temporary stream closes at the end of the statement, so it does not affect the next
        // open.
        EXPECT_NO_THROW(TFileStream(Name, fmOpenRead | fmShareDenyNone));
        EXPECT_THROW(TFileStream(Name, fmOpenWrite | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream Exclusive(Name, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(Name, fmOpenRead | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream Open(Name, fmOpenRead | fmShareDenyNone);
        // Windows checks sharing both ways: the new access against the first open's share mode,
        // and the first access against the new one's. Both opens deny nothing here, so even
        // writing is allowed.
        EXPECT_NO_THROW(TFileStream(Name, fmOpenReadWrite | fmShareDenyNone));
    }
}

TEST(HandleStream, WorksOnAHandleItDoesNotOwn) {
    TTempFolder Dir;
    THandle H = FileCreate(Dir / "h.bin");
    ASSERT_NE(H, InvalidHandleValue);
    {
        THandleStream S(H);
        S.WriteBuffer("xyz", 3);
        EXPECT_EQ(S.Size(), 3);
    }
    // A seek that returns 0 proves the handle is valid, and it also rewinds for the read.
    EXPECT_EQ(FileSeek(H, 0, 0), 0); // still open
    char Buffer[3];
    EXPECT_EQ(FileRead(H, Buffer, 3), 3);
    FileClose(H);
    EXPECT_EQ(std::string(Buffer, 3), "xyz");
}

TEST(MemoryStream, FilesRoundTrip) {
    TTempFolder Dir;
    TStringStream S(std::string("a\0b", 3));
    S.SaveToFile(Dir / "m.bin");
    TMemoryStream T;
    T.LoadFromFile(Dir / "m.bin");
    EXPECT_EQ(Bytes(T), std::string("a\0b", 3));
    EXPECT_EQ(T.Position(), 0);
    EXPECT_THROW(T.LoadFromFile(Dir / "none.bin"), EFOpenError);
}

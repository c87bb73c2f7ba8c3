/*
 * Tests the text helpers: Format with its directives and errors, the exception constructor that
 * formats its message, and the trimming, case and number conversions. The Format cases sit in a
 * table, and FormatVector turns each row's vector into the initializer list that Format accepts.
 */
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

struct FormatCase {
    const char* Fmt;
    std::vector<TVarRec> Args;
    const char* Expected;
};

std::string FormatVector(const char* Fmt, const std::vector<TVarRec>& Args) {
    // Format takes an initializer list; the table stores vectors, so spell out small arities.
    switch (Args.size()) {
    case 0: return Format(Fmt, {});
    case 1: return Format(Fmt, {Args[0]});
    case 2: return Format(Fmt, {Args[0], Args[1]});
    // Serves rows of three arguments. A row with more would lose the rest without notice, so a
    // longer one needs its own case here.
    default: return Format(Fmt, {Args[0], Args[1], Args[2]});
    }
}

TEST(Format, Directives) {
    // Rows worth knowing: "%1:s %0:s" picks arguments by index, so "world", "hello" comes out
    // swapped. "%*d" takes its width from the argument list, so 4 is the width and 7 the value.
    // For %d the precision is a minimum number of digits and the sign is not counted: -7 with .3
    // gives -007. For %s it is a maximum length. %x and %u show -1 as an unsigned 32-bit number.
    const FormatCase Cases[] = {
        {"KelFloatingWindowParent_%.8x", {0x1234ABCD}, "KelFloatingWindowParent_1234ABCD"},
        {"%.8x", {255}, "000000FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%d items", {42}, "42 items"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"[%.3d]", {-7}, "[-007]"},
        {"%s and %s", {"a", std::string("b")}, "a and b"},
        {"[%6s]", {"ab"}, "[    ab]"},
        {"[%.2s]", {"abcdef"}, "[ab]"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s", {"world", "hello"}, "hello world"},
        {"%*d", {4, 7}, "   7"},
        {"%u", {-1}, "4294967295"},
        {"%.2f", {3.14159}, "3.14"},
        {"%n", {1234567.0}, "1,234,567.00"},
    };
    for (const FormatCase& C : Cases) EXPECT_EQ(FormatVector(C.Fmt, C.Args), C.Expected) << C.Fmt;
}

TEST(Format, MismatchRaisesConvertError) {
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%", {}), EConvertError);
    try {
        Format("%d", {});
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), "Format '%d' invalid or incompatible with argument");
    }
}

TEST(Exception, FormattingConstructor) {
    EInvalidOperation E("Control '%s' has no parent window", {"Bar1"});
    EXPECT_EQ(E.Message(), "Control 'Bar1' has no parent window");
    EXPECT_STREQ(E.what(), "Control 'Bar1' has no parent window");
}

TEST(Strings, Helpers) {
    // Trim cuts control characters such as \x01 as well as blanks, but keeps the blank inside.
    EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
    // Only ASCII letters are folded; the byte C4 stays as it is, whatever letter a code page makes
    // of it.
    EXPECT_EQ(LowerCase("C:\\Data\\\xC4RGER.TXT"), "c:\\data\\\xC4rger.txt");
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(StrToIntDef("  17 ", 0), 17);
    EXPECT_EQ(StrToIntDef("$ff", 0), 255);
    EXPECT_EQ(StrToIntDef("12x", -1), -1);
    // A number too large for int counts as no number and gives the default; it is not cut down to
    // 32 bits.
    EXPECT_EQ(StrToIntDef("99999999999", -1), -1);
    EXPECT_THROW(StrToInt("abc"), EConvertError);
    EXPECT_TRUE(SameText("KelDock", "KELDOCK"));
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
}

// Component streaming in form text: the parser, TReader, TWriter and the text helpers.
#include "vcl/Classes.h"
#include "vcl/GdiGuards.h"

#include <charconv>
#include <cmath>
#include <cstdio>

// ---- tokens ----

struct TReader::TToken {
    enum TKind { Eof, Symbol, String, Integer, Float, Binary, Punct };
    TKind Kind = Eof;
    std::string Text; // the symbol, the string's value, the number as written, the bytes
    char Char = 0;
    int Line = 1;
};

struct TReader::TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    std::string Name;
    int Line;
};

// Splits form text into tokens on demand, so that nothing after the last "end" is looked at.
class TReader::TParser {
public:
    TParser(std::string Text, TReader& Reader) : FText(std::move(Text)), FReader(Reader) {}

    // Scans only when asked, one token ahead. The reference is to the single FToken, which the
    // next scan overwrites, so callers must copy what they need before going on.
    const TToken& Token() {
        if (FPending) Scan();
        return FToken;
    }
    void Next() {
        // Makes sure the token has been scanned, so that FPos is just past it; the following scan
        // waits until Token is called.
        Token();
        FConsumed = FPos;
        FPending = true;
    }
    // The offset just past the last token taken with Next.
    std::size_t Consumed() const { return FConsumed; }

private:
    static bool IsDigit(char C) { return C >= '0' && C <= '9'; }
    static int HexValue(char C) {
        if (IsDigit(C)) return C - '0';
        if (C >= 'A' && C <= 'F') return C - 'A' + 10;
        if (C >= 'a' && C <= 'f') return C - 'a' + 10;
        return -1;
    }
    // Gives NUL past the end, which belongs to no character class, so look-ahead and scanning
    // loops stop without bounds checks of their own.
    char At(std::size_t i) const { return i < FText.size() ? FText[i] : '\0'; }
    [[noreturn]] void Fail(const std::string& Msg) { FReader.ErrorAt(FLine, Msg); }

    void Scan() {
        FPending = false;
        // Bytes up to the blank count as white space. Only line feeds raise the line number, so CR
        // LF counts once.
        while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ')
            if (FText[FPos++] == '\n') ++FLine;
        // A fresh token has kind Eof, which is what remains if the text ends here.
        FToken = TToken();
        FToken.Line = FLine;
        if (FPos >= FText.size()) return;
        char C = FText[FPos];
        if (IsIdentStart(C))
            ScanSymbol();
        else if (C == '\'' || C == '#')
            ScanString();
        else if (IsDigit(C) || C == '$' ||
                 (C == '-' && (IsDigit(At(FPos + 1)) || At(FPos + 1) == '$')))
            ScanNumber();
        else if (C == '{')
            ScanBinary();
        else {
            // A character that starts nothing else becomes a token of its own, including a minus
            // with no digit or $ behind it; rejecting it is left to the reader.
            FToken.Kind = TToken::Punct;
            FToken.Char = C;
            ++FPos;
        }
    }

    void ScanSymbol() {
        std::size_t Start = FPos;
        // A dot is taken only before an identifier character, so Font.Color is one symbol while
        // Font.1 ends before the dot.
        while (IsIdentStart(At(FPos)) || IsDigit(At(FPos)) ||
               (At(FPos) == '.' && IsIdentStart(At(FPos + 1))))
            ++FPos;
        FToken.Kind = TToken::Symbol;
        FToken.Text = FText.substr(Start, FPos - Start);
    }

    // Quoted pieces and #nn characters, written next to each other.
    void ScanString() {
        // Each round takes one quoted piece or one character code and adds to the same text:
        // 'a''b'#33 gives a'b!.
        FToken.Kind = TToken::String;
        for (;;) {
            if (At(FPos) == '\'') {
                for (++FPos;; ++FPos) {
                    char C = At(FPos);
                    // The position is tested as well as the character, since At gives NUL at the
                    // end and a NUL inside the quotes would be taken as content.
                    if (FPos >= FText.size() || C == '\n' || C == '\r') Fail(SInvalidString);
                    if (C == '\'') {
                        if (At(FPos + 1) != '\'') break;
                        ++FPos;
                    }
                    FToken.Text += C;
                }
                ++FPos;
            } else if (At(FPos) == '#') {
                ++FPos;
                unsigned Code = 0;
                std::size_t Start = FPos;
                if (At(FPos) == '$') {
                    // Stopping once Code passes 255 keeps a long run of digits from overflowing; a
                    // larger code ends the loop and fails below.
                    for (++FPos; HexValue(At(FPos)) >= 0 && Code <= 255; ++FPos)
                        Code = Code * 16 + HexValue(At(FPos));
                    if (FPos == Start + 1) Fail(SInvalidString);
                } else {
                    for (; IsDigit(At(FPos)) && Code <= 255; ++FPos)
                        Code = Code * 10 + (At(FPos) - '0');
                    if (FPos == Start) Fail(SInvalidString);
                }
                if (Code > 255) Fail(SInvalidString);
                FToken.Text += static_cast<char>(Code);
            } else {
                return;
            }
        }
    }

    void ScanNumber() {
        std::size_t Start = FPos;
        FToken.Kind = TToken::Integer;
        if (At(FPos) == '-') ++FPos;
        if (At(FPos) == '$') {
            ++FPos;
            while (HexValue(At(FPos)) >= 0)
                ++FPos;
        } else {
            while (IsDigit(At(FPos)))
                ++FPos;
            if (At(FPos) == '.' && IsDigit(At(FPos + 1))) {
                FToken.Kind = TToken::Float;
                for (++FPos; IsDigit(At(FPos));)
                    ++FPos;
            }
            // Taken as an exponent only when complete: 1e5 and 1e-3 pass, while 12e leaves the e,
            // which fails below as a letter right after the number. Hex numbers do not get here,
            // as e is a digit there.
            if ((At(FPos) == 'e' || At(FPos) == 'E') &&
                (IsDigit(At(FPos + 1)) ||
                 ((At(FPos + 1) == '-' || At(FPos + 1) == '+') && IsDigit(At(FPos + 2))))) {
                FToken.Kind = TToken::Float;
                FPos += 2;
                while (IsDigit(At(FPos)))
                    ++FPos;
            }
        }
        FToken.Text = FText.substr(Start, FPos - Start);
        // "12abc" or "$" alone are no numbers.
        if (IsIdentStart(At(FPos)) || FToken.Text == "$" || FToken.Text == "-$")
            Fail(SNumberExpected);
    }

    // { hex digits }, across lines.
    void ScanBinary() {
        FToken.Kind = TToken::Binary;
        // Holds the first digit of a byte until its partner comes, -1 when none is waiting. White
        // space may fall between the two; a digit left over at the closing brace is an error.
        int High = -1;
        for (++FPos;; ++FPos) {
            if (FPos >= FText.size()) Fail(SInvalidBinary);
            char C = FText[FPos];
            if (C == '}') break;
            if (C == '\n') ++FLine;
            if (static_cast<unsigned char>(C) <= ' ') continue;
            int V = HexValue(C);
            if (V < 0) Fail(SInvalidBinary);
            if (High < 0) {
                High = V;
            } else {
                FToken.Text += static_cast<char>(High * 16 + V);
                High = -1;
            }
        }
        if (High >= 0) Fail(SInvalidBinary);
        ++FPos;
    }

    std::string FText;
    TReader& FReader;
    std::size_t FPos = 0;
    // Lags behind FPos while a token has been scanned but not taken; Finish sets the stream
    // position from it.
    std::size_t FConsumed = 0;
    int FLine = 1;
    // Starts true so that constructing the parser scans nothing and cannot raise a parse error
    // before the reader is complete.
    bool FPending = true;
    TToken FToken;
};

// ---- TReader ----

namespace {

std::string StreamText(TStream* Stream) {
    std::int64_t Left = Stream->Size() - Stream->Position();
    std::string Text(static_cast<std::size_t>(std::max<std::int64_t>(Left, 0)), '\0');
    Stream->ReadBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
    return Text;
}

int IndexOfName(const TEnumNames& Names, std::string_view Name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameText(Names[i], Name)) return static_cast<int>(i);
    return -1;
}

} // namespace

TReader::TReader(std::string Text) : FParser(std::make_unique<TParser>(std::move(Text), *this)) {}

// The start is noted before StreamText moves the position, because Finish counts from it.
TReader::TReader(TStream* Stream) : FStream(Stream), FStreamStart(Stream->Position()) {
    FParser = std::make_unique<TParser>(StreamText(Stream), *this);
}

// Defined here because deleting FParser needs the full TParser type, which is defined above.
TReader::~TReader() = default;

void TReader::ErrorAt(int Line, const std::string& Msg, bool ClassNotFound) {
    // Tells Guarded that the message already carries a line number and is to be passed on
    // unchanged.
    FErrorAnnotated = true;
    std::string Text = Format(SParseError, {Msg, Line});
    if (ClassNotFound) throw EClassNotFound(Text);
    throw EReadError(Text);
}

void TReader::Error(const std::string& Msg) {
    ErrorAt(FParser->Token().Line, Msg);
}

template <class F> void TReader::Guarded(int Line, F&& Body) {
    // Errors raised by setters and factories inside Body know no line. They are raised again with
    // Line added, EClassNotFound keeping its type and other Exception types becoming EReadError.
    // An error that came through ErrorAt keeps its own line, which may be more exact.
    FErrorAnnotated = false;
    try {
        Body();
    } catch (const EClassNotFound& E) {
        if (FErrorAnnotated) throw;
        ErrorAt(Line, E.Message(), true);
    } catch (const Exception& E) {
        if (FErrorAnnotated) throw;
        ErrorAt(Line, E.Message());
    }
}

TComponent* TReader::Finish(const std::function<TComponent*()>& Read) {
    FLoaded.clear();
    FCreated.clear();
    FFixups.clear();
    TComponent* Result = nullptr;
    try {
        Result = Read();
        // References wait until the whole text has been read, since a property may name a
        // component further down.
        FixupReferences();
    } catch (...) {
        // Components made by this read go again (children, made later, first); a given root
        // stays with what it has read, out of its loading state.
        for (auto It = FCreated.rbegin(); It != FCreated.rend(); ++It) {
            // Dropped from FLoaded before the delete, so that the loop below touches only a given
            // root that still lives.
            std::erase(FLoaded, *It);
            delete *It;
        }
        for (TComponent* C : FLoaded)
            C->AbandonLoading();
        FLoaded.clear();
        FCreated.clear();
        throw;
    }
    // The whole rest of the stream was read in at the start; this sets it back to just behind the
    // final end, so the next read can begin there.
    if (FStream)
        FStream->SetPosition(FStreamStart + static_cast<std::int64_t>(FParser->Consumed()));
    std::vector<TComponent*> Loaded;
    // The lists are emptied first, so a Loaded handler that uses this reader again does not
    // disturb the loop. Outer objects come before the children read inside them.
    Loaded.swap(FLoaded);
    FCreated.clear();
    for (TComponent* C : Loaded)
        C->Loaded();
    return Result;
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    // A null Root leaves FRoot empty until ReadObject creates the first component, which then
    // becomes the root.
    FRoot = Root;
    return Finish([&] { return ReadObject(Root, nullptr, nullptr); });
}

TComponent* TReader::ReadComponent(TComponent* Owner, TComponent* Parent) {
    // References are resolved among the owner's components, including those present before the
    // read.
    FRoot = Owner;
    return Finish([&] { return ReadObject(nullptr, Owner, Parent); });
}

TComponent* TReader::ReadObject(TComponent* Instance, TComponent* Owner, TComponent* Parent) {
    const TToken& Head = FParser->Token();
    // Copied now because Head refers to the parser's token, which changes with the next scan.
    int Line = Head.Line;
    if (Head.Kind == TToken::Eof) ErrorAt(Line, SUnexpectedEnd);
    if (Head.Kind != TToken::Symbol || !SameText(Head.Text, "object"))
        Error(Format(SSymbolExpected, {"object"}));
    FParser->Next();
    if (FParser->Token().Kind != TToken::Symbol) Error(SIdentifierExpected);
    // The first symbol is taken as the class until a colon shows that it was the name: object
    // TButton against object Button1: TButton.
    std::string Name, ClassName = FParser->Token().Text;
    FParser->Next();
    if (FParser->Token().Kind == TToken::Punct && FParser->Token().Char == ':') {
        FParser->Next();
        if (FParser->Token().Kind != TToken::Symbol) Error(SIdentifierExpected);
        Name = ClassName;
        ClassName = FParser->Token().Text;
        FParser->Next();
    }
    Guarded(Line, [&] {
        if (!Instance) {
            const TComponentClass* Factory = GetClass(ClassName);
            if (!Factory) ErrorAt(Line, Format(SClassNotFound, {ClassName}), true);
            Instance = (*Factory)(Owner);
            // Listed at once, so that a failure in naming, parenting or reading deletes it.
            FCreated.push_back(Instance);
            if (!FRoot) FRoot = Instance;
        }
        FLoaded.push_back(Instance);
        // Raised before the name and parent are set, so that their setters can see csLoading.
        Instance->BeginLoading();
        if (!Name.empty()) Instance->SetName(Name);
        if (Parent && Instance->HasParent()) Instance->SetParentComponent(Parent);
    });
    // Outside Guarded, since the properties and child objects inside report their own lines.
    Instance->Reading([&] { ReadState(Instance); });
    return Instance;
}

void TReader::ReadState(TComponent* Instance) {
    for (;;) {
        const TToken& T = FParser->Token();
        if (T.Kind == TToken::Eof) Error(Format(SSymbolExpected, {"end"}));
        if (T.Kind != TToken::Symbol) Error(SIdentifierExpected);
        if (SameText(T.Text, "end")) {
            FParser->Next();
            return;
        }
        if (SameText(T.Text, "object")) {
            // An instance that names no owner for its children leaves them to the root, which is
            // where references are looked up first.
            TComponent* ChildOwner = Instance->GetChildOwner();
            ReadObject(nullptr, ChildOwner ? ChildOwner : FRoot, Instance->GetChildParent());
        } else {
            ReadProperty(Instance);
        }
    }
}

void TReader::ReadProperty(TPersistent* Instance) {
    int Line = FParser->Token().Line;
    std::string Path = FParser->Token().Text;
    FParser->Next();
    if (FParser->Token().Kind != TToken::Punct || FParser->Token().Char != '=')
        Error(Format(SCharExpected, {"="}));
    FParser->Next();
    Guarded(Line, [&] {
        TPersistent* Object = Instance;
        std::size_t Start = 0;
        // Walks the dotted path: for Font.Color it finds Font on Instance, moves to that object
        // and leaves Color as the name. A part that is unknown, not an object property or null
        // ends the walk with an error.
        for (std::size_t Dot; (Dot = Path.find('.', Start)) != std::string::npos; Start = Dot + 1) {
            const TPropInfo* P =
                Object->Properties().Find(std::string_view(Path).substr(Start, Dot - Start));
            Object = P && P->Kind == pkObject ? P->GetObj(Object) : nullptr;
            if (!Object) ErrorAt(Line, Format(SUnknownProperty, {Path}));
        }
        std::string Name = Path.substr(Start);
        const TPropInfo* P = Object->Properties().Find(Name);
        if (P && P->Kind != pkObject) {
            ReadPropValue(Object, *P, Line);
            return;
        }
        // Not a plain property: DefineProperties offers its names in turn, and the DefineProperty
        // call that matches clears FPropName and reads the value. A name still set afterwards was
        // claimed by none.
        FPropName = Name;
        Object->DefineProperties(this);
        if (!FPropName.empty()) {
            FPropName.clear();
            ErrorAt(Line,
                    P ? std::string(SInvalidPropertyValue) : Format(SUnknownProperty, {Path}));
        }
    });
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop, int Line) {
    switch (Prop.Kind) {
    case pkInteger:
        if (NextValue() == vaIdent && Prop.Idents) {
            std::string Ident = ReadIdent();
            for (const TIdentMapEntry& E : *Prop.Idents)
                if (SameText(E.Name, Ident)) return Prop.SetOrd(Instance, E.Value);
            ErrorAt(Line, SInvalidPropertyValue);
        }
        if (NextValue() != vaInt) ErrorAt(Line, SInvalidPropertyValue);
        return Prop.SetOrd(Instance, ReadInt64());
    case pkEnumeration: {
        // Tests the token kind, not vaIdent, because True and False have value types of their own
        // and can be enumeration names too.
        if (FParser->Token().Kind != TToken::Symbol) ErrorAt(Line, SInvalidPropertyValue);
        int Index = IndexOfName(*Prop.Names, ReadIdent());
        if (Index < 0) ErrorAt(Line, SInvalidPropertyValue);
        return Prop.SetOrd(Instance, Index);
    }
    case pkSet: {
        if (NextValue() != vaSet) ErrorAt(Line, SInvalidPropertyValue);
        FParser->Next();
        std::uint64_t Bits = 0;
        for (bool First = true;; First = false) {
            const TToken& T = FParser->Token();
            // An empty set closes here. After a comma First is false, so a closing bracket there
            // is an error.
            if (T.Kind == TToken::Punct && T.Char == ']' && First) break;
            if (T.Kind != TToken::Symbol) Error(SIdentifierExpected);
            int Index = IndexOfName(*Prop.Names, T.Text);
            if (Index < 0) Error(Format(SInvalidPropertyElement, {T.Text}));
            // Each name sets the bit of its position: with names A, B, C the text [A, C] gives 1 +
            // 4 = 5.
            Bits |= std::uint64_t(1) << Index;
            FParser->Next();
            const TToken& Sep = FParser->Token();
            if (Sep.Kind == TToken::Punct && Sep.Char == ']') break;
            if (Sep.Kind != TToken::Punct || Sep.Char != ',') Error(Format(SCharExpected, {"]"}));
            FParser->Next();
        }
        FParser->Next();
        return Prop.SetOrd(Instance, static_cast<std::int64_t>(Bits));
    }
    case pkString:
        if (NextValue() != vaString) ErrorAt(Line, SInvalidPropertyValue);
        return Prop.SetStr(Instance, ReadString());
    case pkComponent:
        if (NextValue() == vaNil) {
            FParser->Next();
            return Prop.SetObj(Instance, nullptr);
        }
        if (NextValue() != vaIdent) ErrorAt(Line, SInvalidPropertyValue);
        // The component may come later in the text, so only its name and line are kept until
        // FixupReferences.
        FFixups.push_back({Instance, &Prop, ReadIdent(), Line});
        return;
    case pkObject:
        ErrorAt(Line, SInvalidPropertyValue);
    }
}

void TReader::FixupReferences() {
    for (const TFixup& F : FFixups) {
        // "Name" is a component of the root (or the root itself), "A.B" one of A's.
        TComponent* Target = nullptr;
        // For Panel1.Edit1 the dot is at 6: Panel1 is looked up in the root, then Edit1 among the
        // components Panel1 owns. With no dot, substr takes the whole name.
        std::size_t Start = 0, Dot = F.Name.find('.');
        std::string First = F.Name.substr(0, Dot);
        if (FRoot) {
            Target = FRoot->FindComponent(First);
            if (!Target && SameText(First, FRoot->Name())) Target = FRoot;
        }
        while (Target && Dot != std::string::npos) {
            Start = Dot + 1;
            Dot = F.Name.find('.', Start);
            Target = Target->FindComponent(
                F.Name.substr(Start, Dot == std::string::npos ? Dot : Dot - Start));
        }
        if (!Target) ErrorAt(F.Line, Format(SUnresolvedReference, {F.Name}));
        Guarded(F.Line, [&] { F.Prop->SetObj(F.Instance, Target); });
    }
    FFixups.clear();
}

// Classifies the next token without taking it; a closing bracket, other punctuation and the end of
// the text give vaNull.
TValueType TReader::NextValue() {
    const TToken& T = FParser->Token();
    switch (T.Kind) {
    case TToken::Integer:
        return vaInt;
    case TToken::Float:
        return vaExtended;
    case TToken::String:
        return vaString;
    case TToken::Binary:
        return vaBinary;
    case TToken::Symbol:
        if (SameText(T.Text, "False")) return vaFalse;
        if (SameText(T.Text, "True")) return vaTrue;
        if (SameText(T.Text, "nil")) return vaNil;
        return vaIdent;
    case TToken::Punct:
        if (T.Char == '(') return vaList;
        if (T.Char == '[') return vaSet;
        return vaNull;
    case TToken::Eof:
        return vaNull;
    }
    return vaNull;
}

std::int64_t TReader::ReadInt64() {
    const TToken& T = FParser->Token();
    if (T.Kind != TToken::Integer) Error(SNumberExpected);
    std::string_view V = T.Text;
    bool Negative = V[0] == '-';
    if (Negative) V.remove_prefix(1);
    int Base = 10;
    if (V[0] == '$') {
        Base = 16;
        V.remove_prefix(1);
    }
    // Read unsigned so that the sign can be applied afterwards: -9223372036854775808 has a
    // magnitude one above INT64_MAX. Subtracting it from an unsigned 0 gives the right bits
    // without signed overflow.
    std::uint64_t Magnitude = 0;
    auto [End, Err] = std::from_chars(V.data(), V.data() + V.size(), Magnitude, Base);
    // Hexadecimal spells bit patterns ($FFFFFFFFFFFFFFFF is -1); decimal must fit.
    if (Err != std::errc() || End != V.data() + V.size() ||
        (Base == 10 &&
         Magnitude > (Negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX))))
        Error(SInvalidPropertyValue);
    FParser->Next();
    std::int64_t Value = static_cast<std::int64_t>(Magnitude);
    return Negative ? static_cast<std::int64_t>(0 - Magnitude) : Value;
}

int TReader::ReadInteger() {
    // Line and notation are noted before ReadInt64 takes the token. A hex number that fits 32 bits
    // is a bit pattern: $FFFFFFFF gives -1, whereas decimal 4294967295 is out of range.
    int Line = FParser->Token().Line;
    bool Hex = FParser->Token().Text.find('$') != std::string::npos;
    std::int64_t V = ReadInt64();
    if (Hex && V >= 0 && V <= 0xFFFFFFFFll)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(V));
    if (V < INT32_MIN || V > INT32_MAX) ErrorAt(Line, SInvalidPropertyValue);
    return static_cast<int>(V);
}

double TReader::ReadFloat() {
    const TToken& T = FParser->Token();
    // strtod does not know the $ notation, so hex goes through ReadInt64. Decimal integers are
    // accepted as floats.
    if (T.Kind == TToken::Integer && T.Text.find('$') != std::string::npos)
        return static_cast<double>(ReadInt64());
    if (T.Kind != TToken::Integer && T.Kind != TToken::Float) Error(SNumberExpected);
    double V = std::strtod(T.Text.c_str(), nullptr);
    FParser->Next();
    return V;
}

std::string TReader::ReadString() {
    if (FParser->Token().Kind != TToken::String) Error(SStringExpected);
    std::string Result = FParser->Token().Text;
    FParser->Next();
    // Long strings may be split with +, also over lines: 'ab' + 'cd' gives abcd.
    while (FParser->Token().Kind == TToken::Punct && FParser->Token().Char == '+') {
        FParser->Next();
        if (FParser->Token().Kind != TToken::String) Error(SStringExpected);
        Result += FParser->Token().Text;
        FParser->Next();
    }
    return Result;
}

std::string TReader::ReadIdent() {
    if (FParser->Token().Kind != TToken::Symbol) Error(SIdentifierExpected);
    std::string Result = FParser->Token().Text;
    FParser->Next();
    return Result;
}

bool TReader::ReadBoolean() {
    TValueType V = NextValue();
    if (V != vaTrue && V != vaFalse) Error(SInvalidPropertyValue);
    FParser->Next();
    return V == vaTrue;
}

void TReader::ReadListBegin() {
    if (NextValue() != vaList) Error(Format(SCharExpected, {"("}));
    FParser->Next();
}

bool TReader::EndOfList() {
    const TToken& T = FParser->Token();
    // The end of the text counts too, so that loops over the items stop; ReadListEnd then reports
    // the missing parenthesis.
    return T.Kind == TToken::Eof || (T.Kind == TToken::Punct && T.Char == ')');
}

void TReader::ReadListEnd() {
    const TToken& T = FParser->Token();
    if (T.Kind != TToken::Punct || T.Char != ')') Error(Format(SCharExpected, {")"}));
    FParser->Next();
}

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                             const TWriterProc&, bool) {
    if (FPropName.empty() || !ReadData || !SameText(Name, FPropName)) return;
    // Clearing the name marks the property as claimed for ReadProperty and makes later offers in
    // the same DefineProperties call return at once.
    FPropName.clear();
    ReadData(this);
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                   const TStreamProc&, bool) {
    if (FPropName.empty() || !ReadData || !SameText(Name, FPropName)) return;
    FPropName.clear();
    if (FParser->Token().Kind != TToken::Binary) Error(SInvalidBinary);
    TMemoryStream Data;
    const std::string& Bytes = FParser->Token().Text;
    // Copied before Next, as Bytes refers to the parser's token. The stream is then rewound so
    // that ReadData starts at the first byte.
    Data.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    Data.SetPosition(0);
    FParser->Next();
    ReadData(&Data);
}

// ---- TWriter ----

namespace {

std::string Quoted(const std::string& S) {
    if (S.empty()) return "''";
    std::string R;
    bool Open = false;
    for (char C : S) {
        // Control characters go outside the quotes as codes, since ScanString refuses a line break
        // inside them. It's with a line feed after it becomes 'It''s'#10.
        if (static_cast<unsigned char>(C) < ' ') {
            if (Open) R += '\'';
            Open = false;
            R += '#' + std::to_string(static_cast<unsigned char>(C));
            continue;
        }
        if (!Open) R += '\'';
        Open = true;
        R += C;
        if (C == '\'') R += '\'';
    }
    if (Open) R += '\'';
    return R;
}

} // namespace

TWriter::TWriter(TStream* Stream) : FStream(Stream) {}

TWriter::~TWriter() = default;

void TWriter::WriteRootComponent(TComponent* Root) {
    WriteComponent(Root, Root);
}

void TWriter::WriteComponent(TComponent* Component, TComponent* Root) {
    // FRoot decides how references are written; when none is given, the component itself is the
    // root.
    FRoot = Root ? Root : Component;
    // Whatever a failed write before left behind is dropped; nothing of it reached the stream.
    FText.clear();
    FPrefix.clear();
    FIndent = FListDepth = 0;
    FLineOpen = false;
    WriteObject(Component);
    Flush();
}

void TWriter::WriteObject(TComponent* Component) {
    Component->Writing([&] { WriteObjectBlock(Component); });
}

void TWriter::WriteObjectBlock(TComponent* Component) {
    // An unnamed component gets only its class, the short form that ReadObject also accepts.
    Line("object " + (Component->Name().empty() ? std::string() : Component->Name() + ": ") +
         Component->ClassName());
    ++FIndent;
    WriteProperties(Component, "");
    Component->GetChildren([this](TComponent* Child) { WriteObject(Child); }, FRoot);
    --FIndent;
    Line("end");
}

void TWriter::WriteProperties(TPersistent* Instance, const std::string& Prefix) {
    for (const TPropInfo* P : Instance->Properties().All())
        WriteProperty(Instance, *P, Prefix);
    // DefineProperty takes no prefix, so it is handed over in FPrefix; the old value comes back
    // afterwards for the enclosing object.
    std::string Saved = FPrefix;
    FPrefix = Prefix;
    Instance->DefineProperties(this);
    FPrefix = Saved;
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop,
                            const std::string& Prefix) {
    // Without an IsStored test the value goes on to the comparison with its default; an integer,
    // enumeration or set without a default is written whatever its value.
    if (Prop.IsStored && !Prop.IsStored(Instance)) return;
    std::string Name = Prefix + Prop.Name;
    switch (Prop.Kind) {
    case pkInteger: {
        std::int64_t V = Prop.GetOrd(Instance);
        if (Prop.Default && V == *Prop.Default) return;
        BeginValue(Name);
        // The first map entry with this value supplies the name; a value without one is written as
        // a number, which reads back too.
        if (Prop.Idents)
            for (const TIdentMapEntry& E : *Prop.Idents)
                if (E.Value == V) return WriteIdent(E.Name);
        return WriteInteger(V);
    }
    case pkEnumeration: {
        std::int64_t V = Prop.GetOrd(Instance);
        if (Prop.Default && V == *Prop.Default) return;
        BeginValue(Name);
        if (V >= 0 && V < static_cast<std::int64_t>(Prop.Names->size()))
            return WriteIdent((*Prop.Names)[V]);
        return WriteInteger(V);
    }
    case pkSet: {
        std::int64_t V = Prop.GetOrd(Instance);
        if (Prop.Default && V == *Prop.Default) return;
        std::string Text = "[";
        // Rebuilds the list from the bits: 5 with names A, B, C gives [A, C]. The limit of 64
        // keeps the shift within the width of the type.
        for (std::size_t i = 0; i < Prop.Names->size() && i < 64; ++i)
            if (static_cast<std::uint64_t>(V) & (std::uint64_t(1) << i))
                Text += (Text.size() > 1 ? ", " : "") + (*Prop.Names)[i];
        BeginValue(Name);
        return ValueText(Text + "]");
    }
    case pkString: {
        std::string V = Prop.GetStr(Instance);
        if (V == Prop.DefaultString) return;
        BeginValue(Name);
        return WriteString(V);
    }
    case pkObject:
        // An object has no line of its own: its properties follow with a longer prefix, as in
        // Font.Color.
        if (TPersistent* Object = Prop.GetObj(Instance)) WriteProperties(Object, Name + ".");
        return;
    case pkComponent: {
        auto* Target = dynamic_cast<TComponent*>(Prop.GetObj(Instance));
        std::string Ref = Target ? ReferenceName(Target) : std::string();
        if (Ref.empty()) return;
        BeginValue(Name);
        return WriteIdent(Ref);
    }
    }
}

std::string TWriter::ReferenceName(const TComponent* Component) const {
    if (Component->Name().empty()) return {};
    // A bare name is enough for what FixupReferences finds directly in the root; a component with
    // another, named owner gets that name in front, as in Panel1.Edit1.
    if (Component == FRoot || Component->Owner() == FRoot) return Component->Name();
    const TComponent* Owner = Component->Owner();
    if (Owner && !Owner->Name().empty()) return Owner->Name() + "." + Component->Name();
    return Component->Name();
}

void TWriter::CloseLine() {
    // The break is written only when the next line starts or at the flush, so a value can still be
    // appended to the open line.
    if (FLineOpen) FText += "\r\n";
    FLineOpen = false;
}

void TWriter::Line(const std::string& Text) {
    CloseLine();
    FText += std::string(2 * FIndent, ' ') + Text;
    FLineOpen = true;
}

void TWriter::BeginValue(const std::string& Name) {
    Line(Name + " = ");
    // A value starts outside lists, so ValueText puts it right after the equals sign.
    FListDepth = 0;
}

void TWriter::ValueText(const std::string& Text) {
    // Inside a list each value gets its own line: at indent 1 and depth 1 it is set in by 4
    // blanks.
    if (FListDepth > 0) FText += "\r\n" + std::string(2 * (FIndent + FListDepth), ' ');
    FText += Text;
}

void TWriter::Flush() {
    CloseLine();
    FStream->WriteBuffer(FText.data(), static_cast<std::int64_t>(FText.size()));
    FText.clear();
}

void TWriter::WriteInteger(std::int64_t Value) {
    ValueText(IntToStr(Value));
}

void TWriter::WriteFloat(double Value) {
    char Buffer[64];
    // 17 significant digits bring a double back unchanged. The value 3 prints without a point and
    // gets .0 added, while 1e+20 already has an e.
    std::snprintf(Buffer, sizeof Buffer, "%.17g", Value);
    std::string Text = Buffer;
    // Keep it a floating-point literal so that it reads back as one.
    if (std::isfinite(Value) && Text.find_first_of(".eE") == std::string::npos) Text += ".0";
    ValueText(Text);
}

void TWriter::WriteString(const std::string& Value) {
    ValueText(Quoted(Value));
}

void TWriter::WriteIdent(const std::string& Ident) {
    ValueText(Ident);
}

void TWriter::WriteBoolean(bool Value) {
    ValueText(Value ? "True" : "False");
}

void TWriter::WriteListBegin() {
    // Written before the depth rises, so the parenthesis of an outermost list stays on the
    // property's line.
    ValueText("(");
    ++FListDepth;
}

void TWriter::WriteListEnd() {
    if (FListDepth > 0) --FListDepth;
    FText += ')';
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&,
                             const TWriterProc& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    BeginValue(FPrefix + Name);
    WriteData(this);
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&,
                                   const TStreamProc& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    TMemoryStream Data;
    WriteData(&Data);
    BeginValue(FPrefix + Name);
    static const char Hex[] = "0123456789ABCDEF";
    auto* Bytes = static_cast<const std::uint8_t*>(Data.Memory());
    FText += '{';
    for (std::int64_t i = 0; i < Data.Size(); ++i) {
        // Starts a new line before each group of 32 bytes, which is 64 digits; no data gives {}.
        // ScanBinary skips the breaks and blanks.
        if (i % 32 == 0) FText += "\r\n" + std::string(2 * (FIndent + 1), ' ');
        FText += Hex[Bytes[i] >> 4];
        FText += Hex[Bytes[i] & 15];
    }
    FText += '}';
}

// ---- string lists in form text ----

void TStrings::DefineProperties(TFiler* Filer) {
    // One definition serves both directions: a reader runs the first function, a writer the
    // second. An empty list is not written.
    Filer->DefineProperty(
        "Strings",
        [this](TReader* Reader) {
            Reader->ReadListBegin();
            TStringList Lines; // nothing changes unless the whole list reads
            while (!Reader->EndOfList())
                Lines.Add(Reader->ReadString());
            Reader->ReadListEnd();
            Assign(&Lines);
        },
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (int i = 0; i < Count(); ++i)
                Writer->WriteString(Get(i));
            Writer->WriteListEnd();
        },
        Count() > 0);
}

// ---- helpers ----

std::string ComponentToObjectText(TComponent* Component) {
    TStringStream Text;
    // WriteRootComponent flushes before it returns, so the text is complete when it is fetched.
    TWriter(&Text).WriteRootComponent(Component);
    return Text.DataString();
}

TComponent* ObjectTextToComponent(const std::string& Text, TComponent* Root) {
    // With a null Root the component is created without an owner, so the caller has to delete it.
    return TReader(Text).ReadRootComponent(Root);
}

TComponent* ObjectTextToChild(const std::string& Text, TComponent* Owner, TComponent* Parent) {
    // References in Text may also name components that Owner already holds.
    return TReader(Text).ReadComponent(Owner, Parent);
}

void WriteComponentFile(const std::string& FileName, TComponent* Component) {
    TFileStream Stream(FileName, fmCreate);
    TWriter(&Stream).WriteRootComponent(Component);
}

TComponent* ReadComponentFile(const std::string& FileName, TComponent* Root) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    return TReader(&Stream).ReadRootComponent(Root);
}

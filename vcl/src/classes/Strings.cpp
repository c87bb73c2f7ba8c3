// TStrings and TStringList.
#include "vcl/Classes.h"
#include "vcl/GdiGuards.h"

#include <cstring>

namespace {

bool NeedsQuotes(const std::string& S) {
    // An unquoted empty item at the end would be lost, since SetCommaText adds nothing after a
    // final comma.
    if (S.empty()) return true;
    for (char C : S)
        if (static_cast<unsigned char>(C) <= ' ' || C == '"' || C == ',') return true;
    return false;
}

// Doubles each inner quote, so a"b becomes "a""b", the form SetCommaText reads back.
std::string DoubleQuoted(const std::string& S) {
    std::string R = "\"";
    for (char C : S) {
        R += C;
        if (C == '"') R += '"';
    }
    return R + '"';
}

bool IsBlankChar(char C) {
    return C != '\0' && static_cast<unsigned char>(C) <= ' ';
}

} // namespace

// ---- TStrings ----

void TStrings::Error(const char* Msg, int Data) {
    throw EStringListError(Msg, {Data});
}

// Appends through Insert, so a descendant whose Insert refuses some lists must override Add, as
// TStringList does.
int TStrings::Add(const std::string& S) {
    int Result = Count();
    Insert(Result, S);
    return Result;
}

int TStrings::AddObject(const std::string& S, TObject* AObject) {
    int Result = Add(S);
    PutObject(Result, AObject);
    return Result;
}

void TStrings::AddStrings(const TStrings* Strings) {
    TUpdateScope<TStrings> Update(this);
    for (int i = 0; i < Strings->Count(); ++i)
        AddObject(Strings->Get(i), Strings->GetObject(i));
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

// Works through Get and Put alone, so the first item's string and object are saved before its slot
// is overwritten.
void TStrings::Exchange(int Index1, int Index2) {
    TUpdateScope<TStrings> Update(this);
    std::string TempString = Get(Index1);
    TObject* TempObject = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, TempString);
    PutObject(Index2, TempObject);
}

// NewIndex counts positions after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D.
void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    TUpdateScope<TStrings> Update(this);
    std::string TempString = Get(CurIndex);
    TObject* TempObject = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, TempString, TempObject);
}

int TStrings::IndexOf(const std::string& S) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0) return i;
    return -1;
}

// The name is the text before the first '=', matched with CompareStrings, so the list's own case
// rule applies. Items without '=' are passed over.
int TStrings::IndexOfName(const std::string& Name) const {
    for (int i = 0; i < Count(); ++i) {
        std::string S = Get(i);
        std::size_t Eq = S.find('=');
        if (Eq != std::string::npos && CompareStrings(S.substr(0, Eq), Name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

// Compares strings exactly, whatever CompareStrings would say, and ignores the objects.
bool TStrings::Equals(const TStrings* Strings) const {
    if (Count() != Strings->Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != Strings->Get(i)) return false;
    return true;
}

std::string TStrings::CommaText() const {
    std::string Result;
    for (int i = 0; i < Count(); ++i) {
        std::string S = Get(i);
        if (i > 0) Result += ',';
        Result += NeedsQuotes(S) ? DoubleQuoted(S) : S;
    }
    return Result;
}

// Splits on commas and on blanks outside quotes: a b,"c d",,e gives a, b, c d, an empty item and
// e. A comma at the very end adds no item.
void TStrings::SetCommaText(const std::string& Value) {
    TUpdateScope<TStrings> Update(this);
    Clear();
    const char* P = Value.c_str();
    const char* End = P + Value.size();
    while (P < End && IsBlankChar(*P))
        ++P;
    while (P < End) {
        std::string S;
        if (*P == '"') {
            for (++P; P < End; ++P) {
                if (*P == '"') {
                    // Two quotes in a row stand for one: the first is skipped and the second is
                    // appended below. A lone quote closes the item.
                    if (P + 1 < End && P[1] == '"')
                        ++P;
                    else {
                        ++P;
                        break;
                    }
                }
                S += *P;
            }
        } else {
            const char* Start = P;
            while (P<End&& static_cast<unsigned char>(*P)> ' ' && *P != ',')
                ++P;
            S.assign(Start, P);
        }
        Add(S);
        while (P < End && IsBlankChar(*P))
            ++P;
        // Takes one comma and the blanks after it. A second comma is left for the next round,
        // where it yields an empty item.
        if (P < End && *P == ',') do
                ++P;
            while (P < End && IsBlankChar(*P));
    }
}

std::string TStrings::Names(int Index) const {
    std::string S = Get(Index);
    std::size_t Eq = S.find('=');
    return Eq == std::string::npos ? std::string() : S.substr(0, Eq);
}

// Everything after the first '=' is the value, so a=b=c gives b=c for a. A missing name and an
// empty value both return an empty string.
std::string TStrings::Values(const std::string& Name) const {
    int i = IndexOfName(Name);
    if (i < 0) return {};
    std::string S = Get(i);
    return S.substr(S.find('=') + 1);
}

// An empty Value removes the entry instead of storing "Name=". Otherwise the first match is
// replaced, or a placeholder is appended and then filled in.
void TStrings::SetValues(const std::string& Name, const std::string& Value) {
    int i = IndexOfName(Name);
    if (Value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0) i = Add("");
    Put(i, Name + '=' + Value);
}

void TStrings::BeginUpdate() {
    // Runs while the count is still 0, because TStringList::Changing fires its event only then.
    // Nested calls merely raise the count.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount == 0) return;
    // The count drops first so that the closing Changed gets through; inner levels of nesting stay
    // silent. An unmatched call is ignored above.
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromStream(TStream* Stream) {
    TUpdateScope<TStrings> Update(this);
    // Loads from the current position to the end, without rewinding. A position past the end gives
    // a negative difference, which is clamped to an empty text.
    std::int64_t Left = Stream->Size() - Stream->Position();
    std::string Buffer(static_cast<std::size_t>(std::max<std::int64_t>(Left, 0)), '\0');
    Stream->ReadBuffer(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
    SetTextStr(Buffer);
}

void TStrings::SaveToStream(TStream* Stream) const {
    std::string S = GetTextStr();
    Stream->WriteBuffer(S.data(), static_cast<std::int64_t>(S.size()));
}

void TStrings::LoadFromFile(const std::string& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TStrings::SaveToFile(const std::string& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TStrings::Assign(TPersistent* Source) {
    if (auto* Strings = dynamic_cast<TStrings*>(Source)) {
        // Assigning a list to itself must stop here, as Clear would wipe the items before they
        // were copied.
        if (Strings == this) return;
        TUpdateScope<TStrings> Update(this);
        Clear();
        AddStrings(Strings);
        return;
    }
    TPersistent::Assign(Source);
}

// The base class stores no objects: reads give null and PutObject drops its argument. A descendant
// that keeps objects overrides both.
TObject* TStrings::GetObject(int) const {
    return nullptr;
}

// Replaces by deleting and reinserting, so the object is fetched first and carried over to the new
// item.
void TStrings::Put(int Index, const std::string& S) {
    TObject* TempObject = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, TempObject);
}

void TStrings::PutObject(int, TObject*) {}

std::string TStrings::GetTextStr() const {
    std::string Result;
    for (int i = 0; i < Count(); ++i) {
        Result += Get(i);
        // Every item gets a line break, including the last, so a trailing empty item survives a
        // round trip through SetTextStr.
        Result += "\r\n";
    }
    return Result;
}

void TStrings::SetTextStr(const std::string& Value) {
    TUpdateScope<TStrings> Update(this);
    Clear();
    std::size_t i = 0;
    while (i < Value.size()) {
        std::size_t Start = i;
        while (i < Value.size() && Value[i] != '\r' && Value[i] != '\n')
            ++i;
        Add(Value.substr(Start, i - Start));
        // Accepts CR, LF or CR LF as one break, so a, CR LF, CR LF, b gives a, an empty item and
        // b. A break at the very end does not add an item.
        if (i < Value.size() && Value[i] == '\r') ++i;
        if (i < Value.size() && Value[i] == '\n') ++i;
    }
}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const {
    return CompareText(S1, S2);
}

// ---- TStringList ----

void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
}

std::string TStringList::Get(int Index) const {
    CheckIndex(Index);
    return FList[Index].String;
}

TObject* TStringList::GetObject(int Index) const {
    CheckIndex(Index);
    return FList[Index].Object;
}

void TStringList::Put(int Index, const std::string& S) {
    // Changing a string in place could break the order that Find's binary search depends on.
    if (FSorted) Error(SSortedListError, 0);
    CheckIndex(Index);
    Changing();
    FList[Index].String = S;
    Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[Index].Object = AObject;
    Changed();
}

int TStringList::Add(const std::string& S) {
    // Goes to AddObject rather than Insert, which raises on a sorted list.
    return AddObject(S, nullptr);
}

int TStringList::AddObject(const std::string& S, TObject* AObject) {
    int Result = Count();
    // On an unsorted list Find is not called and Result stays at the end. On a sorted one Find
    // sets Result to the match or to the insertion point, even when it returns false.
    if (FSorted && Find(S, Result)) {
        // The existing item's index is returned and AObject is not stored.
        if (FDuplicates == dupIgnore) return Result;
        if (FDuplicates == dupError) Error(SDuplicateString, 0);
    }
    InsertItem(Result, S, AObject);
    return Result;
}

void TStringList::Insert(int Index, const std::string& S) {
    if (FSorted) Error(SSortedListError, 0);
    // Index may equal Count, which appends.
    if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
    InsertItem(Index, S, nullptr);
}

// Does no index or order checks of its own; Insert and AddObject settle those first.
void TStringList::InsertItem(int Index, const std::string& S, TObject* AObject) {
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    Changing();
    FList.erase(FList.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (FList.empty()) return;
    Changing();
    FList.clear();
    Changed();
}

// Swaps string and object together with one pair of events, and is allowed on a sorted list too.
void TStringList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[Index1], FList[Index2]);
    Changed();
}

int TStringList::IndexOf(const std::string& S) const {
    // A sorted list is searched by halves; otherwise the inherited scan compares items one by one.
    if (!FSorted) return TStrings::IndexOf(S);
    int Index;
    return Find(S, Index) ? Index : -1;
}

// Requires the list to be ordered by CompareStrings. Index receives the match or the place where S
// belongs: looking for b in a, c returns false with Index 1.
bool TStringList::Find(const std::string& S, int& Index) const {
    bool Result = false;
    int L = 0, H = Count() - 1;
    while (L <= H) {
        int I = (L + H) / 2;
        int C = CompareStrings(FList[I].String, S);
        if (C < 0) {
            L = I + 1;
        } else {
            H = I - 1;
            if (C == 0) {
                Result = true;
                // Without accepted duplicates this ends the search at the match. With them the
                // search goes on to the left, so b in a, b, b, c gives 1, the first of the equal
                // items.
                if (FDuplicates != dupAccept) L = I;
            }
        }
    }
    Index = L;
    return Result;
}

void TStringList::Sort() {
    CustomSort([](TStringList* List, int Index1, int Index2) {
        return List->CompareStrings(List->FList[Index1].String, List->FList[Index2].String);
    });
}

// Compare gets indices, not strings, and must look the items up on each call because they move
// between calls. Lists of fewer than two items return without events.
void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& Compare) {
    if (Count() < 2) return;
    Changing();
    // Hoare's partitioning on indices, so that Compare sees the list as it is being sorted.
    std::function<void(int, int)> QuickSort = [&](int L, int R) {
        int I;
        do {
            I = L;
            int J = R, P = (L + R) / 2;
            do {
                while (Compare(this, I, P) < 0)
                    ++I;
                while (Compare(this, J, P) > 0)
                    --J;
                if (I <= J) {
                    std::swap(FList[I], FList[J]);
                    // The pivot is known by its index, so P must follow the item when a swap moves
                    // it. In c, a, b the pivot is a at 1; swapping 0 and 1 gives a, c, b and P
                    // becomes 0.
                    if (P == I)
                        P = J;
                    else if (P == J)
                        P = I;
                    ++I;
                    --J;
                }
            } while (I <= J);
            // Only the left part recurses; the right part is handled by another pass of the outer
            // loop.
            if (L < J) QuickSort(L, J);
            L = I;
        } while (I < R);
    };
    QuickSort(0, Count() - 1);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Existing items are put in order before the flag lets Find rely on it. Duplicates already
    // present stay, and turning the flag off keeps the order.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    // Set before sorting, since CompareStrings reads it; a sorted list must be reordered under the
    // new rule or Find would miss items.
    FCaseSensitive = Value;
    if (FSorted) Sort();
}

void TStringList::Changed() {
    // Silent during an update block; SetUpdateState then fires one OnChanging at its start and one
    // OnChange at its end.
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

// Sort, Find and the inherited searches all compare through here, so they share one case rule.
int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
    if (FCaseSensitive) return S1.compare(S2) < 0 ? -1 : S1 == S2 ? 0 : 1;
    return CompareText(S1, S2);
}

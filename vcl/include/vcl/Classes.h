#pragma once
// The object model: the root object, persistent objects, components with ownership and free
// notification, lists, published property tables and the class registry used by streaming.
#include "vcl/Consts.h"
#include "vcl/SysUtils.h"
#include "vcl/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

std::string ClassNameOf(const std::type_info& Type);
template <class T> std::string ClassNameOf() { return ClassNameOf(typeid(T)); }

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    std::string ClassName() const { return ClassNameOf(typeid(*this)); }
    template <class T> bool InheritsFrom() const { return dynamic_cast<const T*>(this) != nullptr; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---- lists ----

// An ordered list of items; indexed access outside 0..Count-1 raises EListError.
template <class TItem> class TListOf : public TObject {
public:
    int Count() const { return static_cast<int>(Items.size()); }
    TItem Get(int Index) const {
        CheckIndex(Index);
        return Items[Index];
    }
    TItem operator[](int Index) const { return Get(Index); }
    void Put(int Index, TItem Item) {
        CheckIndex(Index);
        Items[Index] = Item;
    }
    TItem First() const { return Get(0); }
    TItem Last() const { return Get(Count() - 1); }
    int Add(TItem Item) {
        Items.push_back(Item);
        return Count() - 1;
    }
    void Insert(int Index, TItem Item) {
        if (Index < 0 || Index > Count()) Error(Index);
        Items.insert(Items.begin() + Index, Item);
    }
    void Delete(int Index) {
        CheckIndex(Index);
        Items.erase(Items.begin() + Index);
    }
    void Exchange(int Index1, int Index2) {
        CheckIndex(Index1);
        CheckIndex(Index2);
        std::swap(Items[Index1], Items[Index2]);
    }
    void Move(int CurIndex, int NewIndex) {
        if (CurIndex == NewIndex) return;
        CheckIndex(NewIndex);
        TItem Item = Get(CurIndex);
        Items.erase(Items.begin() + CurIndex);
        Items.insert(Items.begin() + NewIndex, Item);
    }
    void Clear() { Items.clear(); }
    int Capacity() const { return static_cast<int>(Items.capacity()); }
    void SetCapacity(int Value) {
        if (Value < Count()) throw EListError(SListCapacityError, {Value});
        Items.reserve(Value);
    }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

protected:
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= Count()) Error(Index);
    }
    [[noreturn]] static void Error(int Index) { throw EListError(SListIndexError, {Index}); }
    std::vector<TItem> Items;
};

// An ordered list of pointers, not owned.
template <class T = void> class TList : public TListOf<T*> {
public:
    int Remove(T* Item) {
        int Index = IndexOf(Item);
        if (Index >= 0) this->Delete(Index);
        return Index;
    }
    int IndexOf(const T* Item) const {
        for (std::size_t i = 0; i < this->Items.size(); ++i)
            if (this->Items[i] == Item) return static_cast<int>(i);
        return -1;
    }
    void Pack() { std::erase(this->Items, nullptr); }
};

// An ordered list of small values held in place (points, records), not allocated one by one.
template <class T> class TValueList : public TListOf<T> {
public:
    int IndexOf(const T& Item) const {
        for (std::size_t i = 0; i < this->Items.size(); ++i)
            if (this->Items[i] == Item) return static_cast<int>(i);
        return -1;
    }
};

class TBits : public TObject {
public:
    int Size() const { return static_cast<int>(Bits.size()); }
    void SetSize(int Value);
    bool Get(int Index) const;
    void Set(int Index, bool Value); // grows the set when Index lies past its end
    int OpenBit() const;              // the first clear bit, or Size when all are set

private:
    std::vector<bool> Bits;
};

// ---- persistent objects and published properties ----

class TFiler;
class TPersistent;
class TComponent;

enum TPropKind { pkInteger, pkEnumeration, pkSet, pkString, pkObject, pkComponent };

// Names of an enumeration's values in order from 0; also the element names of a set.
using TEnumNames = std::vector<std::string>;

// Identifiers that stand for integer values in form text (colours, cursors, ...).
struct TIdentMapEntry {
    std::int64_t Value;
    const char* Name;
};
using TIdentMap = std::vector<TIdentMapEntry>;

struct TPropInfo {
    std::string Name;
    TPropKind Kind = pkInteger;
    const TEnumNames* Names = nullptr;   // pkEnumeration, pkSet
    const TIdentMap* Idents = nullptr;   // pkInteger, optional
    std::optional<std::int64_t> Default; // ordinals: stored only when different; none = always
    std::string DefaultString;           // pkString: stored only when different
    std::function<bool(const TPersistent*)> IsStored;

    // Ordinal properties (integers, enumerations, booleans, sets as bit masks).
    std::function<std::int64_t(const TPersistent*)> GetOrd;
    std::function<void(TPersistent*, std::int64_t)> SetOrd;
    std::function<std::string(const TPersistent*)> GetStr;
    std::function<void(TPersistent*, const std::string&)> SetStr;
    // pkObject: the nested object streamed property by property; pkComponent: a reference.
    std::function<TPersistent*(const TPersistent*)> GetObj;
    std::function<void(TPersistent*, TPersistent*)> SetObj;
};

// The published properties of one class, following those of the class it derives from.
class TPropertyTable {
public:
    explicit TPropertyTable(const TPropertyTable* Inherited = nullptr) : Inherited(Inherited) {}

    const TPropInfo* Find(std::string_view Name) const;
    std::vector<const TPropInfo*> All() const; // inherited ones first, in declaration order

    template <class C> TPropertyTable& Integer(const char* Name, auto Get, auto Set,
                                               std::optional<std::int64_t> Default = std::nullopt,
                                               const TIdentMap* Idents = nullptr) {
        TPropInfo& P = AddOrdinal<C>(Name, pkInteger, Get, Set);
        P.Default = Default;
        P.Idents = Idents;
        return *this;
    }
    template <class C> TPropertyTable& Boolean(const char* Name, auto Get, auto Set,
                                               std::optional<bool> Default = std::nullopt) {
        TPropInfo& P = AddOrdinal<C>(Name, pkEnumeration, Get, Set);
        P.Names = &BooleanNames;
        if (Default) P.Default = *Default;
        return *this;
    }
    template <class C, class E> TPropertyTable& Enum(const char* Name, auto Get, auto Set,
                                                     const TEnumNames& Names,
                                                     std::optional<E> Default = std::nullopt) {
        TPropInfo& P = AddOrdinal<C>(Name, pkEnumeration, Get, Set);
        P.Names = &Names;
        if (Default) P.Default = static_cast<std::int64_t>(*Default);
        return *this;
    }
    template <class C, class E> TPropertyTable& Set(const char* Name, auto Get, auto Set,
                                                    const TEnumNames& Names,
                                                    std::optional<TSet<E>> Default = std::nullopt) {
        TPropInfo& P = Add(Name, pkSet);
        P.Names = &Names;
        if (Default) P.Default = static_cast<std::int64_t>(Default->ToBits());
        P.GetOrd = [Get](const TPersistent* O) {
            return static_cast<std::int64_t>(std::invoke(Get, static_cast<const C*>(O)).ToBits());
        };
        P.SetOrd = [Set](TPersistent* O, std::int64_t V) {
            std::invoke(Set, static_cast<C*>(O), TSet<E>::FromBits(static_cast<std::uint64_t>(V)));
        };
        return *this;
    }
    template <class C> TPropertyTable& String(const char* Name, auto Get, auto Set,
                                              std::string Default = {}) {
        TPropInfo& P = Add(Name, pkString);
        P.DefaultString = std::move(Default);
        P.GetStr = [Get](const TPersistent* O) {
            return std::string(std::invoke(Get, static_cast<const C*>(O)));
        };
        P.SetStr = [Set](TPersistent* O, const std::string& V) {
            std::invoke(Set, static_cast<C*>(O), V);
        };
        return *this;
    }
    // A nested persistent object (a font, a string list, a bitmap) owned by the instance.
    template <class C> TPropertyTable& Object(const char* Name, auto Get) {
        TPropInfo& P = Add(Name, pkObject);
        P.GetObj = [Get](const TPersistent* O) -> TPersistent* {
            return std::invoke(Get, static_cast<const C*>(O));
        };
        return *this;
    }
    // A reference to another component, written by name and resolved after reading.
    template <class C, class R> TPropertyTable& Reference(const char* Name, auto Get, auto Set) {
        TPropInfo& P = Add(Name, pkComponent);
        P.GetObj = [Get](const TPersistent* O) -> TPersistent* {
            return std::invoke(Get, static_cast<const C*>(O));
        };
        P.SetObj = [Set](TPersistent* O, TPersistent* V) {
            R* Target = dynamic_cast<R*>(V);
            if (V && !Target) throw EPropertyError(SInvalidPropertyValue);
            std::invoke(Set, static_cast<C*>(O), Target);
        };
        return *this;
    }
    // Makes the most recently added property stored only while Stored(instance) is true.
    template <class C> TPropertyTable& StoredWhen(bool (C::*Stored)() const) {
        Own.back().IsStored = [Stored](const TPersistent* O) {
            return (static_cast<const C*>(O)->*Stored)();
        };
        return *this;
    }
    TPropertyTable& NeverStored() {
        Own.back().IsStored = [](const TPersistent*) { return false; };
        return *this;
    }
    // Leaves out a property the class inherits: it is neither read nor written for this class
    // and those derived from it.
    TPropertyTable& Unpublish(const char* Name) {
        Unpublished.emplace_back(Name);
        return *this;
    }

    static const TEnumNames BooleanNames;

private:
    TPropInfo& Add(const char* Name, TPropKind Kind);
    template <class C> TPropInfo& AddOrdinal(const char* Name, TPropKind Kind, auto Get, auto Set) {
        TPropInfo& P = Add(Name, Kind);
        P.GetOrd = [Get](const TPersistent* O) {
            return static_cast<std::int64_t>(std::invoke(Get, static_cast<const C*>(O)));
        };
        P.SetOrd = [Set](TPersistent* O, std::int64_t V) {
            using Arg = std::remove_cvref_t<decltype(std::invoke(Get, static_cast<const C*>(O)))>;
            std::invoke(Set, static_cast<C*>(O), static_cast<Arg>(V));
        };
        return P;
    }

    bool IsUnpublished(std::string_view Name) const;

    const TPropertyTable* Inherited;
    std::vector<TPropInfo> Own;
    std::vector<std::string> Unpublished;
};

// Every class with published properties has a static ClassProperties() building its table
// (chained to its base class's) and overrides Properties() to return it.
class TPersistent : public TObject {
public:
    virtual void Assign(TPersistent* Source);
    static const TPropertyTable& ClassProperties();
    virtual const TPropertyTable& Properties() const { return ClassProperties(); }
    // Extra streamed data that is not a published property (see TFiler::DefineProperty).
    virtual void DefineProperties(TFiler* Filer);
    virtual std::string GetNamePath() const { return ClassName(); }

protected:
    virtual void AssignTo(TPersistent* Dest);
    virtual TPersistent* GetOwner() const { return nullptr; }
};

// ---- components ----

enum TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const;
    int GetComponentIndex() const;
    void SetComponentIndex(int Value);
    TComponent* FindComponent(std::string_view AName) const;
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();

    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& NewName);
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    TComponentState ComponentState() const { return FComponentState; }

    // Raises when the component may not go into Container (ValidateContainer says why).
    void CheckContainer(TComponent* Container) { ValidateContainer(Container); }
    // Asks AComponent to tell this component, through Notification(opRemove), when it goes.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Switches design state for this component and, with SetChildren, those it owns.
    void SetDesigning(bool Value, bool SetChildren = true);
    // Sets csDestroying on this component and those it owns; destructors call it first.
    void Destroying();

    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* Value);
    // The components written as this one's children when Root is streamed.
    virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
    // Who owns, and who parents, the components read inside this one's object block:
    // the owner defaults to the root being read (nullptr here), the parent to this component.
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }

    std::string GetNamePath() const override { return FName; }
    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

    // Called on every component read from a stream once all of them are read.
    virtual void Loaded();
    // The phases a form reader and writer take the component through, which ComponentState
    // shows: loading lasts from BeginLoading to Loaded, or to AbandonLoading when the read
    // fails (which ends the reading too); reading and writing last while Body runs.
    void BeginLoading();
    void AbandonLoading();
    void Reading(const std::function<void()>& Body);
    void Writing(const std::function<void()>& Body);

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    virtual void ValidateRename(TComponent* AComponent, const std::string& CurName,
                                const std::string& NewName);
    virtual void ValidateInsert(TComponent* AComponent);
    virtual void ValidateContainer(TComponent* AComponent);
    void SetComponentStateFlag(TComponentStateFlag Flag, bool On);

private:
    void WhileFlagged(TComponentStateFlag Flag, const std::function<void()>& Body);
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void NotifyFreeNotifiesOfRemoval();

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::string FName;
    int FTag = 0;
    TComponentState FComponentState;
};

using TComponentClass = std::function<TComponent*(TComponent* Owner)>;

// Streaming creates components by class name; each streamable class registers itself once.
void RegisterClass(const std::string& ClassName, TComponentClass Factory);
template <class T> void RegisterClass() {
    RegisterClass(ClassNameOf<T>(), [](TComponent* Owner) -> TComponent* { return new T(Owner); });
}
template <class... T> void RegisterClasses() { (RegisterClass<T>(), ...); }
// For classes whose code goes away, as with an unloaded package; unknown names are ignored.
void UnRegisterClass(std::string_view ClassName);
const TComponentClass* GetClass(std::string_view ClassName); // nullptr when unknown
const TComponentClass& FindClass(std::string_view ClassName); // EClassNotFound when unknown

// A class set by RegisterClass while a TClassRegistrations recorder ran, with the factory it
// replaced; the factory's code may go away with a package, so the registry is put back before.
struct TRegisteredClass {
    std::string ClassName;
    std::optional<TComponentClass> Replaced;
};
// While it lives, what RegisterClass does is noted in Into (recorders nest).
class TClassRegistrations {
public:
    explicit TClassRegistrations(std::vector<TRegisteredClass>& Into);
    ~TClassRegistrations();
    TClassRegistrations(const TClassRegistrations&) = delete;
    TClassRegistrations& operator=(const TClassRegistrations&) = delete;

private:
    std::vector<TRegisteredClass>* FPrevious;
};
// Puts the registry back as it was before the noted registrations, latest first.
void RevertClassRegistrations(const std::vector<TRegisteredClass>& Registered);

// What may begin a name: a letter, '_', or any character beyond ASCII (every byte of one), so
// that components may be named in any language.
bool IsIdentStart(char C);
// Names are identifiers: such characters and digits, not starting with a digit.
bool IsValidIdent(std::string_view Ident);

// ---- streams ----

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// A sequence of bytes with a position. Read and Write move what they can and return the count;
// ReadBuffer and WriteBuffer insist on all of it and raise EReadError / EWriteError.
class TStream : public TObject {
public:
    virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
    virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
    // Returns the new position, or -1 when the stream cannot move there.
    virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

    void ReadBuffer(void* Buffer, std::int64_t Count);
    void WriteBuffer(const void* Buffer, std::int64_t Count);
    // Copies Count bytes from Source's position, or all of Source from its start when Count
    // is 0; returns the count copied. A short source raises EReadError.
    std::int64_t CopyFrom(TStream* Source, std::int64_t Count);

    std::int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(std::int64_t Value) { Seek(Value, soFromBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t NewSize);
};

// A stream over a Win32 file handle that it does not own.
class THandleStream : public TStream {
public:
    explicit THandleStream(THandle AHandle) : FHandle(AHandle) {}
    THandle Handle() const { return FHandle; }
    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(std::int64_t NewSize) override; // EStreamError with the system's reason

protected:
    THandle FHandle;
};

// A file opened (Mode = fmOpenRead / fmOpenWrite / fmOpenReadWrite or'ed with an fmShare...
// mode) or created (fmCreate) through CreateFileA; closed when the stream is deleted.
// Failures raise EFOpenError / EFCreateError naming the file, followed by the system's reason.
class TFileStream : public THandleStream {
public:
    TFileStream(const std::string& FileName, std::uint16_t Mode);
    // Takes over AHandle, a file already open (FileName only names it); closed with the stream.
    TFileStream(THandle AHandle, const std::string& FileName)
        : THandleStream(AHandle), FFileName(FileName) {}
    ~TFileStream() override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

// A stream held in memory; writing past the end grows it, seeking past the end is allowed.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    std::int64_t Read(void* Buffer, std::int64_t Count) override;
    std::int64_t Write(const void* Buffer, std::int64_t Count) override;
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
    void SetSize(std::int64_t NewSize) override;

    void* Memory() { return FData.data(); }
    const void* Memory() const { return FData.data(); }
    void Clear();
    void LoadFromStream(TStream* Stream); // all of Stream, from its start
    void SaveToStream(TStream* Stream) const;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

protected:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// A memory stream seen as a string of bytes.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(std::string_view AString = {});
    std::string DataString() const;
    std::string ReadString(std::int64_t Count); // up to Count bytes from the position
    void WriteString(std::string_view AString);
};

// ---- string lists ----

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings, each with an associated object that it does not own. Descendants store
// them (TStringList; a memo's lines in the edit control) through the protected accessors.
// Text is lines ended by CR LF; setting it splits at CR LF, CR or LF.
class TStrings : public TPersistent {
public:
    int Count() const { return GetCount(); }
    std::string Strings(int Index) const { return Get(Index); }
    std::string operator[](int Index) const { return Get(Index); }
    void SetStrings(int Index, const std::string& S) { Put(Index, S); }
    TObject* Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

    virtual int Add(const std::string& S);
    virtual int AddObject(const std::string& S, TObject* AObject);
    void Append(const std::string& S) { Add(S); }
    virtual void AddStrings(const TStrings* Strings);
    virtual void Insert(int Index, const std::string& S) = 0;
    void InsertObject(int Index, const std::string& S, TObject* AObject);
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    virtual int IndexOf(const std::string& S) const; // -1 when absent
    int IndexOfName(const std::string& Name) const;
    int IndexOfObject(const TObject* AObject) const;
    bool Equals(const TStrings* Strings) const;

    std::string Text() const { return GetTextStr(); }
    void SetText(const std::string& Value) { SetTextStr(Value); }
    // Items separated by commas; items with spaces, commas, quotes or control characters are
    // double-quoted with inner quotes doubled. Setting it also splits at unquoted blanks.
    std::string CommaText() const;
    void SetCommaText(const std::string& Value);
    // Name=Value items: Names(i) is the part before '='; setting an empty value deletes the item.
    std::string Names(int Index) const;
    std::string Values(const std::string& Name) const;
    void SetValues(const std::string& Name, const std::string& Value);

    // Nested: the change is reported once, when the outermost EndUpdate runs.
    void BeginUpdate();
    void EndUpdate();

    void LoadFromStream(TStream* Stream); // the rest of Stream from its position
    void SaveToStream(TStream* Stream) const;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

    void Assign(TPersistent* Source) override;
    void DefineProperties(TFiler* Filer) override; // Strings = ( 'a' 'b' )

protected:
    virtual std::string Get(int Index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int Index) const;
    virtual void Put(int Index, const std::string& S);
    virtual void PutObject(int Index, TObject* AObject);
    virtual std::string GetTextStr() const;
    virtual void SetTextStr(const std::string& Value);
    virtual void SetUpdateState(bool Updating);
    // Used by IndexOf and IndexOfName; case-insensitive unless a descendant says otherwise.
    virtual int CompareStrings(const std::string& S1, const std::string& S2) const;
    int UpdateCount() const { return FUpdateCount; }
    [[noreturn]] static void Error(const char* Msg, int Data);

private:
    int FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
    int Add(const std::string& S) override;
    int AddObject(const std::string& S, TObject* AObject) override;
    void Insert(int Index, const std::string& S) override; // EStringListError when sorted
    void Delete(int Index) override;
    void Clear() override;
    void Exchange(int Index1, int Index2) override;
    int IndexOf(const std::string& S) const override;
    // Binary search of a sorted list: true when found; Index is the match or the place for S.
    virtual bool Find(const std::string& S, int& Index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(TStringList* List, int Index1, int Index2)>& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    std::string Get(int Index) const override;
    int GetCount() const override { return static_cast<int>(FList.size()); }
    TObject* GetObject(int Index) const override;
    void Put(int Index, const std::string& S) override; // EStringListError when sorted
    void PutObject(int Index, TObject* AObject) override;
    void SetUpdateState(bool Updating) override;
    int CompareStrings(const std::string& S1, const std::string& S2) const override;

private:
    struct TStringItem {
        std::string String;
        TObject* Object = nullptr;
    };
    void CheckIndex(int Index) const;
    void InsertItem(int Index, const std::string& S, TObject* AObject);

    std::vector<TStringItem> FList;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};

// ---- component streaming ----
//
// Components stream as form text:
//
//   object Form1: TForm1                 an object block: Name: Class (or just Class)
//     Caption = 'It''s #1'#13#10 + 'x'   strings: quoted pieces, #nn characters, '+' joins
//     Left = -12                         integers ($hex accepted), identifiers of an ident map
//     Visible = False                    enumerations and booleans as identifiers
//     Anchors = [akLeft, akTop]          sets
//     PopupMenu = Menu1                  references by name, resolved after everything is read
//     Font.Name = 'Arial'                properties of nested persistent objects
//     Lines.Strings = (                  lists, written by DefineProperty procedures
//       'a'
//       'b')
//     Picture.Data = {                   binary data of DefineBinaryProperty, in hex
//       0A1B2C}
//     object Button1: TButton            owned components written by GetChildren
//     end
//   end
//
// The writer stores a published property only when its stored predicate allows it and its
// value differs from its default (properties without a default are always stored), then the
// properties that DefineProperties names. The reader creates components by registered class
// name (RegisterClass), owned by the root being read and parented through SetParentComponent
// when HasParent; it resolves references once everything is read and then calls Loaded on
// every component read, root first, in reading order. A malformed line, an unknown property
// or value raise EReadError, an unknown class EClassNotFound, both with "... on line N";
// the components a failed read created are deleted again.

class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

// The kinds of value that come next in form text (TReader::NextValue).
enum TValueType {
    vaNull,    // no value: a closing bracket or the end of the text
    vaList,
    vaInt,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaNil,
    vaSet,
    vaBinary,
};

class TFiler : public TObject {
public:
    // Extra properties of an object beyond its published ones: a reader calls ReadData when
    // it meets Name, a writer writes Name with WriteData when HasData is true.
    virtual void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                                const TWriterProc& WriteData, bool HasData) = 0;
    virtual void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                                      const TStreamProc& WriteData, bool HasData) = 0;
    TComponent* Root() const { return FRoot; }

protected:
    TComponent* FRoot = nullptr;
};

class TReader : public TFiler {
public:
    explicit TReader(std::string Text);
    // Reads the text from Stream's position; afterwards the position follows the last "end".
    explicit TReader(TStream* Stream);
    ~TReader() override;

    // Reads the first object block into Root (its name comes from the text), or into a new
    // component of the class the text names when Root is nullptr; returns the root.
    TComponent* ReadRootComponent(TComponent* Root);
    // Reads the next object block as a new component owned by Owner and parented by Parent
    // (when it has a parent), as when a component is pasted into a form.
    TComponent* ReadComponent(TComponent* Owner, TComponent* Parent = nullptr);

    // Values, for DefineProperty procedures.
    TValueType NextValue();
    std::int64_t ReadInt64();
    int ReadInteger();
    double ReadFloat();
    std::string ReadString();
    std::string ReadIdent();
    bool ReadBoolean();
    void ReadListBegin();
    bool EndOfList();
    void ReadListEnd();

    void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                        const TWriterProc& WriteData, bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                              const TStreamProc& WriteData, bool HasData) override;

private:
    struct TToken;
    struct TFixup;
    class TParser;

    TComponent* ReadObject(TComponent* Instance, TComponent* Owner, TComponent* Parent);
    void ReadState(TComponent* Instance);
    void ReadProperty(TPersistent* Instance);
    void ReadPropValue(TPersistent* Instance, const TPropInfo& Prop, int Line);
    void FixupReferences();
    TComponent* Finish(const std::function<TComponent*()>& Read);
    template <class F> void Guarded(int Line, F&& Body); // errors of Body get "on line Line"
    [[noreturn]] void ErrorAt(int Line, const std::string& Msg, bool ClassNotFound = false);
    [[noreturn]] void Error(const std::string& Msg);

    std::unique_ptr<TParser> FParser;
    TStream* FStream = nullptr;
    std::int64_t FStreamStart = 0;
    std::vector<TComponent*> FLoaded;  // in reading order
    std::vector<TComponent*> FCreated; // deleted again when the read fails
    std::vector<TFixup> FFixups;
    std::string FPropName; // the property that DefineProperties is asked to claim
    bool FErrorAnnotated = false;
};

class TWriter : public TFiler {
public:
    explicit TWriter(TStream* Stream); // writes at Stream's position
    ~TWriter() override;

    void WriteRootComponent(TComponent* Root);
    // Writes Component as an object block; references are named relative to Root.
    void WriteComponent(TComponent* Component, TComponent* Root = nullptr);

    // Values, for DefineProperty procedures.
    void WriteInteger(std::int64_t Value);
    void WriteFloat(double Value);
    void WriteString(const std::string& Value);
    void WriteIdent(const std::string& Ident);
    void WriteBoolean(bool Value);
    void WriteListBegin();
    void WriteListEnd();

    void DefineProperty(const std::string& Name, const TReaderProc& ReadData,
                        const TWriterProc& WriteData, bool HasData) override;
    void DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData,
                              const TStreamProc& WriteData, bool HasData) override;

private:
    void WriteObject(TComponent* Component);
    void WriteObjectBlock(TComponent* Component);
    void WriteProperties(TPersistent* Instance, const std::string& Prefix);
    void WriteProperty(TPersistent* Instance, const TPropInfo& Prop, const std::string& Prefix);
    void BeginValue(const std::string& Name);
    void ValueText(const std::string& Text);
    void Line(const std::string& Text);
    void CloseLine();
    std::string ReferenceName(const TComponent* Component) const;
    void Flush();

    TStream* FStream;
    std::string FText;
    std::string FPrefix; // of the object whose properties are being written
    int FIndent = 0;
    int FListDepth = 0;
    bool FLineOpen = false;
};

// Form text of Component (as a root) and back; see TReader::ReadRootComponent.
std::string ComponentToObjectText(TComponent* Component);
TComponent* ObjectTextToComponent(const std::string& Text, TComponent* Root = nullptr);
// Reads one object block of Text as a new component owned by Owner, parented by Parent.
TComponent* ObjectTextToChild(const std::string& Text, TComponent* Owner,
                              TComponent* Parent = nullptr);
// The same through files holding form text.
void WriteComponentFile(const std::string& FileName, TComponent* Component);
TComponent* ReadComponentFile(const std::string& FileName, TComponent* Root = nullptr);

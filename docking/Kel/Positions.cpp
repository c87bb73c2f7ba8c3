// Saving and restoring where a form's bars are: a walk over the form's bars that exchanges
// named entries through four callbacks, and front ends over INI files and the registry.
#include "Kel.h"
#include "KelCnst.h"
#include "vcl/IniFiles.h"
#include "vcl/Registry.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int PositionRevision = 3;

// Stored layouts come from outside: values that no arrangement could have saved are brought
// into a range where the dock's row arithmetic and the window bounds cannot overflow. A window
// coordinate beyond 16 bits is off every monitor anyway and is moved onto one afterwards.
constexpr int MaxFloatCoordinate = 32767;
constexpr int MaxDockPos = 32767;

int ClampTo(int Value, int Low, int High) {
    return std::clamp(Value, Low, High);
}

template <class T> std::vector<T*> OwnedOf(TComponent* Form) {
    std::vector<T*> Result;
    for (int I = 0; I < Form->ComponentCount(); ++I)
        if (auto* C = dynamic_cast<T*>(Form->Components(I))) Result.push_back(C);
    return Result;
}

TDockKel* FindDock(TComponent* Form, const std::string& Name) {
    for (TDockKel* Dock : OwnedOf<TDockKel>(Form))
        if (Dock->Name() == Name) return Dock;
    return nullptr;
}

// Holds every dock of the form in BeginUpdate while bars are placed; each dock arranges once
// when released, last to first.
class TDockUpdateHold {
public:
    explicit TDockUpdateHold(TComponent* Form) {
        for (TDockKel* Dock : OwnedOf<TDockKel>(Form))
            FUpdates.emplace_back(Dock);
    }
    TDockUpdateHold(const TDockUpdateHold&) = delete;
    TDockUpdateHold& operator=(const TDockUpdateHold&) = delete;
    // On the way out with an exception each scope ends quietly: the exception already
    // propagating is the one to report.
    ~TDockUpdateHold() {
        while (!FUpdates.empty())
            FUpdates.pop_back();
    }
    void Release() {
        for (; !FUpdates.empty(); FUpdates.pop_back())
            FUpdates.back().End();
    }

private:
    std::vector<TUpdateScope<TDockKel>> FUpdates;
};

void RequireName(const TCustomToolWindowKel* Bar) {
    if (Bar->Name().empty()) throw Exception(SKelToolwinNameNotSet);
}

std::string DockedToName(const TCustomToolWindowKel* Bar) {
    TDockKel* Dock = Bar->DockedTo();
    if (!Dock) return "+";
    if (!Dock->AllowDrag()) return "";
    if (Dock->Name().empty()) throw Exception(SKelToolwinDockedToNameNotSet);
    return Dock->Name();
}

} // namespace

int ReadSavedLength(const TCustomToolWindowKel* Bar, TLoadIntegerFunc ReadInt,
                    const std::string& Entry, int Default, void* Context) {
    const int Saved = ReadInt(Bar->Name(), Entry, Default, Context);
    const int SavedDpi = ReadInt(Bar->Name(), SavedDpiEntry, DefaultDpi, Context);
    const int Dpi = Bar->CurrentDpi();
    // A negative value means "not placed", and a DPI that no system has is a damaged entry.
    if (Saved < 0 || SavedDpi <= 0 || SavedDpi == Dpi) return Saved;
    return MulDiv(Saved, Dpi, SavedDpi);
}

namespace {

void RestoreBar(TCustomForm* Form, TCustomToolWindowKel* Bar, TDockKel* Dock, int Rev,
                int RowLimit, TLoadIntegerFunc ReadInt, TLoadStringFunc ReadString,
                void* Context) {
    const std::string& Name = Bar->Name();
    Bar->SetDockRow(ClampTo(ReadInt(Name, "DockRow", Bar->DockRow(), Context), 0, RowLimit));
    Bar->SetDockPos(ClampTo(ReadSavedLength(Bar, ReadInt, "DockPos", Bar->DockPos(), Context), -1,
                            MaxDockPos));
    const int X = ClampTo(ReadInt(Name, "FloatLeft", 0, Context), -MaxFloatCoordinate,
                          MaxFloatCoordinate);
    const int Y = ClampTo(ReadInt(Name, "FloatTop", 0, Context), -MaxFloatCoordinate,
                          MaxFloatCoordinate);
    Bar->ReadPositionData(ReadInt, ReadString, Context);
    Bar->SetFloatPosition({X, Y});
    if (Dock) {
        Bar->SetParent(Dock);
    } else {
        Bar->SetParent(Form);
        Bar->SetBounds(X, Y, Bar->Width(), Bar->Height());
        Bar->MoveOnScreen(true);
        if (Rev >= 3 && Bar->UseLastDock()) {
            const std::string Last = ReadString(Name, "LastDock", "", Context);
            if (TDockKel* LastDock = Last.empty() ? nullptr : FindDock(Form, Last))
                Bar->SetLastDock(LastDock);
        }
    }
    Bar->ArrangeControls();
    Bar->DoneReadingPositionData(ReadInt, ReadString, Context);
}

// ---- INI files ----

TIniReadWriteData& IniData(void* Context) {
    return *static_cast<TIniReadWriteData*>(Context);
}

int IniReadInt(const std::string& Bar, const std::string& Entry, int Default, void* Context) {
    TIniReadWriteData& D = IniData(Context);
    return D.IniFile->ReadInteger(D.SectionPrefix + Bar, Entry, Default);
}

std::string IniReadString(const std::string& Bar, const std::string& Entry,
                          const std::string& Default, void* Context) {
    TIniReadWriteData& D = IniData(Context);
    return D.IniFile->ReadString(D.SectionPrefix + Bar, Entry, Default);
}

void IniWriteInt(const std::string& Bar, const std::string& Entry, int Value, void* Context) {
    TIniReadWriteData& D = IniData(Context);
    D.IniFile->WriteInteger(D.SectionPrefix + Bar, Entry, Value);
}

void IniWriteString(const std::string& Bar, const std::string& Entry, const std::string& Value,
                    void* Context) {
    TIniReadWriteData& D = IniData(Context);
    D.IniFile->WriteString(D.SectionPrefix + Bar, Entry, Value);
}

// ---- the registry ----

TRegIniFile& RegData(void* Context) {
    return *static_cast<TRegIniFile*>(Context);
}

// A value of another type than the entry's (written by hand, or by something else) reads as
// missing rather than ending the whole restore.
int RegReadInt(const std::string& Bar, const std::string& Entry, int Default, void* Context) {
    try {
        return RegData(Context).ReadInteger(Bar, Entry, Default);
    } catch (const ERegistryException&) {
        return Default;
    }
}

std::string RegReadString(const std::string& Bar, const std::string& Entry,
                          const std::string& Default, void* Context) {
    try {
        return RegData(Context).ReadString(Bar, Entry, Default);
    } catch (const ERegistryException&) {
        return Default;
    }
}

void RegWriteInt(const std::string& Bar, const std::string& Entry, int Value, void* Context) {
    RegData(Context).WriteInteger(Bar, Entry, Value);
}

void RegWriteString(const std::string& Bar, const std::string& Entry, const std::string& Value,
                    void* Context) {
    RegData(Context).WriteString(Bar, Entry, Value);
}

std::unique_ptr<TRegIniFile> OpenRegistryLayout(HKEY RootKey, const std::string& Key) {
    auto Reg = std::make_unique<TRegIniFile>("");
    Reg->SetRootKey(RootKey);
    if (!Reg->OpenKey(Key, true))
        throw ERegistryException("Cannot open the registry key %s", {Key});
    return Reg;
}

} // namespace

void CustomSaveToolbarPositions(TCustomForm* Form, TSaveIntegerProc WriteInt,
                                TSaveStringProc WriteString, void* Context) {
    for (TCustomToolWindowKel* Bar : OwnedOf<TCustomToolWindowKel>(Form)) {
        RequireName(Bar);
        const std::string& Name = Bar->Name();
        const std::string DockedTo = DockedToName(Bar);
        WriteInt(Name, "Rev", PositionRevision, Context);
        WriteInt(Name, "Visible", Bar->Visible() ? 1 : 0, Context);
        WriteString(Name, "DockedTo", DockedTo, Context);
        WriteString(Name, "LastDock", Bar->LastDock() ? Bar->LastDock()->Name() : "", Context);
        WriteInt(Name, "DockRow", Bar->DockRow(), Context);
        WriteInt(Name, "DockPos", Bar->DockPos(), Context);
        WriteInt(Name, "FloatLeft", Bar->FloatPosition().X, Context);
        WriteInt(Name, "FloatTop", Bar->FloatPosition().Y, Context);
        WriteInt(Name, SavedDpiEntry, Bar->CurrentDpi(), Context);
        Bar->WritePositionData(WriteInt, WriteString, Context);
    }
}

void CustomLoadToolbarPositions(TCustomForm* Form, TLoadIntegerFunc ReadInt,
                                TLoadStringFunc ReadString, void* Context) {
    TDockUpdateHold Hold(Form);
    const std::vector<TCustomToolWindowKel*> Bars = OwnedOf<TCustomToolWindowKel>(Form);
    // Saved rows are compact, so none is beyond the number of bars; a larger one means the
    // last row, and keeps the dock's walk over its rows short.
    const int RowLimit = static_cast<int>(Bars.size());
    for (TCustomToolWindowKel* Bar : Bars) {
        RequireName(Bar);
        const std::string& Name = Bar->Name();
        const int Rev = ReadInt(Name, "Rev", 0, Context);
        if (Rev != 2 && Rev != 3) continue;
        Bar->SetVisible(ReadInt(Name, "Visible", Bar->Visible() ? 1 : 0, Context) != 0);
        const std::string DockedTo = ReadString(Name, "DockedTo", "", Context);
        if (DockedTo.empty()) continue;
        TDockKel* Dock = nullptr;
        if (DockedTo != "+") {
            Dock = FindDock(Form, DockedTo);
            if (!Dock || !Dock->AllowDrag()) continue;
        }
        RestoreBar(Form, Bar, Dock, Rev, RowLimit, ReadInt, ReadString, Context);
    }
    Hold.Release();
}

void IniSaveToolbarPositions(TCustomForm* Form, const std::string& FileName,
                             const std::string& SectionPrefix) {
    TIniFile Ini(FileName);
    TIniReadWriteData Data{&Ini, SectionPrefix};
    CustomSaveToolbarPositions(Form, IniWriteInt, IniWriteString, &Data);
    Ini.UpdateFile();
}

void IniLoadToolbarPositions(TCustomForm* Form, const std::string& FileName,
                             const std::string& SectionPrefix) {
    TIniFile Ini(FileName);
    TIniReadWriteData Data{&Ini, SectionPrefix};
    CustomLoadToolbarPositions(Form, IniReadInt, IniReadString, &Data);
}

void RegSaveToolbarPositionsEx(TCustomForm* Form, HKEY RootKey, const std::string& Key) {
    std::unique_ptr<TRegIniFile> Reg = OpenRegistryLayout(RootKey, Key);
    CustomSaveToolbarPositions(Form, RegWriteInt, RegWriteString, Reg.get());
}

void RegLoadToolbarPositionsEx(TCustomForm* Form, HKEY RootKey, const std::string& Key) {
    std::unique_ptr<TRegIniFile> Reg = OpenRegistryLayout(RootKey, Key);
    CustomLoadToolbarPositions(Form, RegReadInt, RegReadString, Reg.get());
}

void RegSaveToolbarPositions(TCustomForm* Form, const std::string& Key) {
    RegSaveToolbarPositionsEx(Form, HKEY_CURRENT_USER, Key);
}

void RegLoadToolbarPositions(TCustomForm* Form, const std::string& Key) {
    RegLoadToolbarPositionsEx(Form, HKEY_CURRENT_USER, Key);
}

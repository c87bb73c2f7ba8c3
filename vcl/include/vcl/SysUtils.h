#pragma once
// Exceptions, formatting and string routines; file routines follow further down.
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One argument of Format: integers, floating point, text or a pointer.
class TVarRec {
public:
    template <class I>
        requires std::is_integral_v<I>
    TVarRec(I Value) : Value(static_cast<std::int64_t>(Value)) {}
    TVarRec(double Value) : Value(Value) {}
    TVarRec(const char* Value) : Value(std::string(Value ? Value : "")) {}
    TVarRec(std::string_view Value) : Value(std::string(Value)) {}
    TVarRec(const std::string& Value) : Value(Value) {}
    TVarRec(const void* Value) : Value(Value) {}

    const std::int64_t* AsInteger() const { return std::get_if<std::int64_t>(&Value); }
    const double* AsFloat() const { return std::get_if<double>(&Value); }
    const std::string* AsString() const { return std::get_if<std::string>(&Value); }
    const void* const* AsPointer() const { return std::get_if<const void*>(&Value); }

private:
    std::variant<std::int64_t, double, std::string, const void*> Value;
};

using TFormatArgs = std::initializer_list<TVarRec>;

// Directives: %[index:][-][width][.precision]type with type d, u, x, s, p, f, e, g, n
// and '*' for a width or precision taken from the arguments; "%%" is a percent sign.
// A directive that does not fit its argument raises EConvertError.
std::string Format(std::string_view Fmt, TFormatArgs Args);

class Exception : public std::exception {
public:
    explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
    Exception(std::string_view Fmt, TFormatArgs Args) : FMessage(Format(Fmt, Args)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const { return FMessage; }
    void SetMessage(std::string Value) { FMessage = std::move(Value); }

private:
    std::string FMessage;
};

#define VCL_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

VCL_EXCEPTION(EConvertError, Exception);
VCL_EXCEPTION(EInvalidOperation, Exception);
VCL_EXCEPTION(EListError, Exception);
VCL_EXCEPTION(EStringListError, Exception);
VCL_EXCEPTION(EBitsError, Exception);
VCL_EXCEPTION(EComponentError, Exception);
VCL_EXCEPTION(EPropertyError, Exception);
VCL_EXCEPTION(EClassNotFound, Exception);
VCL_EXCEPTION(EStreamError, Exception);
VCL_EXCEPTION(EFilerError, EStreamError);
VCL_EXCEPTION(EReadError, EFilerError);
VCL_EXCEPTION(EWriteError, EFilerError);
VCL_EXCEPTION(EFCreateError, EStreamError);
VCL_EXCEPTION(EFOpenError, EStreamError);
VCL_EXCEPTION(EInOutError, Exception);
VCL_EXCEPTION(EOutOfResources, Exception);
VCL_EXCEPTION(EInvalidGraphic, Exception);
VCL_EXCEPTION(EInvalidGraphicOperation, Exception);
VCL_EXCEPTION(EMenuError, Exception);
VCL_EXCEPTION(ERegistryException, Exception);
VCL_EXCEPTION(EIniFileException, Exception);
VCL_EXCEPTION(EOSError, Exception);

#undef VCL_EXCEPTION

// Raises EOSError with the system's text for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();
std::string SysErrorMessage(unsigned long ErrorCode);

// ---- strings (ASCII rules: the code page's other letters are left alone) ----

std::string Trim(std::string_view S);      // drops leading and trailing characters <= ' '
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
std::string LowerCase(std::string_view S);
std::string UpperCase(std::string_view S);
int CompareText(std::string_view A, std::string_view B);
bool SameText(std::string_view A, std::string_view B);
std::string IntToStr(std::int64_t Value);
std::string IntToHex(std::int64_t Value, int Digits);
int StrToInt(std::string_view S);          // decimal or $hex; EConvertError otherwise
int StrToIntDef(std::string_view S, int Default);
bool TryStrToInt(std::string_view S, int& Value);
std::string QuotedStr(std::string_view S); // 'it''s'

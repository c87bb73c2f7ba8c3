/*
 * Holds the texts as compile-time constants that other code can name instead of repeating the
 * wording. Being inline, each constant is one object across the program, so including the header
 * in many sources causes no duplicate definitions. Some texts are complete as they stand; others
 * carry %s for a string or %d for an integer, to be filled in before display. A reworded text has
 * to keep the number, kind and order of these slots, because arguments are matched to them by
 * position.
 */
#pragma once
// The class library's own message texts, in one place that a translation can replace.

inline constexpr const char* SParentRequired = "Control '%s' has no parent window";
inline constexpr const char* SOutOfResources = "Out of system resources";
inline constexpr const char* SInvalidImageSize = "Invalid image size";
inline constexpr const char* SReplaceImage = "Unable to Replace Image";
// The slot takes the number that was out of range: 7 gives "List index out of bounds (7)".
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* SListCountError = "List count out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted string list";
inline constexpr const char* SBitsIndexError = "Bits index out of range";
inline constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
// Both slots are strings, so swapped arguments still format but reverse the meaning: what is
// assigned comes first, the receiver second.
inline constexpr const char* SAssignError = "Cannot assign a %s to a %s";
inline constexpr const char* SDuplicateName = "A component named %s already exists";
inline constexpr const char* SInvalidName = "'%s' is not a valid component name";
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SFCreateError = "Cannot create file %s";
inline constexpr const char* SFOpenError = "Cannot open file %s";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SInvalidPropertyElement = "Invalid property element: %s";
inline constexpr const char* SParseError = "%s on line %d";
inline constexpr const char* SUnresolvedReference = "Unresolved reference to component %s";
inline constexpr const char* SCannotCreateDir = "Unable to create directory";
inline constexpr const char* SCannotCreateTempFile = "Cannot create a temporary file in %s. %s";
inline constexpr const char* SMemoryStreamError = "Out of memory while expanding memory stream";
// Joins two texts and adds the full stop between them, so the first should not end with its own.
inline constexpr const char* SErrorReason = "%s. %s";
inline constexpr const char* SIdentifierExpected = "Identifier expected";
inline constexpr const char* SStringExpected = "String expected";
inline constexpr const char* SNumberExpected = "Number expected";
// Puts quotes around its slot, so a semicolon reads "';' expected"; SSymbolExpected leaves them
// out.
inline constexpr const char* SCharExpected = "'%s' expected";
inline constexpr const char* SSymbolExpected = "%s expected";
inline constexpr const char* SInvalidBinary = "Invalid binary value";
inline constexpr const char* SInvalidString = "Invalid string constant";
inline constexpr const char* SUnexpectedEnd = "Unexpected end of text";
inline constexpr const char* SIniFileWriteError = "Unable to write to %s";
inline constexpr const char* SRegCreateFailed = "Failed to create key %s";
inline constexpr const char* SRegOpenFailed = "Failed to open key %s";
inline constexpr const char* SRegSetDataFailed = "Failed to set data for '%s'";
inline constexpr const char* SRegGetDataFailed = "Failed to get data for '%s'";
inline constexpr const char* SInvalidRegType = "Invalid data type for '%s'";
inline constexpr const char* SRegNoKeyOpen = "No registry key is open";
inline constexpr const char* SEmptyPalettePage = "A palette page needs a name";
inline constexpr const char* SInvalidPaletteClass = "'%s' is not a valid component class";
inline constexpr const char* SPaletteClassExists =
    "Class %s is already registered on palette page %s";
inline constexpr const char* SCannotLoadPackage = "Cannot load package '%s': %s";
inline constexpr const char* SNotAPackage = "'%s' is not a package: it has no package information";
inline constexpr const char* SPackageLoaded = "Package '%s' is already loaded";
inline constexpr const char* SPackageNotLoaded = "No package is loaded from that module";
// Three string slots: the package, the class library it needs, then the one running. Swapping the
// last two would still format, yet report the mismatch backwards.
inline constexpr const char* SPackageEdition =
    "Package '%s' needs the class library %s; this program runs %s";

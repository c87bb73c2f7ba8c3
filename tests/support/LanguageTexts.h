#pragma once
// Texts in several scripts that the tests of text in any language run through every place a
// user sees or saves text. Written as u8 literals; the class library's strings are UTF-8 in
// these programs (kelorvo_utf8_manifest), so Utf8 only retypes them.
#include <ostream>
#include <string>
#include <vector>

inline std::string Utf8(const char8_t* Text) {
    return reinterpret_cast<const char*>(Text);
}

struct TLanguageText {
    const char* Script; // the test's name for it
    std::string Text;
};

// Tests that take a text as their parameter name it by its script.
inline void PrintTo(const TLanguageText& T, std::ostream* Out) {
    *Out << T.Script;
}

inline const std::vector<TLanguageText>& LanguageTexts() {
    static const std::vector<TLanguageText> Texts{
        {"LatinAccents", Utf8(u8"Café déjà vu Ångström")},
        {"Cyrillic", Utf8(u8"Панель инструментов")},
        {"Greek", Utf8(u8"Γραμμή εργαλείων")},
        {"Cjk", Utf8(u8"工具栏 ツールバー")},
        {"EmojiBeyondBasicPlane", Utf8(u8"Tools 🧰🔧 😀")},
        {"HebrewRightToLeft", Utf8(u8"סרגל כלים")},
        {"ArabicRightToLeft", Utf8(u8"شريط الأدوات")},
    };
    return Texts;
}

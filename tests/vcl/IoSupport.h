#pragma once
// Helpers of the file, stream and settings tests: a private temporary folder per test.
#include "vcl/Classes.h"
#include "vcl/SysUtils.h"

#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, deleted with everything in it.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return FPath; } // with a trailing backslash
    std::string operator/(const std::string& Name) const { return FPath + Name; }

private:
    std::string FPath;
};

void WriteTextFile(const std::string& FileName, const std::string& Text);
std::string ReadTextFile(const std::string& FileName);

// The lines of a string list, for comparing with a literal list.
using V = std::vector<std::string>;
inline V Items(const TStrings& S) {
    V R;
    for (int i = 0; i < S.Count(); ++i) R.push_back(S[i]);
    return R;
}

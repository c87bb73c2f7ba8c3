// A program that has a manifest of its own names it to kelorvo_utf8_manifest: it keeps one
// manifest, which brings both what it had and UTF-8 as its code page.
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>

TEST(MergedManifest, KeepsTheProgramsOwnDependencyAndAddsUtf8) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(CP_UTF8));
    // The dependency on version 6 of the common controls: the system loads them from its
    // side-by-side store instead of the system folder.
    HMODULE CommonControls = LoadLibraryA("comctl32.dll");
    ASSERT_NE(CommonControls, nullptr);
    char Path[MAX_PATH] = {};
    GetModuleFileNameA(CommonControls, Path, MAX_PATH);
    EXPECT_NE(LowerCase(Path).find("winsxs"), std::string::npos) << Path;
    FreeLibrary(CommonControls);
}

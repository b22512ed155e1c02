// Path strings and byte steps.
#include <gtest/gtest.h>

#include "setup/PathText.h"

// A backslash is added only when the directory is not empty and does not already end in one. A
// bare drive gets one too, so "C:" joins to its root, "C:\a.txt". Doubled or forward slashes are
// left as given.
TEST(PathText, Join) {
    struct {
        const char* Directory;
        const char* Name;
        const char* Expected;
    } Cases[] = {
        {"", "a.txt", "a.txt"},
        {"C:\\", "a.txt", "C:\\a.txt"},
        {"C:\\x", "a.txt", "C:\\x\\a.txt"},
        {"C:", "a.txt", "C:\\a.txt"},
        // nothing else is normalised
        {"C:\\x", "\\a.txt", "C:\\x\\\\a.txt"},
        {"C:/x//y", "a", "C:/x//y\\a"},
        {"C:\\x\\", "", "C:\\x\\"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(PathJoin(Case.Directory, Case.Name), Case.Expected) << Case.Directory;
}

// DirectoryPart keeps everything up to and including the last backslash, or up to the colon of a
// bare drive, and gives an empty string for a name with neither.
TEST(PathText, WildcardsAndDirectoryPart) {
    EXPECT_TRUE(HasWildcards("C:\\Windows\\*.*"));
    EXPECT_TRUE(HasWildcards("a?b"));
    EXPECT_FALSE(HasWildcards("C:\\Windows"));
    EXPECT_FALSE(HasWildcards(""));
    EXPECT_EQ(DirectoryPart("A:\\SETUP.EXE"), "A:\\");
    EXPECT_EQ(DirectoryPart("C:\\Windows\\*.*"), "C:\\Windows\\");
    EXPECT_EQ(DirectoryPart("C:SETUP.EXE"), "C:");
    EXPECT_EQ(DirectoryPart("SETUP.EXE"), "");
}

// Only a dot after the last separator starts an extension, and the whole old extension is
// replaced, so the new extension's case wins. A name without an extension has the new one
// appended.
TEST(PathText, ReplaceExtension) {
    struct {
        const char* Name;
        const char* Extension;
        const char* Expected;
    } Cases[] = {
        {"Pictavor.001", ".002", "Pictavor.002"},
        {"Pictavorn.Exe", ".Exe", "Pictavorn.Exe"},
        {"Pictavorn.exe", ".Exe", "Pictavorn.Exe"},
        {"Pictavorn", ".Exe", "Pictavorn.Exe"},
        {"a.b.c", ".Exe", "a.b.Exe"},
        // a dot in a directory is no extension
        {"C:\\dir.x\\prog", ".Exe", "C:\\dir.x\\prog.Exe"},
        {"C:prog", ".Exe", "C:prog.Exe"},
        {"", ".Exe", ".Exe"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ReplaceExtension(Case.Name, Case.Extension), Case.Expected) << Case.Name;
}

TEST(PathText, ByteSteps) {
    EXPECT_EQ(ByteMin(255, 0), 0);
    EXPECT_EQ(ByteMin(0, 255), 0);
    EXPECT_EQ(ByteMax(0, 255), 255);
    EXPECT_EQ(ByteMax(255, 0), 255);
    EXPECT_EQ(ByteMin(7, 7), 7);
    EXPECT_EQ(ByteMax(7, 7), 7);
}

// Every path made in a folder must fit into 259 characters; the folder's limit that the user
// is told must agree with the test that refuses.
TEST(PathText, LongestPathsInAFolder) {
    // Folder(n) is exactly n characters long: "C:\" and n - 3 x's, so n must be at least 3.
    const auto Folder = [](size_t Length) { return "C:\\" + std::string(Length - 3, 'x'); };
    struct {
        std::string Directory;
        size_t NameLength;
        bool Fits;
    } Cases[] = {
        {Folder(239), 19, true},
        {Folder(240), 19, false},
        {Folder(239) + "\\", 19, true}, // the closing backslash is the one joining
        {Folder(240) + "\\", 19, false},
        {Folder(245), 13, true}, // Pictavorn.Exe
        {Folder(246), 13, false},
        {Folder(254), 19, false},
        {"", 259, true},
        {"", 260, false},
        {"C:", 257, false},
        {"C:", 256, true},
        {Folder(3), size_t(-1), false}, // no wrap-around
    };
    // The rule is directory + joining backslash + name ≤ 259. Folder(239) gives 239 + 1 + 19 =
    // 259, which fits, and 240 gives 260, which does not. A closing backslash counts as the
    // joining one. "C:" also gets one: 2 + 1 + 257 = 260 does not fit. size_t(-1) must not wrap
    // the sum around to a small number.
    for (const auto& Case : Cases)
        EXPECT_EQ(JoinFits(Case.Directory, Case.NameLength), Case.Fits)
            << Case.Directory.size() << " + " << Case.NameLength;

    // LongestFolderFor must be the exact boundary for each name length: a folder of that length
    // fits and one character more does not.
    for (size_t Name : {0, 1, 12, 19, 255}) {
        const size_t Longest = LongestFolderFor(Name);
        EXPECT_TRUE(JoinFits(Folder(Longest), Name)) << Name;
        EXPECT_FALSE(JoinFits(Folder(Longest + 1), Name)) << Name;
    }
    // 239 + 1 + 19 = 259, and the result is 0 once the name leaves no room for even "C:\".
    EXPECT_EQ(LongestFolderFor(19), 239u);
    EXPECT_EQ(LongestFolderFor(258), 0u);
    EXPECT_EQ(LongestFolderFor(1000), 0u);
}

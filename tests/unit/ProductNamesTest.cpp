#include "package/ProductNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProductNames, OneName) {
    struct {
        const char* Name;
        const char* Fault; // a part of the reason; empty when the name is fine
    } Cases[] = {
        {"Pictavrn.HLP", ""},
        {"Caf\xE9 Menu.dat", ""}, // Windows-1252 e acute and a space inside
        {"COM10.txt", ""},
        {"CONSOLE.txt", ""},
        {"LPT0", ""},
        {"AUXILIARY", ""},
        {".hidden", ""},
        {"a~b.txt", ""},
        {"Readme~1st.txt", ""}, // the stem is longer than eight
        {"PICTAV~1.HTML", ""},  // the extension is longer than three
        {"CONINS.txt", ""},
        {"PICTAV~1.EXE", "short name"}, // Pictavorn.Exe on a volume with short names
        {"PICTUR~2.DLL", "short name"},
        {"pi3f2~12", "short name"},
        {"~1", "short name"},
        {"CONIN$", "device"},
        {"CONOUT$.TXT", "device"},
        {"conout$", "device"},
        {"aux", "device"},
        {"aux.dat", "device"},
        {"Con.tar.gz", "device"},
        {"NUL .txt", "device"},
        {"prn", "device"},
        {"com1", "device"},
        {"LPT9.LOG", "device"},
        {"COM\xB9.dat", "device"}, // superscript one
        {"a?b|c.txt", "character ?"},
        {"a<b", "character <"},
        {"a>b", "character >"},
        {"a:b", "character :"},
        {"a\"b", "character \""},
        {"a/b", "character /"},
        {"a\\b", "character \\"},
        {"a|b", "character |"},
        {"a*b", "character *"},
        {"tab\there", "control"},
        {"del\x7F", "control"},
        {"readme.", "dot or a space"},
        {"readme ", "dot or a space"},
        {"bad\x81.dat", "code page 1252"},
        {"", "empty"},
        {".", "folder"},
        {"..", "folder"},
    };
    for (const auto& c : Cases) {
        const std::string Fault = ProductNameFault(c.Name);
        if (*c.Fault == 0)
            EXPECT_EQ(Fault, "") << c.Name;
        else
            EXPECT_NE(Fault.find(c.Fault), std::string::npos) << c.Name << ": " << Fault;
    }
}

TEST(ProductNames, NamesTogether) {
    struct {
        std::vector<std::string> Names;
        size_t Bad; // index of the refused name; Names.size() when all are fine
        const char* Fault;
    } Cases[] = {
        {{"readme", "readme.txt", "Uninstal.exe"}, 3, ""},
        {{"readme", "README"}, 1, "readme"},
        {{"A.dll", "B.dll", "b.DLL"}, 2, "B.dll"},
        {{"\xE9t\xE9.txt", "\xC9T\xC9.TXT"}, 1, "case"}, // e acute against E acute
        {{"\x9A.dat", "\x8A.DAT"}, 1, "case"},           // s caron against S caron
        {{"x", "pictavorn.exe"}, 1, "main program"},
        {{"PICTAVOR._mq"}, 0, "archive"},
        {{"ok.txt", "aux.dat"}, 1, "device"},
        {{"ok.txt", "PICTAV~1.EXE"}, 1, "short name"},
    };
    for (const auto& c : Cases) {
        size_t Bad = 99;
        std::string Why;
        const bool Fine = CheckProductNames(c.Names, "Pictavorn.Exe", "Pictavor._MQ", Bad, Why);
        EXPECT_EQ(Fine, c.Bad == c.Names.size()) << c.Names[0];
        if (Fine) continue;
        EXPECT_EQ(Bad, c.Bad) << Why;
        EXPECT_NE(Why.find(c.Fault), std::string::npos) << Why;
    }
}

TEST(ProductNames, CodePageConversion) {
    struct {
        const char* Utf8;
        bool Fits;
        const char* Ansi;
    } Cases[] = {
        {"Caf\xC3\xA9.txt", true, "Caf\xE9.txt"},
        {"\xE2\x82\xAC.dat", true, "\x80.dat"}, // euro sign
        {"\xC5\xB8", true, "\x9F"},             // Y diaeresis
        {"plain", true, "plain"},
        {"\xCE\xA9mega", false, ""},     // Greek omega
        {"\xF0\x9F\x98\x80", false, ""}, // an emoji
        {"\xC3", false, ""},             // cut short
        {"\xC2\x81", false, ""},         // U+0081 has no place in 1252
        {"\xE0\x80\xAF", false, ""},     // an overlong slash
    };
    for (const auto& c : Cases) {
        std::string Ansi;
        EXPECT_EQ(Utf8ToAnsi(c.Utf8, Ansi), c.Fits) << c.Utf8;
        if (!c.Fits) continue;
        EXPECT_EQ(Ansi, c.Ansi);
        EXPECT_EQ(AnsiToUtf8(Ansi), c.Utf8);
    }
}

} // namespace

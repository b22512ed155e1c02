/*
 * Converts product file names between UTF-8 and Windows-1252 and judges whether each name can
 * become a file in the destination folder. Both conversions use High1252 for bytes 0x80 to 0x9F;
 * every other byte stands for the code point of equal value. ProductNameFault tests one name's
 * bytes, its last character, device names and the short-alias shape. CheckProductNames runs it
 * over the list in order, then compares upper-cased names with the two setup files and with every
 * earlier name, stopping at the first fault.
 */
#include "package/ProductNames.h"

#include <cstdint>

namespace {

// Unicode code points of Windows-1252's bytes 0x80 to 0x9F; 0 where the byte is undefined.
const uint16_t High1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(unsigned char c) {
    // A result of 0 marks an undefined byte; ProductNameFault and AnsiToUtf8 both test for it.
    return c >= 0x80 && c < 0xA0 ? High1252[c - 0x80] : c;
}

// The upper case the file system compares names in, for the letters of Windows-1252.
unsigned char Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A; // s caron
    case 0x9C: return 0x8C; // oe
    case 0x9E: return 0x8E; // z caron
    case 0xFF: return 0x9F; // y diaeresis
    default: return c;
    }
}

// The copy keeps the byte length, so every case-insensitive comparison in this file goes through
// it.
std::string UpperName(const std::string& Name) {
    std::string Result = Name;
    for (char& c : Result)
        c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    return Result;
}

// The names that Windows opens as devices, whatever the extension.
bool IsDeviceName(const std::string& Name) {
    // Only the part before the first dot counts, with trailing spaces dropped: "con .txt" becomes
    // "CON" and is a device, while "CONSOLE" is not.
    std::string Base = UpperName(Name.substr(0, Name.find('.')));
    while (!Base.empty() && Base.back() == ' ')
        Base.pop_back();
    if (Base == "CON" || Base == "PRN" || Base == "AUX" || Base == "NUL" || Base == "CONIN$" ||
        Base == "CONOUT$")
        return true;
    // COM and LPT need exactly one more character, so "COM0" and "COM10" are not devices.
    if (Base.size() != 4 || (Base.compare(0, 3, "COM") != 0 && Base.compare(0, 3, "LPT") != 0))
        return false;
    const unsigned char Digit = static_cast<unsigned char>(Base[3]);
    // Windows counts the superscript digits one to three as digits here.
    return (Digit >= '1' && Digit <= '9') || Digit == 0xB9 || Digit == 0xB2 || Digit == 0xB3;
}

// An 8.3 name whose stem ends in a tilde and digits, as Windows makes a long name's short
// alias: on a volume with short names PICTAV~1.EXE may be Pictavorn.Exe itself, so a file of
// that name would overwrite another.
bool LooksLikeShortAlias(const std::string& Name) {
    const size_t Dot = Name.find('.');
    const std::string Stem = Name.substr(0, Dot);
    // "PICTAV~1.EXE" fits 8.3 and goes on; a stem of nine characters or an extension of four
    // cannot be a short name.
    if (Stem.size() > 8 || (Dot != std::string::npos && Name.size() - Dot - 1 > 3)) return false;
    const size_t Tilde = Stem.rfind('~');
    // At least one character must follow the last tilde, and all of them digits: "A~" and "A~B1"
    // fail, "A~12" passes.
    if (Tilde == std::string::npos || Tilde + 1 == Stem.size()) return false;
    for (size_t i = Tilde + 1; i < Stem.size(); i++)
        if (Stem[i] < '0' || Stem[i] > '9') return false;
    return true;
}

} // namespace

bool Utf8ToAnsi(const std::string& Utf8, std::string& Ansi) {
    Ansi.clear();
    for (size_t i = 0; i < Utf8.size();) {
        const unsigned char Lead = static_cast<unsigned char>(Utf8[i]);
        uint32_t Point = 0;
        size_t Length = 0;
        // Leads 0x80 to 0xC1 fall to the rejecting branch; starting two-byte leads at 0xC2 already
        // excludes their overlong forms, so only three-byte forms need the check after the loop.
        if (Lead < 0x80) {
            Point = Lead, Length = 1;
        } else if (Lead >= 0xC2 && Lead < 0xE0) {
            Point = Lead & 0x1Fu, Length = 2;
        } else if (Lead >= 0xE0 && Lead < 0xF0) {
            Point = Lead & 0x0Fu, Length = 3;
        } else {
            return false; // four-byte characters lie far outside the code page
        }
        // A sequence cut short by the end of the text fails instead of reading past it.
        if (i + Length > Utf8.size()) return false;
        for (size_t k = 1; k < Length; k++) {
            const unsigned char Next = static_cast<unsigned char>(Utf8[i + k]);
            if ((Next & 0xC0) != 0x80) return false;
            // For bytes C3 A9, Point starts at 0x03 and becomes 0x03 << 6 | 0x29 = 0xE9, which is
            // then stored as the single byte 0xE9.
            Point = Point << 6 | (Next & 0x3Fu);
        }
        i += Length;
        if (Length == 3 && Point < 0x800) return false; // an overlong form
        // Code points 0x80 to 0x9F are not copied here; the table holds none of them, so they fail
        // below.
        if (Point < 0x80 || (Point >= 0xA0 && Point <= 0xFF)) {
            Ansi.push_back(static_cast<char>(Point));
            continue;
        }
        size_t Byte = 0;
        while (Byte < 32 && High1252[Byte] != Point)
            Byte++;
        // On failure Ansi keeps the bytes converted so far.
        if (Byte == 32 || Point == 0) return false;
        Ansi.push_back(static_cast<char>(0x80 + Byte));
    }
    return true;
}

std::string AnsiToUtf8(const std::string& Ansi) {
    std::string Utf8;
    for (char c : Ansi) {
        uint32_t Point = CodePoint(static_cast<unsigned char>(c));
        // An undefined byte becomes U+FFFD, written by the three-byte branch as EF BF BD; a NUL
        // byte stays 0.
        if (Point == 0 && c != 0) Point = 0xFFFD;
        if (Point < 0x80) {
            Utf8.push_back(static_cast<char>(Point));
        } else if (Point < 0x800) {
            Utf8.push_back(static_cast<char>(0xC0 | Point >> 6));
            Utf8.push_back(static_cast<char>(0x80 | (Point & 0x3F)));
        } else {
            Utf8.push_back(static_cast<char>(0xE0 | Point >> 12));
            Utf8.push_back(static_cast<char>(0x80 | (Point >> 6 & 0x3F)));
            Utf8.push_back(static_cast<char>(0x80 | (Point & 0x3F)));
        }
    }
    return Utf8;
}

std::string ProductNameFault(const std::string& Name) {
    if (Name.empty()) return "is empty";
    if (Name == "." || Name == "..") return "names a folder";
    // Bytes are tested in order and the first bad one is reported, before any test of the whole
    // name.
    for (char c : Name) {
        const unsigned char Byte = static_cast<unsigned char>(c);
        if (Byte < 0x20 || Byte == 0x7F) return "holds a control character";
        if (std::string("<>:\"/\\|?*").find(c) != std::string::npos)
            return std::string("holds the character ") + c + ", which file names cannot carry";
        if (CodePoint(Byte) == 0)
            return "holds a byte that code page " + std::to_string(ProductCodePage) +
                   " does not define";
    }
    // Windows drops a trailing dot or space when it opens a name, so the file would get a
    // different name.
    if (Name.back() == '.' || Name.back() == ' ') return "ends in a dot or a space";
    if (IsDeviceName(Name)) return "is the name of a device";
    if (LooksLikeShortAlias(Name))
        return "has the shape of a short name that Windows makes for a long one (a ~ and "
               "digits), so it could stand for another file";
    return std::string();
}

bool CheckProductNames(const std::vector<std::string>& Names, const std::string& MainExeName,
                       const std::string& ArchiveName, size_t& Index, std::string& Why) {
    const std::string Main = UpperName(MainExeName), Archive = UpperName(ArchiveName);
    // Index is the caller's own variable: after a fault it names the offending entry, and after
    // success it equals Names.size().
    for (Index = 0; Index < Names.size(); Index++) {
        Why = ProductNameFault(Names[Index]);
        if (!Why.empty()) return false;
        const std::string Name = UpperName(Names[Index]);
        if (Name == Main)
            Why = "is the main program's name, " + MainExeName;
        else if (Name == Archive)
            Why = "is the name of the setup's archive, " + ArchiveName;
        // This loop runs only while Why is empty, so a name equal to the main program is reported
        // as that rather than as a duplicate. For {"a.txt", "A.TXT"}, Index stops at 1 naming
        // "a.txt".
        for (size_t Earlier = 0; Earlier < Index && Why.empty(); Earlier++)
            if (UpperName(Names[Earlier]) == Name)
                Why = "is the name of an earlier file, " + Names[Earlier] +
                      ", without regard to case";
        if (!Why.empty()) return false;
    }
    return true;
}

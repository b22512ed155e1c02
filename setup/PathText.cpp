/*
 * Pure string helpers for Windows paths that treat '\' and ':' as separators and measure joins
 * against LongestPath.
 */
#include "setup/PathText.h"

std::string PathJoin(const std::string& Directory, const std::string& Name) {
    if (Directory.empty()) return Name;
    // A directory that already ends in a backslash, such as "C:\", gets no second one: "C:\" and
    // "A.EXE" give "C:\A.EXE".
    if (Directory.back() == '\\') return Directory + Name;
    return Directory + '\\' + Name;
}

bool JoinFits(const std::string& Directory, size_t NameLength) {
    // This guard keeps LongestPath - NameLength from wrapping round as an unsigned value.
    if (NameLength > LongestPath) return false;
    // Joining an empty name measures the directory plus its separator: "C:\Dir" becomes 7
    // characters, which leaves room for a name of up to 252.
    return PathJoin(Directory, std::string()).size() <= LongestPath - NameLength;
}

size_t LongestFolderFor(size_t NameLength) {
    // The 1 is the separator: a 12-character name leaves 246, and 246 + 1 + 12 = 259.
    return NameLength + 1 < LongestPath ? LongestPath - 1 - NameLength : 0;
}

bool HasWildcards(const std::string& Path) {
    return Path.find_first_of("*?") != std::string::npos;
}

std::string DirectoryPart(const std::string& Path) {
    const size_t Cut = Path.find_last_of("\\:");
    return Cut == std::string::npos ? std::string() : Path.substr(0, Cut + 1);
}

std::string ReplaceExtension(const std::string& Name, const std::string& Extension) {
    const size_t Dot = Name.find_last_of(".\\:");
    // When a '\' or ':' comes last, any dot belongs to a folder, so the extension is appended
    // instead.
    if (Dot == std::string::npos || Name[Dot] != '.') return Name + Extension;
    return Name.substr(0, Dot) + Extension;
}

uint8_t ByteMin(uint8_t A, uint8_t B) {
    return A < B ? A : B;
}

uint8_t ByteMax(uint8_t A, uint8_t B) {
    return B < A ? A : B;
}

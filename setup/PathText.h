// Path strings and byte steps: pure functions, shared by the setup program and native tests.
#pragma once

#include <cstdint>
#include <string>

std::string PathJoin(const std::string& Directory, const std::string& Name);

// The longest path that the ANSI file and shell-link calls take whole: MAX_PATH less the
// terminating zero. A longer one would be refused or, worse, cut to name another file.
constexpr size_t LongestPath = 259;
// True when a file name of NameLength characters joined to Directory still fits.
bool JoinFits(const std::string& Directory, size_t NameLength);
// The longest folder (written without a closing backslash) that still holds a name of
// NameLength characters; 0 when none does.
size_t LongestFolderFor(size_t NameLength);
bool HasWildcards(const std::string& Path);
// Everything up to and including the last '\' or ':'; empty when there is neither.
std::string DirectoryPart(const std::string& Path);
// Replaces the text from the last '.' that stands after the last '\' or ':'; a name without
// one gets the extension appended.
std::string ReplaceExtension(const std::string& Name, const std::string& Extension);
uint8_t ByteMin(uint8_t A, uint8_t B);
uint8_t ByteMax(uint8_t A, uint8_t B);

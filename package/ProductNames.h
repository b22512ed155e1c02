// The rule for the names of a product's further files, shared by the disk tool, which writes
// the table, and the setup program, which reads it. Names are ANSI in the product's code page
// (Windows-1252): they become files in the destination folder on the user's machine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The code page that the table's names are written in.
constexpr int ProductCodePage = 1252;

// Converts a UTF-8 name to Windows-1252; false when a character has no place there or the
// text is not UTF-8.
bool Utf8ToAnsi(const std::string& Utf8, std::string& Ansi);
// For messages on the tool's terminal.
std::string AnsiToUtf8(const std::string& Ansi);

// Why one name cannot be a product file's name; empty when it can.
std::string ProductNameFault(const std::string& Name);

// Checks every name alone, then against each other (equal without regard to case) and
// against the two files that the setup program itself writes into the destination. On a
// fault returns false with the index of the offending name and the reason.
bool CheckProductNames(const std::vector<std::string>& Names, const std::string& MainExeName,
                       const std::string& ArchiveName, size_t& Index, std::string& Why);

// The demo product's further files in table order, shared by the generator, which makes
// them, and the uninstaller, which removes them again.
#pragma once

#include <cstddef>

struct TProductFile {
    const char* Name;
    size_t Size; // 0: whatever is left of the product's size
};

constexpr size_t DemoMainSize = 727552;
constexpr size_t DemoProductSize = 3937836;

constexpr TProductFile DemoFurtherFiles[] = {
    {"Uninstal.exe", 61440},  {"PictView.exe", 286720}, {"PictConv.exe", 143360},
    {"PICTCORE.DLL", 519168}, {"PICTFILT.DLL", 398336}, {"PICTIO.DLL", 246784},
    {"PICTTWN.DLL", 87552},   {"Pictavrn.HLP", 612352}, {"PictIcon.icl", 178688},
    {"PictCurs.cul", 95744},  {"Busy.ani", 10246},      {"Wait.ani", 8190},
    {"Brush.ani", 12038},     {"Default.dtp", 64512},   {"Clipart.lib", 0},
};

// What the uninstaller knows of the files that were installed: the generator writes a record
// over the last bytes of the uninstaller's slot (padding, which Windows ignores). The
// uninstaller is a product file itself and cannot hold its own CRC, so it has no entry: it
// goes only as the program that the uninstall entry names.
//   entries: name (20 bytes, zero-filled), size and CRC-32 (each 4 bytes, little-endian);
//   then the entry count (4 bytes) and FileCheckMagic (8 bytes) at the very end.
constexpr size_t FileCheckNameSize = 20;
constexpr size_t FileCheckEntrySize = FileCheckNameSize + 8;
constexpr size_t FileCheckTailSize = 12;
constexpr char FileCheckMagic[9] = "PVFILES1";

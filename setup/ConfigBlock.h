// What a disk tool must know of the setup program's configuration. The program carries it as
// one block of bytes behind a signature, and its own configuration is read from that block,
// so a tool that scans SETUP.EXE for the signature finds exactly the values the program uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t ConfigSignatureSize = 16;
// The signature in front of the block; a macro, so that it can initialise the block's array.
#define PV_CONFIG_SIGNATURE "Pictavorn-Setup"
constexpr int32_t ConfigBlockVersion = 2;

// Flags: what the disk tool that laid out the set says of it. A flag lives here, in the
// program's image, because the bytes behind the image (the integrity record, the table) can wear.
constexpr int32_t ConfigFlagHasRecord = 1; // the set was made with an integrity record

// The bytes as they lie in the program: little-endian numbers, NUL-terminated texts.
struct TConfigBlock {
    char Signature[ConfigSignatureSize];
    int32_t Version;
    int32_t DiskCount;
    int32_t ExpectedArchiveSize;
    int32_t CodePage; // the code page of the file table's names
    int32_t Flags;    // ConfigFlag...; 0 in the program as built
    char ProductName[64];
    char MainExeName[32];
    char FirstVolumeName[32];
    char ArchiveName[32];
};
static_assert(sizeof(TConfigBlock) == 196, "the block's layout is fixed");

// The product's block, in SETUP.EXE (setup/ConfigBlock.cpp).
extern const TConfigBlock ConfigBlock;
// The same block as the laid-out program carries it: DiskCount, ExpectedArchiveSize and Flags
// are read through this, so that what the disk tool wrote is what the program uses.
const TConfigBlock& LaidOutConfigBlock();

struct TProductConfig {
    int32_t DiskCount = 0;
    int32_t ExpectedArchiveSize = 0;
    int32_t CodePage = 0;
    int32_t Flags = 0;
    std::string ProductName, MainExeName, FirstVolumeName, ArchiveName;
};

// Finds the one block in a program's bytes; false with the reason when there is none, when
// it is damaged or of another version, or when there are two that differ.
bool FindConfigBlock(const uint8_t* Data, size_t Size, TProductConfig& Config, std::string& Why);

// The block's bytes for a configuration: for tools and tests that make a program to scan.
// Texts longer than their fields are cut.
std::vector<uint8_t> ConfigBlockBytes(const TProductConfig& Config);

// Writes Config over every block in a program's bytes (the disk tool's copy of SETUP.EXE);
// false with the reason where FindConfigBlock would refuse the program.
bool RewriteConfigBlock(uint8_t* Data, size_t Size, const TProductConfig& Config, std::string& Why);

/*
 * Reads, builds and rewrites the configuration block inside a program's bytes. BlockPlaces scans
 * for every copy of the signature, parses each one and requires all of them to agree.
 * FindConfigBlock hands back the parsed values. RewriteConfigBlock overwrites each found place
 * with the bytes ConfigBlockBytes makes for a new configuration. Numbers are read as little-endian
 * 32-bit values at TConfigBlock's offsets, and each text must end with a NUL inside its field.
 */
#include "setup/ConfigBlock.h"

#include <algorithm>
#include <cstring>

namespace {

// The literal's 15 characters and its NUL fill the 16 bytes that are searched for and written, so
// the terminating zero is part of the match.
const char Signature[ConfigSignatureSize + 1] = PV_CONFIG_SIGNATURE;

// Built byte by byte, so neither host order nor alignment matters; each byte is widened to
// unsigned before shifting so p[3] << 24 cannot overflow. Bytes 02 00 00 00 give 2.
int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

// strnlen never looks past the field; a length equal to the field's size means no NUL inside it.
// For example, "Pictavor.001" in a 32-byte field gives 12.
bool GetText(const uint8_t* Block, size_t Offset, size_t Size, std::string& Text) {
    const char* p = reinterpret_cast<const char*>(Block + Offset);
    const size_t Length = strnlen(p, Size);
    if (Length == Size) return false;
    Text.assign(p, Length);
    return true;
}

bool Parse(const uint8_t* b, TProductConfig& c, std::string& Why) {
    // The version is checked before any field is read, so a block of another layout leaves c
    // untouched.
    if (GetInt32(b + offsetof(TConfigBlock, Version)) != ConfigBlockVersion) {
        Why = "its configuration block is of version " +
              std::to_string(GetInt32(b + offsetof(TConfigBlock, Version))) + ", not " +
              std::to_string(ConfigBlockVersion);
        return false;
    }
    c.DiskCount = GetInt32(b + offsetof(TConfigBlock, DiskCount));
    c.ExpectedArchiveSize = GetInt32(b + offsetof(TConfigBlock, ExpectedArchiveSize));
    c.CodePage = GetInt32(b + offsetof(TConfigBlock, CodePage));
    c.Flags = GetInt32(b + offsetof(TConfigBlock, Flags));
#define PV_TEXT(Field)                                                                             \
    GetText(b, offsetof(TConfigBlock, Field), sizeof(TConfigBlock::Field), c.Field)
    if (!PV_TEXT(ProductName) || !PV_TEXT(MainExeName) || !PV_TEXT(FirstVolumeName) ||
        !PV_TEXT(ArchiveName)) {
        Why = "its configuration block is damaged (a text without its end)";
        return false;
    }
#undef PV_TEXT
    return true;
}

bool SameConfig(const TProductConfig& a, const TProductConfig& b) {
    return a.DiskCount == b.DiskCount && a.ExpectedArchiveSize == b.ExpectedArchiveSize &&
           a.CodePage == b.CodePage && a.Flags == b.Flags && a.ProductName == b.ProductName &&
           a.MainExeName == b.MainExeName && a.FirstVolumeName == b.FirstVolumeName &&
           a.ArchiveName == b.ArchiveName;
}

// Every place where a block of this program lies; empty with the reason where there is none
// or where the blocks are unusable.
std::vector<size_t> BlockPlaces(const uint8_t* Data, size_t Size, TProductConfig& Config,
                                std::string& Why) {
    std::vector<size_t> Places;
    const uint8_t* End = Data + Size;
    for (const uint8_t* p = Data;
         Size >= sizeof(TConfigBlock) && p <= End - sizeof(TConfigBlock);) {
        p = std::search(p, End, Signature, Signature + ConfigSignatureSize);
        // A signature too near the end to hold a whole block ends the scan without being counted.
        if (p == End || p > End - sizeof(TConfigBlock)) break;
        TProductConfig Candidate;
        // One damaged or foreign copy refuses the whole program, even if other copies are sound.
        if (!Parse(p, Candidate, Why)) return {};
        // The first copy sets Config, and every later copy must match it field by field.
        if (!Places.empty() && !SameConfig(Candidate, Config)) {
            Why = "it carries two configuration blocks that differ";
            return {};
        }
        Config = Candidate;
        Places.push_back(static_cast<size_t>(p - Data));
        // The search resumes after the whole block, so bytes inside a found block are never taken
        // as another signature.
        p += sizeof(TConfigBlock);
    }
    // Only a scan that found nothing and met no failure gets this reason; a reason already held is
    // kept.
    if (Places.empty() && Why.empty())
        Why = "it carries no configuration block (is it a setup program of ours?)";
    return Places;
}

} // namespace

bool FindConfigBlock(const uint8_t* Data, size_t Size, TProductConfig& Config, std::string& Why) {
    Why.clear();
    return !BlockPlaces(Data, Size, Config, Why).empty();
}

bool RewriteConfigBlock(uint8_t* Data, size_t Size, const TProductConfig& Config,
                        std::string& Why) {
    Why.clear();
    TProductConfig Old;
    // Old only serves the consistency check: the existing values are not carried into the new
    // block.
    const std::vector<size_t> Places = BlockPlaces(Data, Size, Old, Why);
    const std::vector<uint8_t> Block = ConfigBlockBytes(Config);
    for (size_t Place : Places)
        std::memcpy(Data + Place, Block.data(), Block.size());
    return !Places.empty();
}

std::vector<uint8_t> ConfigBlockBytes(const TProductConfig& c) {
    TConfigBlock b;
    // Zeroing first leaves every unused text byte NUL, which is also each text's terminator.
    std::memset(&b, 0, sizeof b);
    std::memcpy(b.Signature, Signature, ConfigSignatureSize);
    b.Version = ConfigBlockVersion;
    b.DiskCount = c.DiskCount;
    b.ExpectedArchiveSize = c.ExpectedArchiveSize;
    b.CodePage = c.CodePage;
    b.Flags = c.Flags;
    auto Put = [](char* Field, size_t Size, const std::string& Text) {
        // At most Size - 1 bytes are copied, so the last byte of a field stays NUL; a 40-character
        // MainExeName keeps 31 characters.
        std::memcpy(Field, Text.data(), std::min(Text.size(), Size - 1));
    };
    Put(b.ProductName, sizeof b.ProductName, c.ProductName);
    Put(b.MainExeName, sizeof b.MainExeName, c.MainExeName);
    Put(b.FirstVolumeName, sizeof b.FirstVolumeName, c.FirstVolumeName);
    Put(b.ArchiveName, sizeof b.ArchiveName, c.ArchiveName);
    const uint8_t* Bytes = reinterpret_cast<const uint8_t*>(&b);
    return std::vector<uint8_t>(Bytes, Bytes + sizeof b);
}

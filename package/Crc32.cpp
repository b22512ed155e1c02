#include "package/Crc32.h"

#include <array>

namespace {

// Four tables: Table[k][n] is the CRC of byte n followed by k zero bytes, so that four bytes
// are folded in at once (the setup checks every byte it copies, and one table alone costs
// more than 5 % of the installation's time).
using TCrcTables = std::array<std::array<uint32_t, 256>, 4>;

// Built on first use rather than by the compiler: 4 KB of tables would otherwise travel in
// SETUP.EXE, which shares disk 1 with the first volume.
TCrcTables CrcTable;
bool CrcTableBuilt = false;

void BuildCrcTables() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        CrcTable[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (size_t k = 1; k < 4; ++k)
            CrcTable[k][n] = CrcTable[0][CrcTable[k - 1][n] & 0xFF] ^ (CrcTable[k - 1][n] >> 8);
    CrcTableBuilt = true;
}

} // namespace

uint32_t Crc32Update(uint32_t Crc, const void* Data, size_t Size) {
    if (!CrcTableBuilt) BuildCrcTables();
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    uint32_t c = ~Crc;
    for (; Size >= 4; Size -= 4, p += 4) {
        c ^= static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
             static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        c = CrcTable[3][c & 0xFF] ^ CrcTable[2][(c >> 8) & 0xFF] ^ CrcTable[1][(c >> 16) & 0xFF] ^
            CrcTable[0][c >> 24];
    }
    for (; Size > 0; --Size, ++p)
        c = CrcTable[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

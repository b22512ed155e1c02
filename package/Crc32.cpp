#include "package/Crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> Table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        Table[n] = c;
    }
    return Table;
}

// Built by the compiler: no start-up work and no writable data in the setup program.
constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

} // namespace

uint32_t Crc32Update(uint32_t Crc, const void* Data, size_t Size) {
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    uint32_t c = ~Crc;
    for (size_t i = 0; i < Size; ++i)
        c = CrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// CRC-32 with the IEEE polynomial (reflected 0xEDB88320), as zip and PNG use it: one routine
// for the setup program, the disk tool, the demo product's uninstaller and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a running CRC over Size more bytes; start with Crc32Update(0, ...).
uint32_t Crc32Update(uint32_t Crc, const void* Data, size_t Size);

inline uint32_t Crc32(const void* Data, size_t Size) {
    return Crc32Update(0, Data, Size);
}

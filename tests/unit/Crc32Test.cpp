#include "package/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct TKnownCrc {
    std::string Data;
    uint32_t Crc;
};

// Published check values of CRC-32/ISO-HDLC (the zip and PNG CRC).
TEST(Crc32, KnownValues) {
    const TKnownCrc Cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
    };
    for (const TKnownCrc& Case : Cases)
        EXPECT_EQ(Crc32(Case.Data.data(), Case.Data.size()), Case.Crc) << '"' << Case.Data << '"';
}

// Copying checks a volume block by block: the running CRC must not depend on the cut.
TEST(Crc32, RunningEqualsWhole) {
    std::vector<uint8_t> Data(5000);
    for (size_t i = 0; i < Data.size(); ++i)
        Data[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    const uint32_t Whole = Crc32(Data.data(), Data.size());
    for (size_t Cut : {size_t(0), size_t(1), size_t(2048), size_t(4999), size_t(5000)}) {
        uint32_t Running = Crc32Update(0, Data.data(), Cut);
        Running = Crc32Update(Running, Data.data() + Cut, Data.size() - Cut);
        EXPECT_EQ(Running, Whole) << "cut at " << Cut;
    }
    Data[2500] ^= 0x01; // one flipped bit changes the value
    EXPECT_NE(Crc32(Data.data(), Data.size()), Whole);
}

} // namespace

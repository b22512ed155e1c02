// The configuration block that SETUP.EXE carries, as a disk tool finds it.
#include "setup/ConfigBlock.h"
#include "tests/unit/SampleConfig.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Builds a fake program image of 1000 bytes of 0x90, then each block followed by 333 bytes of
// 0xCC, so the first block always starts at offset 1000 and an empty list yields only the filler.
std::vector<uint8_t> Program(const std::vector<TProductConfig>& Blocks) {
    std::vector<uint8_t> Bytes(1000, 0x90);
    for (const TProductConfig& c : Blocks) {
        const std::vector<uint8_t> Block = ConfigBlockBytes(c);
        Bytes.insert(Bytes.end(), Block.begin(), Block.end());
        Bytes.insert(Bytes.end(), 333, 0xCC);
    }
    return Bytes;
}

TEST(ConfigBlock, FoundByItsSignature) {
    const TProductConfig Want = SampleConfig(3, 123456);
    TProductConfig Other = Want;
    Other.DiskCount = 2;

    TProductConfig Got;
    std::string Why;
    // Two identical copies must be accepted as one configuration, unlike the two that differ
    // below.
    std::vector<uint8_t> Bytes = Program({Want, Want});
    ASSERT_TRUE(FindConfigBlock(Bytes.data(), Bytes.size(), Got, Why)) << Why;
    EXPECT_EQ(Got.DiskCount, 3);
    EXPECT_EQ(Got.ExpectedArchiveSize, 123456);
    EXPECT_EQ(Got.FirstVolumeName, "Pictavor.001");
    EXPECT_EQ(Got.ArchiveName, "Pictavor._MQ");
    EXPECT_EQ(Got.MainExeName, "Pictavorn.Exe");
    EXPECT_EQ(Got.ProductName, "Pictavorn");

    struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        const char* Why;
    } Refused[] = {
        {"none", Program({}), "no configuration block"},
        {"two that differ", Program({Want, Other}), "two"},
        {"damaged", Program({Want}), "damaged"},
        {"another version", Program({Want}), "version"},
        {"cut off at the end", Program({Want}), "no configuration block"},
    };
    // Each refused image holds at most one block at offset 1000, so each edit below lands in that
    // block's field.
    for (size_t i = 0; i < sizeof(TConfigBlock::ArchiveName); i++)
        Refused[2].Bytes[1000 + offsetof(TConfigBlock, ArchiveName) + i] = 'X';
    // Writing 9 into Version must make FindConfigBlock name a version in its reason.
    Refused[3].Bytes[1000 + offsetof(TConfigBlock, Version)] = 9;
    // Dropping the last byte leaves no complete block, so the search reports none rather than
    // damage.
    Refused[4].Bytes.resize(1000 + sizeof(TConfigBlock) - 1);
    for (const auto& r : Refused) {
        EXPECT_FALSE(FindConfigBlock(r.Bytes.data(), r.Bytes.size(), Got, Why)) << r.Name;
        // Only a substring of the reason is checked, so its exact wording can change.
        EXPECT_NE(Why.find(r.Why), std::string::npos) << r.Name << ": " << Why;
    }
}

TEST(ConfigBlock, RewrittenInPlace) {
    const TProductConfig Built = SampleConfig(2, 2650000);
    TProductConfig Set = SampleConfig(3, 3000001);
    Set.Flags = ConfigFlagHasRecord;

    std::string Why;
    std::vector<uint8_t> Bytes = Program({Built, Built});
    const size_t Size = Bytes.size();
    ASSERT_TRUE(RewriteConfigBlock(Bytes.data(), Bytes.size(), Set, Why)) << Why;
    EXPECT_EQ(Bytes.size(), Size);
    // Both copies are rewritten in place and the filler between them is untouched.
    EXPECT_EQ(Bytes, Program({Set, Set}));
    TProductConfig Got;
    ASSERT_TRUE(FindConfigBlock(Bytes.data(), Bytes.size(), Got, Why)) << Why;
    EXPECT_EQ(Got.Flags, ConfigFlagHasRecord);

    std::vector<uint8_t> None = Program({});
    // With no block the call fails and leaves every byte as it was.
    EXPECT_FALSE(RewriteConfigBlock(None.data(), None.size(), Set, Why));
    EXPECT_EQ(None, Program({}));
}

} // namespace

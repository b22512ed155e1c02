#include "package/IntegrityRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/Crc32.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Pattern(size_t Size, uint32_t Seed) {
    TBytes b(Size);
    for (uint8_t& c : b) {
        Seed = Seed * 1664525u + 1013904223u;
        c = static_cast<uint8_t>(Seed >> 24);
    }
    return b;
}

// A stream of a 700-byte main program and three files, cut into two volumes, with the bytes
// of a program in front: the end of a setup program with record and table.
struct TSet {
    TFileTable Table;
    TBytes Stream = Pattern(1000, 1);
    std::vector<TBytes> Volumes = {Pattern(300, 2), Pattern(120, 3)};
    TBytes TableBytes, RecordBytes, Tail;

    explicit TSet(TBytes Program = Pattern(2000, 4)) {
        Table.UnpackedSize = 1000;
        Table.Entries = {{"Uninstal.exe", 700, 200}, {"Empty.dat", 900, 0}, {"Help.HLP", 900, 100}};
        TableBytes = BuildFileTable(Table);
        RecordBytes = BuildIntegrityRecord(MakeIntegrityRecord(Volumes, Stream, Table), TableBytes);
        Tail = Program;
        Tail.insert(Tail.end(), RecordBytes.begin(), RecordBytes.end());
        Tail.insert(Tail.end(), TableBytes.begin(), TableBytes.end());
    }
    TRecordFound Find(TIntegrityRecord& Record, std::string& Why) const {
        return FindIntegrityRecord(Tail.data(), Tail.size(), Record, Why);
    }
};

TEST(IntegrityRecord, RoundTrip) {
    const TSet Set;
    EXPECT_EQ(Set.RecordBytes.size(), IntegrityRecordSize(2, 3));
    TIntegrityRecord Record;
    std::string Why;
    ASSERT_EQ(Set.Find(Record, Why), TRecordFound::Valid) << Why;
    ASSERT_EQ(Record.Volumes.size(), 2u);
    EXPECT_EQ(Record.Volumes[0].Length, 300u);
    EXPECT_EQ(Record.Volumes[0].Crc, Crc32(Set.Volumes[0].data(), 300));
    EXPECT_EQ(Record.Volumes[1].Length, 120u);
    EXPECT_EQ(Record.Volumes[1].Crc, Crc32(Set.Volumes[1].data(), 120));
    EXPECT_EQ(Record.MainCrc, Crc32(Set.Stream.data(), 700));
    const std::vector<uint32_t> Entries = {Crc32(Set.Stream.data() + 700, 200), Crc32("", 0),
                                           Crc32(Set.Stream.data() + 900, 100)};
    EXPECT_EQ(Record.EntryCrcs, Entries);
    // The table in front of which it sits still reads as it always did.
    TFileTable Table;
    ASSERT_TRUE(ParseFileTable(Set.Tail.data(), Set.Tail.size(), Set.Tail.size(), Table, Why));
    EXPECT_EQ(Table.Entries.size(), 3u);
    EXPECT_EQ(Table.Entries[2].Name, "Help.HLP");
}

// Sets made before, and tables written by other tools, have no record.
TEST(IntegrityRecord, AbsentWithoutOne) {
    TSet Set;
    const struct {
        const char* Name;
        TBytes Program;
    } Rows[] = {
        {"program bytes", Pattern(3000, 9)},
        {"zero padding", TBytes(3000, 0)},
        {"short file", TBytes(3, 0x50)},
        {"nothing in front", {}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TBytes Tail = Row.Program;
        Tail.insert(Tail.end(), Set.TableBytes.begin(), Set.TableBytes.end());
        TIntegrityRecord Record;
        std::string Why;
        EXPECT_EQ(FindIntegrityRecord(Tail.data(), Tail.size(), Record, Why), TRecordFound::Absent)
            << Why;
    }
}

// A worn disk 1: any byte of the record, or of the table behind it, changed is a damaged
// record, never a missing one and never one that holds.
TEST(IntegrityRecord, EveryDamagedByteIsDamage) {
    const TSet Set;
    const size_t First = Set.Tail.size() - Set.RecordBytes.size() - Set.TableBytes.size();
    for (uint8_t Flip : {0x01, 0x80, 0xFF}) {
        for (size_t At = First; At < Set.Tail.size(); At++) {
            TBytes Tail = Set.Tail;
            Tail[At] ^= Flip;
            TIntegrityRecord Record;
            std::string Why;
            EXPECT_EQ(FindIntegrityRecord(Tail.data(), Tail.size(), Record, Why),
                      TRecordFound::Damaged)
                << "byte " << At - First << " of record and table, flipped with " << int(Flip);
            EXPECT_FALSE(Why.empty());
        }
    }
    // Twenty bytes inverted, a worn stretch across the record's middle and its signature.
    TBytes Tail = Set.Tail;
    const size_t RecordEnd = First + Set.RecordBytes.size();
    for (size_t At = RecordEnd - 26; At < RecordEnd - 6; At++)
        Tail[At] ^= 0xFF;
    TIntegrityRecord Record;
    std::string Why;
    EXPECT_EQ(FindIntegrityRecord(Tail.data(), Tail.size(), Record, Why), TRecordFound::Damaged);
}

// A record whose check holds but whose counts do not fit its table is refused too.
TEST(IntegrityRecord, CountsThatDoNotFit) {
    const TSet Set;
    TIntegrityRecord Good = MakeIntegrityRecord(Set.Volumes, Set.Stream, Set.Table);
    const struct {
        const char* Name;
        size_t Volumes;
        size_t Entries;
    } Rows[] = {{"no volumes", 0, 3},
                {"five volumes", 5, 3},
                {"an entry short", 2, 2},
                {"an entry over", 2, 4}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TIntegrityRecord Bad = Good;
        Bad.Volumes.resize(Row.Volumes);
        Bad.EntryCrcs.resize(Row.Entries);
        TBytes Tail = Pattern(2000, 4);
        const TBytes RecordBytes = BuildIntegrityRecord(Bad, Set.TableBytes);
        Tail.insert(Tail.end(), RecordBytes.begin(), RecordBytes.end());
        Tail.insert(Tail.end(), Set.TableBytes.begin(), Set.TableBytes.end());
        TIntegrityRecord Record;
        std::string Why;
        EXPECT_EQ(FindIntegrityRecord(Tail.data(), Tail.size(), Record, Why),
                  TRecordFound::Damaged);
    }
}

} // namespace

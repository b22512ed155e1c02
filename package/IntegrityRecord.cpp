/*
 * Reads and writes the integrity record that sits just in front of the file table.
 * MakeIntegrityRecord computes the CRCs of the volumes, the main program's bytes and each entry.
 * BuildIntegrityRecord serialises that record, ending with a check continued over the table's
 * bytes. FindIntegrityRecord locates the table in the file's tail from its entry-count byte and
 * lets FindInFrontOf validate the record before it. A record whose signature, length, check or
 * counts are partly off comes back Damaged with a reason in Why, rather than Absent.
 */
#include "package/IntegrityRecord.h"

#include <algorithm>

#include "package/Crc32.h"

namespace {

constexpr uint8_t RecordVersion = 1;
constexpr size_t SignatureSize = 8;
constexpr uint8_t Signature[SignatureSize] = {'P', 'v', 'C', 'h', 'e', 'c', 'k', 0x1A};
constexpr size_t HeadSize = 3;     // version, volume count, entry count
constexpr size_t TrailerSize = 16; // check, length, signature

uint32_t GetUint32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutUint32(std::vector<uint8_t>& Out, uint32_t v) {
    for (int i = 0; i < 4; i++)
        Out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Fills Why and returns Damaged, so each failing check ends in a single return.
TRecordFound Damaged(std::string& Why, const char* What) {
    Why = std::string("Its integrity record is damaged (") + What + ").";
    return TRecordFound::Damaged;
}

size_t TableSizeFor(size_t Entries) {
    return TableTrailerSize + TableEntrySize * Entries;
}

// The record's own check: its bytes before the check, continued over the table, so that a
// record cannot pass in front of a table it was not made for.
bool CheckHolds(const uint8_t* RecordEnd, uint32_t Length, const uint8_t* Table, size_t TableSize) {
    const uint8_t* Start = RecordEnd - Length;
    // Length - TrailerSize leaves out the check, length and signature fields; the CRC then
    // continues over the table, as BuildIntegrityRecord computes it.
    const uint32_t Crc = Crc32Update(Crc32(Start, Length - TrailerSize), Table, TableSize);
    return Crc == GetUint32(RecordEnd - TrailerSize);
}

// Before ends where the table begins.
TRecordFound FindInFrontOf(const uint8_t* Before, size_t BeforeSize, const uint8_t* Table,
                           size_t TableSize, TIntegrityRecord& Record, std::string& Why) {
    if (BeforeSize < TrailerSize) return TRecordFound::Absent;
    const uint8_t* End = Before + BeforeSize;
    // This field is read before the signature is checked, because the verdict on a worn signature
    // also depends on whether the length and check hold.
    const uint32_t Length = GetUint32(End - SignatureSize - 4);
    // Keeps the record between the smallest size (one volume, no entries: 3+8+4+16 = 31 bytes) and
    // the largest, and within Before, so CheckHolds reads no byte outside the buffer.
    const bool LengthFits = Length >= IntegrityRecordSize(1, 0) &&
                            Length <= IntegrityRecordMaxSize() && Length <= BeforeSize;
    const uint8_t* Found = End - SignatureSize;
    size_t Matching = 0;
    // Counts matching bytes instead of stopping at the first miss; with 8 signature bytes, 4 or
    // more matching counts as a worn signature.
    for (size_t i = 0; i < SignatureSize; i++)
        Matching += Found[i] == Signature[i];
    if (Matching < SignatureSize) {
        // Most of our signature, or an intact record behind a worn one, is a damaged record;
        // the end of a program built without one matches in no more than a byte or two.
        if (Matching >= SignatureSize / 2 ||
            (LengthFits && CheckHolds(End, Length, Table, TableSize)))
            return Damaged(Why, "signature");
        return TRecordFound::Absent;
    }
    if (!LengthFits) return Damaged(Why, "length");
    if (!CheckHolds(End, Length, Table, TableSize)) return Damaged(Why, "check value");
    const uint8_t* p = End - Length;
    if (p[0] != RecordVersion) return Damaged(Why, "unknown version");
    const size_t Volumes = p[1], Entries = p[2];
    if (Volumes < 1 || Volumes > IntegrityMaxVolumes) return Damaged(Why, "volume count");
    // The record's entry count must equal the table's count byte, which is the first byte of the
    // table trailer.
    if (TableSize < TableTrailerSize || Entries != Table[TableSize - TableTrailerSize])
        return Damaged(Why, "entry count");
    // Only now is the exact size known; with V = 2 and N = 3 it is 3 + 16 + 4 + 12 + 16 = 51
    // bytes.
    if (Length != IntegrityRecordSize(Volumes, Entries)) return Damaged(Why, "length");
    p += HeadSize;
    for (size_t v = 0; v < Volumes; v++, p += 8)
        Record.Volumes.push_back({GetUint32(p), GetUint32(p + 4)});
    Record.MainCrc = GetUint32(p);
    p += 4;
    for (size_t e = 0; e < Entries; e++, p += 4)
        Record.EntryCrcs.push_back(GetUint32(p));
    return TRecordFound::Valid;
}

} // namespace

size_t IntegrityRecordSize(size_t Volumes, size_t Entries) {
    return HeadSize + 8 * Volumes + 4 + 4 * Entries + TrailerSize;
}

size_t IntegrityRecordMaxSize() {
    return IntegrityRecordSize(IntegrityMaxVolumes, TableMaxEntries);
}

size_t IntegrityTailSize(uint64_t FileSize) {
    const uint64_t Largest = TableSizeFor(TableMaxEntries) + IntegrityRecordMaxSize();
    return static_cast<size_t>(std::min<uint64_t>(FileSize, Largest));
}

TRecordFound FindIntegrityRecord(const uint8_t* Tail, size_t TailSize, TIntegrityRecord& Record,
                                 std::string& Why) {
    Record = TIntegrityRecord();
    Why.clear();
    if (TailSize < TableTrailerSize) return TRecordFound::Absent;
    // The table's own count byte decides where the table starts; with Count 2, for example, the
    // record is sought in front of the last TableSizeFor(2) bytes.
    const size_t Count = Tail[TailSize - TableTrailerSize];
    const size_t TableSize = TableSizeFor(Count);
    if (TableSize <= TailSize) {
        const TRecordFound Found = FindInFrontOf(
            Tail, TailSize - TableSize, Tail + TailSize - TableSize, TableSize, Record, Why);
        // A Valid or Damaged verdict at the expected place ends the search; only Absent goes on to
        // the scan for a misplaced signature.
        if (Found != TRecordFound::Absent) return Found;
    }
    // A worn count byte puts the table's start elsewhere: a record in front of a table of
    // another length tells that the table is damaged.
    for (size_t Other = 0; Other <= TableMaxEntries; Other++) {
        const size_t Size = TableSizeFor(Other);
        // Skips the count already tried and any size whose signature would start before the tail.
        if (Other == Count || Size + SignatureSize > TailSize) continue;
        if (std::equal(Signature, Signature + SignatureSize,
                       Tail + TailSize - Size - SignatureSize))
            return Damaged(Why, "it does not fit the file table's entry count");
    }
    return TRecordFound::Absent;
}

std::vector<uint8_t> BuildIntegrityRecord(const TIntegrityRecord& Record,
                                          const std::vector<uint8_t>& TableBytes) {
    std::vector<uint8_t> Out;
    Out.push_back(RecordVersion);
    Out.push_back(static_cast<uint8_t>(Record.Volumes.size()));
    Out.push_back(static_cast<uint8_t>(Record.EntryCrcs.size()));
    for (const TVolumeCheck& Volume : Record.Volumes) {
        PutUint32(Out, Volume.Length);
        PutUint32(Out, Volume.Crc);
    }
    PutUint32(Out, Record.MainCrc);
    for (uint32_t Crc : Record.EntryCrcs)
        PutUint32(Out, Crc);
    PutUint32(Out,
              Crc32Update(Crc32(Out.data(), Out.size()), TableBytes.data(), TableBytes.size()));
    // The stored length covers everything written so far, including the check, plus this field and
    // the 8 signature bytes.
    PutUint32(Out, static_cast<uint32_t>(Out.size() + 4 + SignatureSize));
    Out.insert(Out.end(), Signature, Signature + SignatureSize);
    return Out;
}

int64_t MainProgramSize(const TFileTable& Table) {
    // With no entries, the whole stream belongs to the main program; otherwise its part ends at
    // the first entry's offset.
    return Table.Entries.empty() ? Table.UnpackedSize : Table.Entries.front().Offset;
}

TIntegrityRecord MakeIntegrityRecord(const std::vector<std::vector<uint8_t>>& Volumes,
                                     const std::vector<uint8_t>& Stream, const TFileTable& Table) {
    TIntegrityRecord Record;
    for (const std::vector<uint8_t>& Volume : Volumes)
        Record.Volumes.push_back(
            {static_cast<uint32_t>(Volume.size()), Crc32(Volume.data(), Volume.size())});
    Record.MainCrc = Crc32(Stream.data(), static_cast<size_t>(MainProgramSize(Table)));
    for (const TTableEntry& Entry : Table.Entries)
        Record.EntryCrcs.push_back(
            Crc32(Stream.data() + Entry.Offset, static_cast<size_t>(Entry.Size)));
    return Record;
}

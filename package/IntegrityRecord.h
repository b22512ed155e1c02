// The integrity record: CRC-32 values of the volumes and of every file of the unpacked stream,
// written by the disk tool in front of the file table so that the table stays the last bytes
// of the setup program. Sets made without it install unchecked, as they always did.
//
// Layout (little-endian), ending right where the table begins:
//   version (1 byte, 1), volume count V (1..4), entry count N (the table's)
//   V x (volume length, volume CRC), 4 bytes each
//   CRC of the main program's part of the stream (its first bytes up to the first entry)
//   N x CRC of the entry's bytes
//   check: CRC of everything above, continued over the table's bytes
//   record length (all of it, these 16 trailing bytes included)
//   signature, 8 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/FileTableFormat.h"

constexpr size_t IntegrityMaxVolumes = 4;

struct TVolumeCheck {
    uint32_t Length = 0;
    uint32_t Crc = 0;
};

struct TIntegrityRecord {
    std::vector<TVolumeCheck> Volumes;
    uint32_t MainCrc = 0;
    std::vector<uint32_t> EntryCrcs; // one per table entry, in table order
};

enum class TRecordFound {
    Absent,  // a set made without a record
    Valid,   // Record holds it
    Damaged, // Why says what does not fit
};

// The size of a record for that many volumes and table entries; the most bytes one takes.
size_t IntegrityRecordSize(size_t Volumes, size_t Entries);
size_t IntegrityRecordMaxSize();
// How many bytes from the end of a file of FileSize bytes the table and a record take at most.
size_t IntegrityTailSize(uint64_t FileSize);

// Tail: the last bytes of the setup program (IntegrityTailSize of them), the table at its end.
// A record whose signature, length, check value or counts are off, or that sits in front of a
// table of another length, is Damaged, never Absent.
TRecordFound FindIntegrityRecord(const uint8_t* Tail, size_t TailSize, TIntegrityRecord& Record,
                                 std::string& Why);

// The record's bytes for a table; put them in front of TableBytes.
std::vector<uint8_t> BuildIntegrityRecord(const TIntegrityRecord& Record,
                                          const std::vector<uint8_t>& TableBytes);

// The record of a set: the volumes as cut, the unpacked stream and its table.
TIntegrityRecord MakeIntegrityRecord(const std::vector<std::vector<uint8_t>>& Volumes,
                                     const std::vector<uint8_t>& Stream, const TFileTable& Table);

// How many bytes of the stream are the main program's.
int64_t MainProgramSize(const TFileTable& Table);

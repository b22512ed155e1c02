// Integrity record finder on arbitrary file tails: it never reads outside them, and a record it
// accepts builds back to the very bytes in front of the table. Inputs with an even first byte
// describe a set instead: its record must be found as built, and with any one byte of record
// or table changed, found damaged.
#include "package/IntegrityRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void RawTail(const uint8_t* Data, size_t Size) {
    TIntegrityRecord Record;
    std::string Why;
    const TRecordFound Found = FindIntegrityRecord(Data, Size, Record, Why);
    if (Found == TRecordFound::Damaged && Why.empty()) std::abort();
    if (Found != TRecordFound::Valid) return;
    const size_t Count = Data[Size - 5];
    const size_t TableSize = 5 + 28 * Count;
    if (Record.Volumes.empty() || Record.Volumes.size() > 4 || Record.EntryCrcs.size() != Count ||
        TableSize > Size)
        std::abort();
    const std::vector<uint8_t> Table(Data + Size - TableSize, Data + Size);
    const std::vector<uint8_t> Again = BuildIntegrityRecord(Record, Table);
    if (Again.size() + TableSize > Size) std::abort();
    if (!std::equal(Again.begin(), Again.end(), Data + Size - TableSize - Again.size()))
        std::abort();
}

uint32_t Take(const uint8_t*& p, const uint8_t* End) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < End; i++)
        v = v << 8 | *p++;
    return v;
}

void DescribedSet(const uint8_t* Data, size_t Size) {
    if (Size < 8) return;
    const uint8_t* p = Data + 8;
    const uint8_t* End = Data + Size;
    TFileTable Table;
    TIntegrityRecord Record;
    Record.Volumes.resize(1 + Data[1] % 4);
    for (TVolumeCheck& Volume : Record.Volumes)
        Volume = {Take(p, End), Take(p, End)};
    Record.MainCrc = Take(p, End);
    for (size_t i = 0; i < Data[2] % 40u; i++) {
        Table.Entries.push_back({"F" + std::to_string(i), static_cast<int32_t>(i), 1});
        Record.EntryCrcs.push_back(Take(p, End));
    }
    Table.UnpackedSize = static_cast<int32_t>(Table.Entries.size() + 1);
    const std::vector<uint8_t> TableBytes = BuildFileTable(Table);
    std::vector<uint8_t> Tail(p, End); // the program in front
    const std::vector<uint8_t> RecordBytes = BuildIntegrityRecord(Record, TableBytes);
    Tail.insert(Tail.end(), RecordBytes.begin(), RecordBytes.end());
    Tail.insert(Tail.end(), TableBytes.begin(), TableBytes.end());

    TIntegrityRecord Found;
    std::string Why;
    if (FindIntegrityRecord(Tail.data(), Tail.size(), Found, Why) != TRecordFound::Valid ||
        Found.MainCrc != Record.MainCrc || Found.EntryCrcs != Record.EntryCrcs ||
        Found.Volumes.size() != Record.Volumes.size())
        std::abort();
    const size_t Span = RecordBytes.size() + TableBytes.size();
    const size_t At = Tail.size() - Span + (Data[3] | Data[4] << 8) % Span;
    Tail[At] ^= Data[5] ? Data[5] : 1;
    if (FindIntegrityRecord(Tail.data(), Tail.size(), Found, Why) != TRecordFound::Damaged)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > 0 && Data[0] % 2 == 0) {
        DescribedSet(Data, Size);
    } else {
        RawTail(Data, Size);
    }
    return 0;
}

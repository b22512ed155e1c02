// Integrity record finder on arbitrary file tails: it never reads outside them, and a record it
// accepts builds back to the very bytes in front of the table.
#include "package/IntegrityRecord.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TIntegrityRecord Record;
    std::string Why;
    const TRecordFound Found = FindIntegrityRecord(Data, Size, Record, Why);
    if (Found == TRecordFound::Damaged && Why.empty()) std::abort();
    if (Found != TRecordFound::Valid) return 0;
    const size_t Count = Data[Size - 5];
    const size_t TableSize = 5 + 28 * Count;
    if (Record.Volumes.empty() || Record.Volumes.size() > 4 || Record.EntryCrcs.size() != Count ||
        TableSize > Size)
        std::abort();
    const std::vector<uint8_t> Table(Data + Size - TableSize, Data + Size);
    const std::vector<uint8_t> Again = BuildIntegrityRecord(Record, Table);
    if (Again.size() + TableSize > Size) std::abort();
    const uint8_t* Front = Data + Size - TableSize - Again.size();
    if (!std::equal(Again.begin(), Again.end(), Front)) std::abort();
    return 0;
}

// Decoder on arbitrary input: the first two bytes give the count, mostly small to keep runs
// fast, for a quarter of the inputs long enough that the tree is rebuilt. The output and the
// read requests before each byte must be those of the plain tree procedures.
#include "package/Lzh.h"
#include "setup/ProceedFlag.h"
#include "tests/native/LzhPlainDecode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const uint8_t* Input;
size_t InputSize;
size_t InputAt;
int Reads;
int32_t Count;
TPlainResult Decoded;

void ReadByte(void* Buffer, uint16_t Want, uint16_t& Actual) {
    if (Want != 1) std::abort();
    Reads++;
    if (InputAt >= InputSize) {
        Actual = 0;
        return;
    }
    *static_cast<uint8_t*>(Buffer) = Input[InputAt++];
    Actual = 1;
}

void WriteByte(void* Buffer, uint16_t Want, uint16_t& Actual) {
    if (Want != 1) std::abort();
    Actual = 1;
    Decoded.Output.push_back(*static_cast<uint8_t*>(Buffer));
    Decoded.ReadsAtWrite.push_back(Reads);
    // A symbol yields at most 60 bytes, so the decoder never runs far past its count.
    if (static_cast<int64_t>(Decoded.Output.size()) > int64_t{Count} + MaxMatch) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 2) return 0;
    Count = (Data[0] | Data[1] << 8) & 0xFFF;
    if ((Data[1] & 0xC0) == 0xC0)
        Count += 36000;
    else if ((Data[1] & 0xC0) == 0x80)
        Count = -Count;
    Input = Data + 2;
    InputSize = Size - 2;
    InputAt = 0;
    Reads = 0;
    Decoded = TPlainResult();
    ProceedFlag = 1;
    LzhDecode(Count, ReadByte, WriteByte);
    if (LzhTestSeam::LiveTables != 0) std::abort();
    TPlainResult Plain = PlainDecode(std::vector<uint8_t>(Input, Input + InputSize), Count);
    if (Decoded.Output != Plain.Output || Decoded.ReadsAtWrite != Plain.ReadsAtWrite) std::abort();
    return 0;
}

// The rules of gathering and splitting that need no window or file: pure functions of values,
// shared by the setup program and its native tests.
#pragma once

#include <cstdint>
#include <string>

// Volume N (2 to 4) carries the first volume's name with the extension ".00N".
std::string VolumeName(const std::string& FirstVolumeName, int Volume);
std::string DiskPrompt(int Volume);
// The volumes that a disk count joins: always the first, at most four.
int VolumesToJoin(int32_t DiskCount);

// The question for a volume that did not copy as its set records it: ReadError is the system's
// text for a read that failed, empty when the volume's length or contents do not match.
std::string DamagedDiskText(int Volume, const std::string& FileName, const std::string& ReadError);

// The question when a file of the product cannot be created or written where it goes: the file,
// the system's reason, and what frees it (Retry tries again, Cancel ends the installation).
std::string TargetFailedText(const std::string& Path, const std::string& Reason,
                             const std::string& ProductName);

// The end of a name from its last '.' on, upper-cased (ASCII letters only); empty
// when a ':' or '\' or the start comes before any '.'.
std::string FileExtension(const std::string& Name);

enum class TSplitTarget {
    Destination, // DestDir\Name
    Help,        // WindowsDir\Help\Name, falling back to DestDir\Name
};
TSplitTarget SplitTargetOf(const std::string& Name);
// An existing file with one of these extensions is never replaced.
bool IsProtectedExtension(const std::string& Name);

constexpr uint32_t CopyBlockSize = 2048;
// The next block of a split copy of Size bytes of which Copied are done: whole blocks while
// more than one block is left, then the remaining 1 to 2,048 bytes (0 for an empty file).
uint32_t NextSplitBlock(int64_t Copied, int64_t Size);

// The decoder's bit reader may ask for up to this many bytes after the last byte of a whole
// stream; an archive asked for more than that ended before its stream did.
constexpr int ArchiveLookAhead = 2;

// The decoder calls its block procedures once per byte, and nearly every call finds its byte,
// or room for it, in the procedure's buffer (positions from 1). That case, a plain store, is
// kept apart from the rest, so that it needs no stack frame: a memcpy of a variable count was a
// string instruction whose start-up cost, paid per byte, took a fifth of the 32-bit build's
// decoding time. False when the rest of the procedure has to run.
inline bool TakeBufferedByte(void* To, uint16_t Count, const uint8_t* Buffer, uint16_t& Pos,
                             int32_t Filled) {
    if (Count != 1 || Pos > Filled) return false;
    *static_cast<uint8_t*>(To) = Buffer[Pos++];
    return true;
}

inline bool PutBufferedByte(const void* From, uint16_t Count, uint8_t* Buffer, uint16_t& Pos,
                            uint16_t Size) {
    if (Count != 1 || Pos > Size) return false;
    Buffer[Pos++] = *static_cast<const uint8_t*>(From);
    return true;
}

// A pair of block procedures made of their one-byte cases and their rests: Read and Write,
// the procedures themselves, and the decoder's one-byte requests through them, Take and Put
// (see LzhDecodeWith), with the one-byte cases inlined. There the byte goes in and out in a
// register, and no count is kept where the one-byte case answers.
template <bool (*TakeByte)(void*, uint16_t), void (*ReadRest)(void*, uint16_t, uint16_t&),
          bool (*PutByte)(const void*, uint16_t), void (*WriteRest)(void*, uint16_t, uint16_t&)>
struct TBufferedRequests {
    static void Read(void* Buffer, uint16_t Count, uint16_t& Actual) {
        if (TakeByte(Buffer, Count)) {
            Actual = 1;
            return;
        }
        ReadRest(Buffer, Count, Actual);
    }
    static void Write(void* Buffer, uint16_t Count, uint16_t& Actual) {
        if (PutByte(Buffer, Count)) {
            Actual = 1;
            return;
        }
        WriteRest(Buffer, Count, Actual);
    }
    static uint32_t Take() {
        uint8_t Byte;
        if (__builtin_expect(TakeByte(&Byte, 1), 1)) return Byte;
        uint8_t Rest;
        uint16_t Actual = 0;
        ReadRest(&Rest, 1, Actual);
        return Actual == 1 ? Rest : 0;
    }
    static void Put(uint8_t Byte) {
        if (__builtin_expect(PutByte(&Byte, 1), 1)) return;
        uint8_t Rest = Byte; // the byte's own place only on this way
        uint16_t Actual = 0;
        WriteRest(&Rest, 1, Actual);
    }
};

#include "package/Unpack.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "package/Crc32.h"
#include "package/FileTable.h"
#include "package/LzhDecode.h"
#include "package/PackageRules.h"
#include "screens/Progress.h"
#include "setup/Ask.h"
#include "setup/Config.h"
#include "setup/FileIo.h"
#include "setup/Paths.h"
#include "setup/RunState.h"

namespace UnpackTestSeam {
void (*OutputWritten)(uint32_t Count) = nullptr;
void (*BeforeSplit)() = nullptr;
} // namespace UnpackTestSeam

namespace {

constexpr uint16_t BufferBlock = 2048;

// DestDir\ArchiveName and DestDir\MainExeName while decoding; their owners are the decoding
// stage's, which close them on every way out.
TFile* ArchiveFile = nullptr;
TFile* OutputFile = nullptr;
uint16_t InPos = 1;
int32_t InCount = 0;
uint16_t OutPos = 1;
int32_t BytesWritten = 0;
int ReadsPastEnd = 0;

bool Checked() {
    return !Integrity.Volumes.empty();
}

void WriteOutput(uint32_t Count) {
    OutputFile->Write(OutBuffer + 1, Count); // a short write raises: no silent loss
    if (UnpackTestSeam::OutputWritten) UnpackTestSeam::OutputWritten(Count);
}

// A file that does not match the record after the volumes did: the archive was read or the
// file written wrongly. Nothing is installed over it; the run takes the abort path.
[[noreturn]] void RaiseNotAsMade(const std::string& Path) {
    throw EInOutError("The file " + Path +
                      " was not unpacked correctly: its contents do not match the installation "
                      "set.\r\nThe drive or the destination may be failing; the installation "
                      "cannot go on.");
}

[[noreturn]] void RaiseArchiveEnded() {
    throw EInOutError("The archive " + ArchiveFile->Path() + " ended before all " +
                      std::to_string(UnpackedSize) +
                      " bytes of the product were unpacked.\r\nA disk of the set is damaged or "
                      "incomplete.");
}

// Creates the unpacked file, or overwrites an existing one that cannot be replaced.
void OpenOutput(TFile& Output, const std::string& Path) {
    if (!Output.TryOpen(Path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS)) {
        const DWORD CreateError = GetLastError();
        if (!Output.TryOpen(Path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING))
            RaiseIoError("create", Path, CreateError); // ProceedFlag drops on the way out
    }
    MainExeCreated = true;
}

// The block procedures apart from their one-byte case (TakeBufferedByte, PutBufferedByte).
[[gnu::noinline]] void ReadArchiveRest(void* Buffer, uint16_t Count, uint16_t& Actual) {
    Actual = 0;
    if (ProceedFlag == 0) return;
    if (!ArchiveFile) return;
    if (InPos > InCount) {
        InCount = static_cast<int32_t>(ArchiveFile->Read(InBuffer + 1, BufferBlock));
        if (InCount == 0) {
            if (++ReadsPastEnd > ArchiveLookAhead) RaiseArchiveEnded();
            return;
        }
        InPos = 1;
        PumpMessages(); // once per block: a pump per byte would take minutes under Wine
    }
    const int32_t Left = InCount - InPos + 1;
    const uint16_t Take = static_cast<uint16_t>(Count < Left ? Count : Left);
    std::memcpy(Buffer, InBuffer + InPos, Take);
    InPos = static_cast<uint16_t>(InPos + Take);
    Actual = Take;
}

[[gnu::noinline]] void WriteOutputRest(void* Buffer, uint16_t Count, uint16_t& Actual) {
    if (ProceedFlag == 0) {
        Actual = 0;
        return;
    }
    if (Count == 0) { // the final flush
        WriteOutput(OutPos - 1u);
        return;
    }
    if (Count > BufferBlock) Count = BufferBlock;
    if (OutPos > BufferBlock || OutPos + Count > BufferBlock + 1) {
        WriteOutput(OutPos - 1u);
        BytesWritten += OutPos - 1;
        OutPos = 1;
        DrawMeter(BytesWritten, UnpackedSize);
    }
    std::memcpy(OutBuffer + OutPos, Buffer, Count);
    OutPos = static_cast<uint16_t>(OutPos + Count);
    Actual = Count;
}

// The block procedures' one-byte case, every request of the decoder's: false for any other
// request, or where the rest of the procedure has work to do.
[[gnu::always_inline]] inline bool TakeArchiveByte(void* To, uint16_t Count) {
    return ProceedFlag != 0 && ArchiveFile && TakeBufferedByte(To, Count, InBuffer, InPos, InCount);
}

[[gnu::always_inline]] inline bool PutOutputByte(const void* From, uint16_t Count) {
    return ProceedFlag != 0 && PutBufferedByte(From, Count, OutBuffer, OutPos, BufferBlock);
}

// The step's own requests, compiled into the decoder so that a byte costs no call.
using TOwnProcs =
    TBufferedRequests<TakeArchiveByte, ReadArchiveRest, PutOutputByte, WriteOutputRest>;

void DecodeArchive() {
    const std::string ArchivePath = PathJoin(DestDir, ArchiveName);
    TFile Output;
    OpenOutput(Output, PathJoin(DestDir, MainExeName));
    InPos = 1;
    InCount = 0;
    OutPos = 1;
    ReadsPastEnd = 0;
    // An archive that cannot be opened leaves nothing to split: reported, and the run stops.
    TFile Archive;
    Archive.Open(ArchivePath, GENERIC_READ, 0, OPEN_EXISTING);
    ArchiveFile = &Archive;
    OutputFile = &Output;
    try {
        // The decoder takes the procedures that the variables hold now; start-up's, which
        // they hold in every run, are the step's own.
        if (ReadBlockProc == ReadArchiveBlock && WriteBlockProc == WriteOutputBlock)
            LzhDecodeWith(UnpackedSize, TOwnProcs());
        else
            LzhDecode(UnpackedSize, ReadBlockProc, WriteBlockProc);
        if (ProceedFlag != 0) {
            uint16_t Unused = 0;
            WriteOutputBlock(nullptr, 0, Unused);
        }
    } catch (...) {
        ArchiveFile = OutputFile = nullptr;
        throw;
    }
    ArchiveFile = OutputFile = nullptr;
    Archive.Close();
    // Also after a cancel, when the abort path tries again. A complete run must not leave it.
    if (!TryDeleteFile(ArchivePath) && ProceedFlag != 0)
        RaiseIoError("delete", ArchivePath, GetLastError());
    Output.Close();
}

// Reads Size bytes on from the file's position, and writes them to Target unless it is null;
// false with the system's error where the target does not take them. Crc: of what was read.
bool CopyBytes(TFile& From, TFile* Target, int64_t Size, uint32_t& Crc, DWORD& Error) {
    uint8_t Block[CopyBlockSize];
    Crc = 0;
    for (int64_t Copied = 0;;) {
        const uint32_t Count = NextSplitBlock(Copied, Size);
        From.ReadExact(Block, Count); // an entry past the end of the file is an error
        if (Target && !Target->TryWrite(Block, Count, Error)) return false;
        Crc = Crc32Update(Crc, Block, Count);
        Copied += Count;
        if (Copied >= Size) return true;
    }
}

// False when the user ends the installation at the question (Cancel, or a quit there). A target
// that is not as made, or a fault of the unpacked file, raises; neither a half-written nor a
// wrong target is left.
bool SplitEntry(TFile& Unpacked, HWND Dialog, const TFileEntry& Entry, size_t Index) {
    const std::string InDestDir = PathJoin(DestDir, Entry.Name);
    const std::string Preferred = SplitTargetOf(Entry.Name) == TSplitTarget::Help
                                      ? PathJoin(PathJoin(WindowsDir, "Help"), Entry.Name)
                                      : InDestDir;
    for (;;) {
        Unpacked.Seek(Entry.Offset);
        if (IsProtectedExtension(Entry.Name) && FileExists(InDestDir)) return true; // untouched
        std::string Path = InDestDir;
        DWORD Error = 0;
        uint32_t Crc = 0;
        bool Created = false, Written = false;
        try {
            TFile Target;
            Created = Target.TryOpen(Preferred, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                     CREATE_ALWAYS) ||
                      Target.TryOpen(InDestDir, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                     CREATE_ALWAYS);
            if (Created) {
                Path = Target.Path();
            } else {
                Error = GetLastError();
            }
            Written = Created && CopyBytes(Unpacked, &Target, Entry.Size, Crc, Error) &&
                      Target.TryClose(Error);
        } catch (...) {
            if (Created) TryDeleteFile(Path); // closed by its owner
            throw;
        }
        if (Written && (!Checked() || Crc == Integrity.EntryCrcs[Index])) return true;
        if (Created) TryDeleteFile(Path);
        if (Written) RaiseNotAsMade(Path);
        // A running product holds its files: the user can free them and try again.
        if (AskUser(Dialog, TargetFailedText(Path, SystemErrorText(Error), ProductName),
                    ProductName, MB_RETRYCANCEL) != IDRETRY)
            return false;
    }
}

// False when the user ended the installation at a file that could not be installed.
bool SplitFiles(HWND Dialog) {
    const std::string MainPath = PathJoin(DestDir, MainExeName);
    TFile Unpacked;
    Unpacked.Open(MainPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
    size_t Index = 0;
    for (const TFileEntry* Entry = FileListHead; Entry; Entry = Entry->Next)
        if (!SplitEntry(Unpacked, Dialog, *Entry, Index++)) return false; // closed by its owner
    // The main program fills the stream up to the first further file; with no further files
    // the whole stream is the main program.
    const int64_t MainSize = FileListHead ? FileListHead->Offset : UnpackedSize;
    Unpacked.Seek(MainSize);
    Unpacked.Truncate();
    if (Checked()) { // the main program as it lies once truncated, read back
        uint32_t Crc = 0;
        DWORD Unused = 0;
        Unpacked.Seek(0);
        CopyBytes(Unpacked, nullptr, MainSize, Crc, Unused);
        if (Crc != Integrity.MainCrc || Unpacked.Size() != MainSize)
            RaiseNotAsMade(MainPath); // the abort path removes it
    }
    Unpacked.Close();
    FreeFileList();
    return true;
}

} // namespace

void ReadArchiveBlock(void* Buffer, uint16_t Count, uint16_t& Actual) {
    TOwnProcs::Read(Buffer, Count, Actual);
}

void WriteOutputBlock(void* Buffer, uint16_t Count, uint16_t& Actual) {
    TOwnProcs::Write(Buffer, Count, Actual);
}

void UnpackPackage(HWND Dialog) {
    DecodeArchive();
    if (ProceedFlag == 0) return; // the partly written main program goes on the abort path
    if (UnpackTestSeam::BeforeSplit) UnpackTestSeam::BeforeSplit();
    // Once begun, the split runs to its end or to the user's Cancel at a file that cannot be
    // installed; a cancel confirmed meanwhile (inside a message box of the split) cannot undo
    // the files already installed.
    ProceedFlag = SplitFiles(Dialog) ? 1 : 0;
}

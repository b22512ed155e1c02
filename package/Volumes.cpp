#include "package/Volumes.h"

#include <string>

#include "package/Crc32.h"
#include "package/FileTable.h"
#include "package/PackageRules.h"
#include "screens/Progress.h"
#include "setup/Ask.h"
#include "setup/Config.h"
#include "setup/FileIo.h"
#include "setup/Paths.h"
#include "setup/RunState.h"

namespace VolumesTestSeam {
DWORD (*ReadFault)(int Volume, uint32_t Position) = nullptr;
}

namespace {

// Counts on across all volumes.
int32_t CopiedBytes = 0;

// Asks until the volume is there or the user gives up (ProceedFlag 0); a quit at either
// question gives up as well.
void AskForDisk(HWND Dialog, const std::string& Path, const std::string& Prompt) {
    while (!FileExists(Path) && ProceedFlag != 0) {
        if (AskUser(Dialog, Prompt, ProductName, MB_OKCANCEL) == IDOK) {
            if (!FileExists(Path)) AskUser(Dialog, MsgWrongDisk, "", MB_OK);
        } else if (!FileExists(Path)) {
            ProceedFlag = 0;
        }
    }
}

// One pass over a volume: what was read of it, and the error of a read that failed.
struct TVolumeRead {
    uint32_t Length = 0;
    uint32_t Crc = 0;
    DWORD Error = 0;
};

// Checks as it copies: the CRC runs over each block, so a volume is read only once.
TVolumeRead CopyVolume(TFile& Source, TFile& Archive, int Volume) {
    TVolumeRead Result;
    uint8_t Block[CopyBlockSize];
    for (;;) {
        if (ProceedFlag == 0) return Result;
        uint32_t Read = 0;
        DWORD Fault =
            VolumesTestSeam::ReadFault ? VolumesTestSeam::ReadFault(Volume, Result.Length) : 0;
        if (Fault || !Source.TryRead(Block, sizeof Block, Read, Fault)) {
            Result.Error = Fault;
            return Result;
        }
        if (Read == 0) return Result; // the end of the volume
        Archive.Write(Block, Read);
        Result.Length += Read;
        Result.Crc = Crc32Update(Result.Crc, Block, Read);
        CopiedBytes += static_cast<int32_t>(Read);
        if (Volume == 1) {
            LastDrawnPercent = -1; // volume 1 repaints after every block
            DrawMeter(CopiedBytes, ExpectedArchiveSize);
        } else {
            DrawMeter(CopiedBytes, ExpectedArchiveSize, TMeterRule::UpTo100);
        }
        PumpMessages();
    }
}

// A volume that the set's record does not mention (a set made without one) is taken as read.
bool VolumeHolds(int Volume, const TVolumeRead& Read) {
    if (Read.Error) return false;
    if (static_cast<size_t>(Volume) > Integrity.Volumes.size()) return true;
    const TVolumeCheck& Want = Integrity.Volumes[static_cast<size_t>(Volume) - 1];
    return Read.Length == Want.Length && Read.Crc == Want.Crc;
}

// Copies a volume until it holds or the user gives up on it (ProceedFlag 0). Source is open
// for the first pass when the caller opened it. A damaged or unreadable disk is named; after
// OK the archive is cut back to where the volume began and the volume is copied again.
void CopyCheckedVolume(HWND Dialog, int Volume, const std::string& Path, TFile& Source,
                       TFile& Archive) {
    const int32_t Start = CopiedBytes;
    for (;;) {
        TVolumeRead Read;
        if (Source.IsOpen() || Source.TryOpen(Path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) {
            Read = CopyVolume(Source, Archive, Volume);
            Source.Close();
        } else {
            Read.Error = GetLastError();
        }
        if (ProceedFlag == 0 || VolumeHolds(Volume, Read)) return; // a cancel is no damage
        const std::string Text =
            DamagedDiskText(Volume, FirstVolumeName, Read.Error ? SystemErrorText(Read.Error) : "");
        if (AskUser(Dialog, Text, ProductName, MB_OKCANCEL) != IDOK) { // a quit gives up too
            ProceedFlag = 0;
            return;
        }
        Archive.Seek(Start);
        Archive.Truncate();
        CopiedBytes = Start;
        LastDrawnPercent = -1; // the meter goes back with the count
        DrawMeter(CopiedBytes, ExpectedArchiveSize);
        AskForDisk(Dialog, Path, DiskPrompt(Volume)); // when the disk is out of the drive now
        if (ProceedFlag == 0) return;
    }
}

} // namespace

void GatherVolumes(HWND Dialog) {
    // The table first, while disk 1, which holds the setup program, is still in the drive.
    ReadFileTable();

    // Volume 1 is opened before the archive is created: a missing disk leaves nothing behind.
    const std::string FirstPath = PathJoin(SourceDir, FirstVolumeName);
    TFile First;
    First.Open(FirstPath, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    TFile Archive; // closed by its owner on every error; the abort path deletes it
    Archive.Open(PathJoin(DestDir, ArchiveName), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                 CREATE_ALWAYS);
    ArchiveCreated = true;

    CopiedBytes = 0;
    CopyCheckedVolume(Dialog, 1, FirstPath, First, Archive);

    const int Volumes = VolumesToJoin(DiskCount);
    for (int Volume = 2; Volume <= Volumes && ProceedFlag != 0; ++Volume) {
        FirstVolumeName = VolumeName(FirstVolumeName, Volume);
        const std::string Path = PathJoin(SourceDir, FirstVolumeName);
        AskForDisk(Dialog, Path, DiskPrompt(Volume));
        TFile Source;
        if (ProceedFlag != 0) CopyCheckedVolume(Dialog, Volume, Path, Source, Archive);
    }
    Archive.Close();
}

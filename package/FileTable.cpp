#include "package/FileTable.h"

#include <windows.h>

#include <vector>

#include "package/FileTableFormat.h"
#include "package/ProductNames.h"
#include "setup/ConfigBlock.h"
#include "setup/FileIo.h"

TFileEntry* FileListHead = nullptr;
TFileEntry* FileListTail = nullptr;
int32_t UnpackedSize = 0;
TIntegrityRecord Integrity;

namespace {

std::string OwnModulePath() {
    char Path[MAX_PATH + 1] = {};
    const DWORD Length = GetModuleFileNameA(nullptr, Path, sizeof Path);
    if (Length == 0 || Length >= sizeof Path)
        RaiseIoError("find the file of", "the setup program",
                     Length ? ERROR_INSUFFICIENT_BUFFER : GetLastError());
    return std::string(Path, Length);
}

void Append(const TTableEntry& Entry) {
    TFileEntry* Record = new TFileEntry{Entry.Name, Entry.Offset, Entry.Size, nullptr};
    if (!FileListHead) {
        FileListHead = Record;
    } else {
        FileListTail->Next = Record;
    }
    FileListTail = Record;
}

} // namespace

void ReadFileTable() {
    FreeFileList();
    const std::string Path = OwnModulePath();
    TFile Own;
    Own.Open(Path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    const int64_t Size = Own.Size();
    // The table and its trailer are the last bytes of the file, the integrity record in front
    // of them; one read takes every byte that the largest of both could need.
    std::vector<uint8_t> Tail(IntegrityTailSize(static_cast<uint64_t>(Size)));
    Own.Seek(Size - static_cast<int64_t>(Tail.size()));
    Own.ReadExact(Tail.data(), static_cast<uint32_t>(Tail.size()));
    Own.Close();

    std::string Why;
    const TRecordFound Found = FindIntegrityRecord(Tail.data(), Tail.size(), Integrity, Why);
    // A set whose program says it was made with a record cannot lose it to wear: missing, the
    // record is as damaged as a worn one, and nothing goes unchecked.
    const bool Promised = (LaidOutConfigBlock().Flags & ConfigFlagHasRecord) != 0;
    if (Found == TRecordFound::Absent && Promised) Why = "Its integrity record is missing.";
    if (Found == TRecordFound::Damaged || (Found == TRecordFound::Absent && Promised))
        throw EInOutError("Disk 1 is damaged or unreadable: the end of " + Path +
                          " is not as the disks were made.\r\n" + Why +
                          "\r\nPlease start the setup again from a good copy of disk 1.");
    TFileTable Table;
    if (!ParseFileTable(Tail.data(), Tail.size(), static_cast<uint64_t>(Size), Table, Why))
        throw EInOutError("Cannot read the file table of " + Path + ":\r\n" + Why);
    // Names the disk tool would refuse make the table damaged: each would write into a
    // device, fail, or overwrite another file of the product.
    std::vector<std::string> Names;
    for (const TTableEntry& Entry : Table.Entries)
        Names.push_back(Entry.Name);
    size_t Bad = 0;
    if (!CheckProductNames(Names, ConfigBlock.MainExeName, ConfigBlock.ArchiveName, Bad, Why))
        throw EInOutError("Cannot read the file table of " + Path + ":\r\nEntry " +
                          std::to_string(Bad + 1) + " of the file table, \"" + Names[Bad] + "\", " +
                          Why + ".");
    UnpackedSize = Table.UnpackedSize;
    for (const TTableEntry& Entry : Table.Entries)
        Append(Entry);
}

void FreeFileList() {
    while (FileListHead) {
        TFileEntry* Next = FileListHead->Next;
        delete FileListHead;
        FileListHead = Next;
    }
}

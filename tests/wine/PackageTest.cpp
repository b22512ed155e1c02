// Installing the product's files end to end: each case lays out disk folders, puts a copy of
// this program with a file table appended on disk 1 as SETUP.EXE, and runs it as a child.
// The child runs RunSetup with the real copying and unpacking dialogs, test procedures for
// the other steps, and a hook that answers the message boxes (and swaps the disks when asked
// to insert the next one). A second thread of the child clicks Cancel when told to.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine/ChildRun.h"
#include "tests/wine/MessageBoxes.h"
#include "package/Crc32.h"
#include "package/FileTableFormat.h"
#include "package/IntegrityRecord.h"
#include "package/Unpack.h"
#include "package/Volumes.h"
#include "setup/FileIo.h"
#include "screens/Progress.h"
#include "setup/Config.h"
#include "setup/ConfigBlock.h"
#include "setup/Paths.h"
#include "setup/RunState.h"
#include "setup/Setup.h"
#include "tools/LzhEncode.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& Path, const TBytes& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()),
              static_cast<std::streamsize>(Bytes.size()));
}

int64_t SizeOf(const std::string& Path) {
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (!GetFileAttributesExA(Path.c_str(), GetFileExInfoStandard, &Data)) return -1;
    return static_cast<int64_t>(Data.nFileSizeHigh) << 32 | Data.nFileSizeLow;
}

std::map<std::string, std::string> ReadSettings(const std::string& Path) {
    std::map<std::string, std::string> Settings;
    std::ifstream In(Path);
    std::string Line;
    while (std::getline(In, Line)) {
        const size_t Cut = Line.find('=');
        if (Cut != std::string::npos) Settings[Line.substr(0, Cut)] = Line.substr(Cut + 1);
    }
    return Settings;
}

std::string HelpDir() {
    char Windows[MAX_PATH] = {};
    GetWindowsDirectoryA(Windows, MAX_PATH);
    return PathJoin(Windows, "Help");
}

// ---- child side ------------------------------------------------------------------------

std::map<std::string, std::string> Settings; // the case's child.txt
std::string CaseDir;
std::vector<std::string> Log;
std::vector<HWND> StepDialogs;
std::atomic<HWND> ProgressDialogs[2];
int ProgressCount = 0;
size_t PromptAt = 0;
HHOOK Hook;
LARGE_INTEGER CopyingOpened = {}, GroupOpened = {};
// The process's processor time at the same two moments, in 100 ns: on a busy machine it
// shows a cost that the wall clock hides.
int64_t CopyingCpu = 0, GroupCpu = 0;

int64_t ProcessorTime() {
    FILETIME Created, Ended, Kernel, User;
    GetProcessTimes(GetCurrentProcess(), &Created, &Ended, &Kernel, &User);
    const auto Ticks = [](const FILETIME& Time) {
        return static_cast<int64_t>(Time.dwHighDateTime) << 32 | Time.dwLowDateTime;
    };
    return Ticks(Kernel) + Ticks(User);
}
std::string Writes;
int WriteCount = 0;
std::string WatcherNote;
// 1 copying, 2 decoding, 3 splitting and the check after it, 4 after the unpacking dialog.
int Phase = 0;

void Note(const std::string& Event) {
    Log.push_back(Event);
}

const std::string& Setting(const char* Name) {
    return Settings[Name];
}

INT_PTR CALLBACK DestinationStep(HWND Dialog, UINT Message, WPARAM, LPARAM) {
    if (Message != WM_INITDIALOG) return FALSE;
    StepDialogs.push_back(Dialog);
    DestDir = Setting("dest");
    EndDialog(Dialog, 1);
    return FALSE;
}

// The decoder's requests, where the procedure variables are turned to these after start-up.
int32_t ReadRequests = 0, WriteRequests = 0;

void CountedRead(void* Buffer, uint16_t Count, uint16_t& Actual) {
    ++ReadRequests;
    ReadArchiveBlock(Buffer, Count, Actual);
}

void CountedWrite(void* Buffer, uint16_t Count, uint16_t& Actual) {
    ++WriteRequests;
    WriteOutputBlock(Buffer, Count, Actual);
}

INT_PTR CALLBACK LicenseStep(HWND Dialog, UINT Message, WPARAM, LPARAM) {
    if (Message != WM_INITDIALOG) return FALSE;
    StepDialogs.push_back(Dialog);
    if (Setting("procs") == "counted") {
        ReadBlockProc = CountedRead;
        WriteBlockProc = CountedWrite;
    }
    EndDialog(Dialog, 1);
    return FALSE;
}

INT_PTR CALLBACK GroupStep(HWND Dialog, UINT Message, WPARAM, LPARAM) {
    if (Message != WM_INITDIALOG) return FALSE;
    Phase = 4;
    QueryPerformanceCounter(&GroupOpened);
    GroupCpu = ProcessorTime();
    StepDialogs.push_back(Dialog);
    Note("group");
    EndDialog(Dialog, 0);
    return FALSE;
}

void RecordWrite(uint32_t Count) {
    if (++WriteCount <= 12)
        Writes += (Writes.empty() ? "" : ",") + std::to_string(Count) + "@" +
                  std::to_string(MeterPercent);
}

std::string OwnerName(HWND Owner) {
    if (!Owner) return "none";
    if (Owner == BackdropWindow) return "backdrop";
    if (Owner == ProgressDialogs[0]) return "copying";
    if (Owner == ProgressDialogs[1]) return "unpacking";
    return "other";
}

// The user at a disk prompt: i inserts the disk and presses OK, o presses OK without it,
// k inserts the disk and then presses Cancel, c presses Cancel.
int AnswerPrompt(const std::string& Text) {
    const std::string& Plan = Setting("prompts");
    const char Action = PromptAt < Plan.size() ? Plan[PromptAt++] : 'c';
    if (Action == 'i' || Action == 'k') {
        const std::string Volume = Text.substr(Text.size() - 1);
        const std::string Name = "Pictavor.00" + Volume;
        CopyFileA(PathJoin(PathJoin(CaseDir, "disk" + Volume), Name).c_str(),
                  PathJoin(SourceDir, Name).c_str(), FALSE);
    }
    return Action == 'i' || Action == 'o' ? IDOK : IDCANCEL;
}

// The user at a damaged-disk question: r puts the good volume in (the case's good folder)
// and presses OK, o presses OK with the same disk, c presses Cancel, q posts a quit instead
// of answering (0: no button).
size_t DamagedAt = 0;
int AnswerDamaged(const std::string& Text) {
    const std::string& Plan = Setting("damaged");
    const char Action = DamagedAt < Plan.size() ? Plan[DamagedAt++] : 'c';
    if (Action == 'r') {
        const std::string Name = "Pictavor.00" + Text.substr(5, 1);
        CopyFileA(PathJoin(PathJoin(CaseDir, "good"), Name).c_str(),
                  PathJoin(SourceDir, Name).c_str(), FALSE);
    }
    if (Action == 'q') return 0;
    return Action == 'c' ? IDCANCEL : IDOK;
}

// The user at the message about a file that cannot be installed: r presses Retry, u lets go
// of the file that the case holds open and presses Retry, c presses Cancel, q posts a quit
// instead of answering.
size_t TargetAt = 0;
HANDLE Held = INVALID_HANDLE_VALUE; // the case's file, held open as a running program holds it
int AnswerTarget() {
    const std::string& Plan = Setting("target");
    const char Action = TargetAt < Plan.size() ? Plan[TargetAt++] : 'c';
    if (Action == 'u' && Held != INVALID_HANDLE_VALUE) {
        CloseHandle(Held);
        Held = INVALID_HANDLE_VALUE;
    }
    if (Action == 'q') return 0;
    return Action == 'c' ? IDCANCEL : IDRETRY;
}

// File operations counted by phase and kind; the case's one operation fails.
int OpCounts[5][8] = {};
int FaultPhase = 0, FaultKind = -1, FaultAt = 0;
const DWORD FaultErrors[8] = {ERROR_SHARING_VIOLATION,
                              ERROR_SHARING_VIOLATION,
                              ERROR_READ_FAULT,
                              ERROR_DISK_FULL,
                              ERROR_SEEK,
                              ERROR_ACCESS_DENIED,
                              ERROR_WRITE_FAULT,
                              ERROR_ACCESS_DENIED};
DWORD CountFileOp(TFileOp Op, const std::string& Path) {
    const int Kind = static_cast<int>(Op);
    if (++OpCounts[Phase][Kind] != FaultAt || Phase != FaultPhase || Kind != FaultKind) return 0;
    Note("fault|" + Path);
    return FaultErrors[Kind];
}

// A bad sector: reads of a volume fail from a position on, as many times as the case says.
int FaultsLeft = 0;
DWORD ReadFault(int Volume, uint32_t Position) {
    if (Volume != std::atoi(Setting("fault-volume").c_str()) || FaultsLeft == 0 ||
        Position < static_cast<uint32_t>(std::atol(Setting("fault-at").c_str())))
        return 0;
    --FaultsLeft;
    return ERROR_CRC;
}

// Set by the watcher once it has clicked Cancel, until the next message box opens.
std::atomic<bool> Clicked{false};

// A drive as slow as a floppy from the click on Cancel until the question opens: the setup
// serves its queue at intervals, not after every block, and from a hard disk the rest of
// volume 1 could be copied within one interval.
DWORD SlowAfterClick(int Volume, uint32_t Position) {
    if (Clicked) Sleep(2);
    return FaultsLeft ? ReadFault(Volume, Position) : 0;
}

// Between the phases: one byte of the unpacked file changes, as a failing drive would do it.
void SpoilUnpacked() {
    Phase = 3;
    if (Setting("spoil-at").empty()) return;
    const std::string Main = PathJoin(DestDir, MainExeName);
    const HANDLE File = CreateFileA(Main.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    const LONG At = std::atol(Setting("spoil-at").c_str());
    uint8_t Byte = 0;
    DWORD Done = 0;
    SetFilePointer(File, At, nullptr, FILE_BEGIN);
    ReadFile(File, &Byte, 1, &Done, nullptr);
    Byte ^= 0x10;
    SetFilePointer(File, At, nullptr, FILE_BEGIN);
    WriteFile(File, &Byte, 1, &Done, nullptr);
    CloseHandle(File);
}

void OnActivate(HWND Window) {
    char Class[32] = {}, Caption[256] = {}, Text[1024] = {};
    GetClassNameA(Window, Class, sizeof Class);
    if (std::string(Class) != "#32770") return;
    if (std::find(StepDialogs.begin(), StepDialogs.end(), Window) != StepDialogs.end()) return;
    if (GetDlgItem(Window, 101)) { // a progress dialog: its meter frame
        if (ProgressCount < 2 && Window != ProgressDialogs[0]) {
            if (ProgressCount == 0) {
                QueryPerformanceCounter(&CopyingOpened);
                CopyingCpu = ProcessorTime();
            }
            ProgressDialogs[ProgressCount++] = Window;
            Phase = ProgressCount;
            Note(ProgressCount == 1 ? "copying" : "unpacking");
            if (ProgressCount == 2 && Setting("archive") == "gone")
                DeleteFileA(PathJoin(DestDir, ArchiveName).c_str());
        }
        return;
    }
    if (!GetDlgItem(Window, 0xFFFF)) return;
    Clicked = false;
    GetWindowTextA(Window, Caption, sizeof Caption);
    GetDlgItemTextA(Window, 0xFFFF, Text, sizeof Text);
    Note(std::string("box|") + OwnerName(GetWindow(Window, GW_OWNER)) + "|" + Caption + "|" + Text +
         (HasIcon(Window) ? "|icon" : ""));
    int Answer = IDOK;
    if (std::string(Text).rfind("Please Insert Disk number ", 0) == 0) {
        Answer = AnswerPrompt(Text);
    } else if (std::string(Text).find(" is damaged or unreadable:") != std::string::npos &&
               GetDlgItem(Window, IDCANCEL)) {
        Answer = AnswerDamaged(Text);
    } else if (std::string(Text).find(" could not be installed:\r\n") != std::string::npos) {
        Answer = AnswerTarget();
    } else if (GetDlgItem(Window, IDYES)) {
        const bool Exit = std::string(Caption).rfind("Exit ", 0) == 0;
        Answer = Exit && Setting("answer") == "y" ? IDYES : IDNO;
    }
    if (Answer == 0) {
        PostQuitMessage(0);
        return;
    }
    PostMessageA(Window, WM_COMMAND, MAKEWPARAM(Answer, BN_CLICKED), 0);
}

LRESULT CALLBACK WatchWindows(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_ACTIVATE) OnActivate(reinterpret_cast<HWND>(WParam));
    return CallNextHookEx(Hook, Code, WParam, LParam);
}

void ClickCancel(HWND Dialog) {
    PostMessageA(Dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(Dialog, IDCANCEL)));
}

// Clicks Cancel once: during copying or decoding when the archive or the unpacked file has
// grown to the given size, or during the split as soon as the archive is gone.
DWORD WINAPI Watcher(void*) {
    const std::string Stage = Setting("cancel");
    const int64_t At = std::atoll(Setting("cancel-at").c_str());
    const std::string Archive = PathJoin(Setting("dest"), ArchiveName);
    const std::string Main = PathJoin(Setting("dest"), MainExeName);
    const int64_t Total = std::atoll(Setting("total").c_str());
    bool SawArchive = false;
    for (int Round = 0; Round < 60000; ++Round) {
        Sleep(1);
        if (Stage == "copy" && ProgressDialogs[0] && SizeOf(Archive) >= At) {
            ClickCancel(ProgressDialogs[0]);
            Clicked = true;
            WatcherNote = "cancel|copy";
            return 0;
        }
        if (Stage == "decode" && ProgressDialogs[1] && SizeOf(Main) >= At) {
            ClickCancel(ProgressDialogs[1]);
            WatcherNote = "cancel|decode";
            return 0;
        }
        if (Stage == "split" && ProgressDialogs[1]) {
            const bool ArchiveThere = SizeOf(Archive) >= 0;
            SawArchive = SawArchive || ArchiveThere;
            if (SawArchive && !ArchiveThere) {
                ClickCancel(ProgressDialogs[1]);
                // Still the whole stream after the click: the split had not ended.
                WatcherNote = SizeOf(Main) >= Total ? "cancel|split" : "cancel|too late";
                return 0;
            }
        }
    }
    WatcherNote = "cancel|never";
    return 0;
}

int ChildMain(const std::string& Dir) {
    CaseDir = Dir;
    Settings = ReadSettings(PathJoin(Dir, "child.txt"));
    DiskCount = std::atoi(Setting("disks").c_str());
    SetupSteps.Dialogs[0].Procedure = DestinationStep;
    SetupSteps.Dialogs[1].Procedure = LicenseStep;
    SetupSteps.Dialogs[4].Procedure = GroupStep;
    SetupSteps.CreateShortcut = [] {};
    SetupSteps.WriteUninstall = [] {};
    SetupSteps.Launch = [] {};
    UnpackTestSeam::OutputWritten = RecordWrite;
    FaultsLeft = std::atoi(Setting("faults").c_str());
    if (FaultsLeft) VolumesTestSeam::ReadFault = ReadFault;
    if (Setting("cancel") == "copy") VolumesTestSeam::ReadFault = SlowAfterClick;
    UnpackTestSeam::BeforeSplit = SpoilUnpacked;
    if (!Setting("hold").empty())
        Held = CreateFileA(Setting("hold").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (!Setting("file-fault").empty()) {
        std::sscanf(Setting("file-fault").c_str(), "%d,%d,%d", &FaultPhase, &FaultKind, &FaultAt);
        FileIoTestSeam::Fault = CountFileOp;
    }
    Hook = SetWindowsHookExA(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
    HANDLE Thread = nullptr;
    if (!Setting("cancel").empty()) Thread = CreateThread(nullptr, 0, Watcher, nullptr, 0, nullptr);
    const int Code = RunSetup();
    if (Thread) {
        WaitForSingleObject(Thread, 5000);
        Note(WatcherNote);
    }
    if (Held != INVALID_HANDLE_VALUE) CloseHandle(Held);
    for (int Counted = 1; Counted <= 3; ++Counted) {
        std::string Counts;
        for (int Kind = 0; Kind < 8; ++Kind)
            Counts += (Kind ? "," : "") + std::to_string(OpCounts[Counted][Kind]);
        Note("ops" + std::to_string(Counted) + "|" + Counts);
    }
    Note("writes|" + Writes);
    Note("meter|" + std::to_string(LastDrawnPercent));
    Note("requests|" + std::to_string(ReadRequests) + "," + std::to_string(WriteRequests));
    const UINT ErrorMode = SetErrorMode(0);
    Note("errormode|" + std::to_string(ErrorMode));
    if (CopyingOpened.QuadPart && GroupOpened.QuadPart) {
        LARGE_INTEGER Frequency;
        QueryPerformanceFrequency(&Frequency);
        const double Ms = 1000.0 *
                          static_cast<double>(GroupOpened.QuadPart - CopyingOpened.QuadPart) /
                          static_cast<double>(Frequency.QuadPart);
        Note("elapsed|" + std::to_string(static_cast<long>(Ms)));
        Note("cpu|" + std::to_string((GroupCpu - CopyingCpu) / 10000));
    }
    WriteEvents(PathJoin(Dir, "log.txt"), Log);
    ExitProcess(static_cast<UINT>(Code));
}

// ---- parent side -----------------------------------------------------------------------

struct TFileSpec {
    std::string Name;
    TBytes Bytes;
};

struct TProduct {
    TBytes Main;
    std::vector<TFileSpec> Files;
    TFileTable Table() const {
        TFileTable Table;
        int32_t Offset = static_cast<int32_t>(Main.size());
        for (const auto& File : Files) {
            const int32_t Size = static_cast<int32_t>(File.Bytes.size());
            Table.Entries.push_back({File.Name, Offset, Size});
            Offset += Size;
        }
        Table.UnpackedSize = Offset;
        return Table;
    }
    TBytes Stream() const {
        TBytes Stream = Main;
        for (const auto& File : Files)
            Stream.insert(Stream.end(), File.Bytes.begin(), File.Bytes.end());
        return Stream;
    }
};

// Bytes that compress about as well as a program's: words with some noise.
TBytes MakeBytes(size_t Size, uint32_t Seed) {
    static const char* const Words[] = {"picture ", "layer ", "brush ", "Pictavorn ",  "file ",
                                        "\r\n",     "zoom ",  "mask ",  "\x01\x02\x03"};
    TBytes Bytes;
    while (Bytes.size() < Size) {
        Seed = Seed * 1103515245u + 12345u;
        if (Seed >> 28 == 0) {
            Bytes.push_back(static_cast<uint8_t>(Seed >> 16));
            continue;
        }
        for (const char* p = Words[(Seed >> 16) % 9]; *p && Bytes.size() < Size; ++p)
            Bytes.push_back(static_cast<uint8_t>(*p));
    }
    return Bytes;
}

std::string TempRoot() {
    char Base[MAX_PATH];
    GetTempPathA(MAX_PATH, Base);
    const std::string Root = PathJoin(Base, "pv-package");
    CreateDirectoryA(Root.c_str(), nullptr);
    return Root;
}

void RemoveTree(const std::string& Dir) {
    WIN32_FIND_DATAA Found;
    HANDLE Search = FindFirstFileA(PathJoin(Dir, "*").c_str(), &Found);
    if (Search != INVALID_HANDLE_VALUE) {
        do {
            const std::string Name = Found.cFileName;
            if (Name == "." || Name == "..") continue;
            const std::string Path = PathJoin(Dir, Name);
            if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(Path);
            } else {
                SetFileAttributesA(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(Path.c_str());
            }
        } while (FindNextFileA(Search, &Found));
        FindClose(Search);
    }
    RemoveDirectoryA(Dir.c_str());
}

std::string OwnPath() {
    char Self[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, MAX_PATH);
    return Self;
}

// One case: CaseDir\disk1 (SETUP.EXE, the first volume), CaseDir\disk2 ..., CaseDir\dest.
struct TCase {
    std::string Dir, Dest;
    size_t ArchiveSize = 0;
    bool WithRecord = true; // PutProduct writes the integrity record in front of the table
    TIntegrityRecord Record;
    TBytes TableBytes;
    std::map<std::string, std::string> Settings;

    explicit TCase(const std::string& Name) : Dir(PathJoin(TempRoot(), Name)) {
        RemoveTree(Dir);
        CreateDirectoryA(Dir.c_str(), nullptr);
        Dest = PathJoin(Dir, "dest");
        CreateDirectoryA(Dest.c_str(), nullptr);
        Settings["dest"] = Dest;
        Settings["disks"] = "2";
    }
    // A case that failed stays for a look.
    ~TCase() {
        if (!testing::Test::HasFailure()) RemoveTree(Dir);
    }
    TCase(const TCase&) = delete;
    TCase& operator=(const TCase&) = delete;
    std::string Disk(int Number) const {
        const std::string Folder = PathJoin(Dir, "disk" + std::to_string(Number));
        CreateDirectoryA(Folder.c_str(), nullptr);
        return Folder;
    }
    std::string Volume(int Number) const {
        return PathJoin(Disk(Number), "Pictavor.00" + std::to_string(Number));
    }
    // SETUP.EXE: this program with the table bytes appended; Promised, its configuration says
    // that the set carries an integrity record, as the disk tool's copy does.
    void PutSetup(const TBytes& TableBytes, bool Promised = false) const {
        const std::string Setup = PathJoin(Disk(1), "SETUP.EXE");
        TBytes Image = ReadBytes(OwnPath());
        if (Promised) { // the block's bytes as this program carries them (the test program
                        // also holds the signature elsewhere, for its scans)
            const uint8_t* Block = reinterpret_cast<const uint8_t*>(&ConfigBlock);
            const auto At =
                std::search(Image.begin(), Image.end(), Block, Block + sizeof ConfigBlock);
            EXPECT_NE(At, Image.end());
            TConfigBlock Laid = ConfigBlock;
            Laid.Flags |= ConfigFlagHasRecord;
            if (At != Image.end()) std::memcpy(&*At, &Laid, sizeof Laid);
        }
        Image.insert(Image.end(), TableBytes.begin(), TableBytes.end());
        WriteBytes(Setup, Image);
    }
    // The same with an integrity record in front of the table.
    void PutSetup(const TIntegrityRecord& With, const TBytes& Table) const {
        TBytes Tail = BuildIntegrityRecord(With, Table);
        Tail.insert(Tail.end(), Table.begin(), Table.end());
        PutSetup(Tail, true);
    }
    // A good copy of each volume, for the user who puts the disk in again.
    void KeepGoodVolumes(int Volumes) const {
        const std::string Good = PathJoin(Dir, "good");
        CreateDirectoryA(Good.c_str(), nullptr);
        for (int Number = 1; Number <= Volumes; ++Number)
            CopyFileA(Volume(Number).c_str(),
                      PathJoin(Good, "Pictavor.00" + std::to_string(Number)).c_str(), FALSE);
    }
    // Encodes the product and cuts the archive into Volumes pieces of about equal size; with
    // OneFolder all of them lie on disk 1.
    void PutProduct(const TProduct& Product, int Volumes, bool OneFolder = false) {
        TableBytes = BuildFileTable(Product.Table());
        TLzhEncodeOptions Options;
        Options.Parse = TLzhParse::Greedy;
        const TBytes Stream = Product.Stream();
        const TBytes Archive = LzhEncode(Stream.data(), Stream.size(), Options);
        size_t At = 0;
        std::vector<TBytes> Pieces;
        for (int Number = 1; Number <= Volumes; ++Number) {
            const size_t Take = Number == Volumes ? Archive.size() - At : Archive.size() / Volumes;
            Pieces.emplace_back(Archive.begin() + At, Archive.begin() + At + Take);
            WriteBytes(OneFolder ? PathJoin(Disk(1), "Pictavor.00" + std::to_string(Number))
                                 : Volume(Number),
                       Pieces.back());
            At += Take;
        }
        Record = MakeIntegrityRecord(Pieces, Stream, Product.Table());
        if (WithRecord) {
            PutSetup(Record, TableBytes);
        } else {
            PutSetup(TableBytes);
        }
        Settings["total"] = std::to_string(Stream.size());
        ArchiveSize = Archive.size();
    }
};

struct TRun {
    DWORD ExitCode = 99;
    std::vector<std::string> Events;
    std::vector<std::string> Boxes() const {
        std::vector<std::string> Result;
        for (const auto& Event : Events)
            if (Event.rfind("box|", 0) == 0) Result.push_back(Event);
        return Result;
    }
    std::string Value(const std::string& Key) const {
        for (const auto& Event : Events)
            if (Event.rfind(Key + "|", 0) == 0) return Event.substr(Key.size() + 1);
        return "(none)";
    }
    bool Has(const std::string& Event) const {
        return std::find(Events.begin(), Events.end(), Event) != Events.end();
    }
};

std::string Joined(const std::vector<std::string>& Events) {
    std::string Result;
    for (const auto& Event : Events)
        Result += (Result.empty() ? "" : " / ") + Event;
    return Result;
}

TRun RunCase(const TCase& Case) {
    {
        std::ofstream Out(PathJoin(Case.Dir, "child.txt"));
        for (const auto& Setting : Case.Settings)
            Out << Setting.first << "=" << Setting.second << "\n";
    }
    const std::string Command =
        "\"" + PathJoin(Case.Disk(1), "SETUP.EXE") + "\" --child \"" + Case.Dir + "\"";
    TRun Run;
    Run.ExitCode = RunForEvents(Command, PathJoin(Case.Dir, "log.txt"), Run.Events);
    return Run;
}

const std::string Terminated =
    "box|backdrop|Pictavorn|The Installation process has been terminated.";
const std::string Question = "box|none|Pictavorn|Pictavorn has been successfully installed.\r\n"
                             "\r\nDo you wish to run Pictavorn?";
const std::string Confirm =
    "box|none|Exit Pictavorn|Do you really want to terminate the Setup program?";
const std::string WrongDisk = "box|copying||This is not the appropriate disk.\r\n"
                              "Please insert the correct disk and Press Enter";
std::string Prompt(int Disk) {
    return "box|copying|Pictavorn|Please Insert Disk number " + std::to_string(Disk);
}

bool IsHelp(const std::string& Name) {
    std::string Upper = Name;
    for (char& C : Upper)
        C = static_cast<char>(toupper(static_cast<unsigned char>(C)));
    return Upper.size() > 4 && Upper.substr(Upper.size() - 4) == ".HLP";
}

// Where a product file ends up after a complete run.
std::string Installed(const TCase& Case, const std::string& Name) {
    return PathJoin(IsHelp(Name) ? HelpDir() : Case.Dest, Name);
}

void ExpectInstalled(const TCase& Case, const TProduct& Product) {
    const TBytes Main = ReadBytes(PathJoin(Case.Dest, MainExeName));
    EXPECT_EQ(Main.size(), Product.Main.size()); // truncated at the first entry's offset
    EXPECT_TRUE(Main == Product.Main) << "the main program differs";
    for (const auto& File : Product.Files)
        EXPECT_TRUE(ReadBytes(Installed(Case, File.Name)) == File.Bytes)
            << File.Name << " differs or is missing";
    EXPECT_EQ(SizeOf(PathJoin(Case.Dest, ArchiveName)), -1) << "the archive is still there";
}

void ExpectNothingInstalled(const TCase& Case, const TProduct& Product) {
    EXPECT_EQ(SizeOf(PathJoin(Case.Dest, ArchiveName)), -1) << "the archive is still there";
    EXPECT_EQ(SizeOf(PathJoin(Case.Dest, MainExeName)), -1) << "the main program is still there";
    for (const auto& File : Product.Files)
        EXPECT_EQ(SizeOf(Installed(Case, File.Name)), -1) << File.Name;
}

void RemoveHelpFiles(const TProduct& Product) {
    for (const auto& File : Product.Files)
        if (IsHelp(File.Name)) DeleteFileA(PathJoin(HelpDir(), File.Name).c_str());
}

// A small product of the real one's shape: the main program, a help file, libraries.
TProduct SmallProduct(const std::string& Help) {
    TProduct Product;
    Product.Main = MakeBytes(30000, 1);
    Product.Files = {{"Uninstal.exe", MakeBytes(9000, 2)},
                     {"PICTCORE.DLL", MakeBytes(12000, 3)},
                     {Help, MakeBytes(7000, 4)},
                     {"Busy.ani", MakeBytes(500, 5)}};
    return Product;
}

// ---- the demo product, laid out by the disk tool at build time -------------------------

std::string WindowsPath(std::string UnixPath) {
    std::replace(UnixPath.begin(), UnixPath.end(), '/', '\\');
    return "Z:" + UnixPath;
}

std::string DemoDir() {
    return WindowsPath(PV_DEMO_DIR);
}

std::string DemoDisks() {
    return WindowsPath(PV_DEMO_DISKS);
}

// The demo product from its description: the main program, then the table's files in order.
TProduct DemoProduct() {
    static TProduct Product;
    if (!Product.Main.empty()) return Product;
    std::ifstream In(PathJoin(DemoDir(), "product.txt"));
    std::string Line;
    bool First = true;
    while (std::getline(In, Line)) {
        while (!Line.empty() && isspace(static_cast<unsigned char>(Line.back())))
            Line.pop_back();
        if (Line.empty() || Line[0] == '#') continue;
        std::replace(Line.begin(), Line.end(), '/', '\\');
        const TBytes Bytes = ReadBytes(PathJoin(DemoDir(), Line));
        if (First) {
            Product.Main = Bytes;
            First = false;
        } else {
            Product.Files.push_back({Line.substr(Line.find_last_of('\\') + 1), Bytes});
        }
    }
    return Product;
}

// The demo disks for a case: the tool's volumes, and this program with the tool's integrity
// record and table (or its table alone, as a set made before the record).
void PutDemo(TCase& Case, bool OneFolder = false, bool WithRecord = true) {
    const TBytes Tool = ReadBytes(PathJoin(PathJoin(DemoDisks(), "disk1"), "SETUP.EXE"));
    const size_t Tail = IntegrityTailSize(Tool.size());
    TFileTable Table;
    std::string Why;
    ASSERT_TRUE(ParseFileTable(Tool.data() + Tool.size() - Tail, Tail, Tool.size(), Table, Why))
        << Why;
    ASSERT_EQ(FindIntegrityRecord(Tool.data() + Tool.size() - Tail, Tail, Case.Record, Why),
              TRecordFound::Valid)
        << Why;
    Case.TableBytes = BuildFileTable(Table);
    if (WithRecord) {
        Case.PutSetup(Case.Record, Case.TableBytes);
    } else {
        Case.PutSetup(Case.TableBytes);
    }
    for (int Number = 1; Number <= 2; ++Number) {
        const std::string Name = "Pictavor.00" + std::to_string(Number);
        const std::string From =
            PathJoin(PathJoin(DemoDisks(), "disk" + std::to_string(Number)), Name);
        ASSERT_TRUE(CopyFileA(
            From.c_str(), (OneFolder ? PathJoin(Case.Disk(1), Name) : Case.Volume(Number)).c_str(),
            FALSE))
            << From;
    }
    Case.Settings["total"] = std::to_string(Table.UnpackedSize);
}

} // namespace

// The demo set with its integrity record and, as a set made before the record, without it:
// both install with no message but the disk prompt and the question. The checks' cost shows in
// the time from the copying dialog to the group dialog, five runs of each, taken in turn.
TEST(Package, DemoFromTwoDisksInTime) {
    const TProduct Product = DemoProduct();
    ASSERT_FALSE(Product.Main.empty()) << "no demo product at " << DemoDir();
    ASSERT_EQ(Product.Files.size(), 15u);
    std::vector<long> Times[2], Cpu[2];
    for (int Round = 0; Round < 5; ++Round) {
        for (int Turn = 0; Turn < 2; ++Turn) {
            const int Checked = (Round + Turn) % 2; // each kind goes first in every other round
            SCOPED_TRACE(Checked ? "with the integrity record" : "without a record");
            TCase Case(Checked ? "demo" : "demo-without-record");
            PutDemo(Case, false, Checked == 1);
            Case.Settings["prompts"] = "i";
            const TRun Run = RunCase(Case);
            EXPECT_EQ(Run.ExitCode, 0u);
            EXPECT_EQ(Joined(Run.Boxes()), Joined({Prompt(2), Question}));
            EXPECT_TRUE(Run.Has("group"));
            ExpectInstalled(Case, Product);
            EXPECT_EQ(SizeOf(PathJoin(Case.Dest, MainExeName)), 727552);
            EXPECT_EQ(SizeOf(PathJoin(HelpDir(), "Pictavrn.HLP")), 612352);
            EXPECT_EQ(SizeOf(PathJoin(Case.Dest, "Pictavrn.HLP")), -1);
            const long Ms = std::atol(Run.Value("elapsed").c_str());
            EXPECT_GT(Ms, 0); // the figure is printed below, never held to a limit
            Times[Checked].push_back(Ms);
            Cpu[Checked].push_back(std::atol(Run.Value("cpu").c_str()));
            RemoveHelpFiles(Product);
        }
    }
    for (auto* Figures : {Times, Cpu})
        for (int Checked = 0; Checked < 2; ++Checked)
            std::sort(Figures[Checked].begin(), Figures[Checked].end());
    // The fastest run is the one least disturbed by the rest of the machine.
    for (size_t At : {size_t(2), size_t(0)}) {
        const double With = Times[1][At] / 1000.0, Without = Times[0][At] / 1000.0;
        std::printf("copying dialog to group dialog, demo product from two disks (%s of 5): "
                    "%.3f s with the integrity checks, %.3f s without, %+.1f %%; "
                    "processor time %ld ms with, %ld ms without\n",
                    At ? "median" : "fastest", With, Without, 100.0 * (With - Without) / Without,
                    Cpu[1][At], Cpu[0][At]);
    }
    // What the checks add, measured apart from the machine's load: the CRC over every byte
    // checked (the volumes as copied, the files as split, the main program read back once
    // truncated) at this build's speed.
    TCase Case("demo-record");
    PutDemo(Case);
    double Checked = static_cast<double>(Product.Stream().size());
    for (const TVolumeCheck& Volume : Case.Record.Volumes)
        Checked += Volume.Length;
    const TBytes Block = MakeBytes(1 << 22, 5);
    LARGE_INTEGER Frequency, Start, End;
    QueryPerformanceFrequency(&Frequency);
    double Fastest = 1e9;
    uint32_t Crc = 0;
    for (int Round = 0; Round < 5; ++Round) {
        QueryPerformanceCounter(&Start);
        Crc = Crc32Update(Crc, Block.data(), Block.size());
        QueryPerformanceCounter(&End);
        Fastest = std::min(Fastest, static_cast<double>(End.QuadPart - Start.QuadPart) /
                                        static_cast<double>(Frequency.QuadPart));
    }
    const double PerByte = Fastest / static_cast<double>(Block.size());
    std::printf("the checks' CRC: %.2f MB at %.0f MB/s = %.1f ms, %.1f %% of the fastest run "
                "without checks (crc %08X)\n",
                Checked / 1e6, 1e-6 / PerByte, 1000.0 * Checked * PerByte,
                100.0 * Checked * PerByte / (Times[0][0] / 1000.0), Crc);
}

TEST(Package, DemoVolumesInOneFolder) {
    const TProduct Product = DemoProduct();
    TCase Case("demo-one-folder");
    PutDemo(Case, true);
    const TRun Run = RunCase(Case);
    EXPECT_EQ(Joined(Run.Boxes()), Joined({Question}));
    ExpectInstalled(Case, Product);
    RemoveHelpFiles(Product);
}

TEST(Package, DemoCancel) {
    const TProduct Product = DemoProduct();
    struct {
        const char* Stage;
        const char* At;
        const char* Answer;
        bool Completes;
        std::vector<std::string> Boxes;
    } Rows[] = {
        {"copy", "400000", "y", false, {Confirm, Terminated}},
        {"copy", "400000", "n", true, {Confirm, Prompt(2), Question}},
        {"decode", "600000", "y", false, {Prompt(2), Confirm, Terminated}},
        {"decode", "600000", "n", true, {Prompt(2), Confirm, Question}},
        // the split runs to its end: the click waits in the queue and is never answered
        {"split", "0", "y", true, {Prompt(2), Question}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(std::string(Row.Stage) + " " + Row.Answer);
        TCase Case(std::string("demo-cancel-") + Row.Stage + Row.Answer);
        PutDemo(Case);
        // A file of an earlier installation that no step of this run wrote.
        const std::string Earlier = PathJoin(Case.Dest, "Notes.txt");
        WriteBytes(Earlier, {'k', 'e', 'e', 'p'});
        Case.Settings["prompts"] = "i";
        Case.Settings["cancel"] = Row.Stage;
        Case.Settings["cancel-at"] = Row.At;
        Case.Settings["answer"] = Row.Answer;
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Run.ExitCode, 0u);
        EXPECT_EQ(Joined(Run.Boxes()), Joined(Row.Boxes));
        EXPECT_EQ(Run.Value("cancel"), Row.Stage);
        if (Row.Completes) {
            ExpectInstalled(Case, Product);
        } else {
            ExpectNothingInstalled(Case, Product);
            EXPECT_FALSE(Run.Has("group"));
        }
        EXPECT_EQ(ReadBytes(Earlier).size(), 4u);
        RemoveHelpFiles(Product);
    }
}

TEST(Package, DiskPrompts) {
    const TProduct Product = SmallProduct("Prompts.hlp");
    struct {
        const char* Name;
        int Disks;
        bool OneFolder;
        const char* Prompts;
        bool Completes;
        std::vector<std::string> Boxes;
    } Rows[] = {
        {"one-disk", 1, false, "", true, {Question}},
        {"four-disks", 4, false, "iii", true, {Prompt(2), Prompt(3), Prompt(4), Question}},
        {"four-in-one-folder", 4, true, "", true, {Question}},
        // OK without the disk: told so, then asked again
        {"ok-without-disk", 2, false, "oi", true, {Prompt(2), WrongDisk, Prompt(2), Question}},
        // the right disk is in the drive when Cancel is pressed: it is copied all the same
        {"inserted-then-cancel", 2, false, "k", true, {Prompt(2), Question}},
        {"cancel", 2, false, "c", false, {Prompt(2), Terminated}},
        {"cancel-at-disk-3",
         4,
         false,
         "ioc",
         false,
         {Prompt(2), Prompt(3), WrongDisk, Prompt(3), Terminated}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TCase Case(std::string("prompts-") + Row.Name);
        Case.PutProduct(Product, Row.Disks, Row.OneFolder);
        Case.Settings["disks"] = std::to_string(Row.Disks);
        Case.Settings["prompts"] = Row.Prompts;
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Run.ExitCode, 0u);
        EXPECT_EQ(Joined(Run.Boxes()), Joined(Row.Boxes));
        if (Row.Completes) {
            ExpectInstalled(Case, Product);
        } else {
            ExpectNothingInstalled(Case, Product);
        }
        RemoveHelpFiles(Product);
    }
}

// The output blocks and the meter: 2,048 + 2,048 + 904 bytes for 5,000, the meter at 41 and
// then 82 percent, where it stays, since the last block goes out through the flush.
TEST(Package, OutputBlocksAndMeter) {
    struct {
        const char* Name;
        size_t Main;
        std::vector<size_t> Files;
        const char* Writes;
        const char* Meter;
        bool Counted; // the procedure variables turned to procedures that count and pass on
    } Rows[] = {
        {"5000", 1000, {2000, 2000}, "2048@0,2048@41,904@82", "82", false},
        {"8192", 2000, {2048, 2049, 2048, 47}, "2048@0,2048@25,2048@50,2048@75", "75", false},
        {"no-entries", 3000, {}, "2048@0,952@68", "68", false},
        {"counted", 1000, {2000, 2000}, "2048@0,2048@41,904@82", "82", true},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TProduct Product;
        Product.Main = MakeBytes(Row.Main, 7);
        for (size_t i = 0; i < Row.Files.size(); ++i)
            Product.Files.push_back(
                {"F" + std::to_string(i) + ".bin", MakeBytes(Row.Files[i], 8 + i)});
        TCase Case(std::string("blocks-") + Row.Name);
        Case.PutProduct(Product, 1);
        Case.Settings["disks"] = "1";
        if (Row.Counted) Case.Settings["procs"] = "counted";
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Joined(Run.Boxes()), Joined({Question}));
        EXPECT_EQ(Run.Value("writes"), Row.Writes);
        EXPECT_EQ(Run.Value("meter"), Row.Meter);
        ExpectInstalled(Case, Product);
        // Every byte went through what the variables hold; the final flush is the step's own.
        const std::string Requests = Run.Value("requests");
        const size_t Comma = Requests.find(',');
        const long Reads = std::atol(Requests.substr(0, Comma).c_str());
        const long Written = std::atol(Requests.substr(Comma + 1).c_str());
        if (Row.Counted) {
            EXPECT_GT(Reads, 0);
            EXPECT_EQ(Written, Product.Table().UnpackedSize);
        } else {
            EXPECT_EQ(Requests, "0,0");
        }
    }
}

// Entry sizes around the copy block, the help file in lower case, the protected extensions
// and a name without a dot.
TEST(Package, SplitEdgeCases) {
    TProduct Product;
    Product.Main = MakeBytes(3795, 11);
    Product.Files = {{"DATA.DTP", MakeBytes(2048, 12)}, {"x.lib", MakeBytes(2049, 13)},
                     {"X.DLL", MakeBytes(4096, 14)},    {"Edge.hlp", MakeBytes(300, 15)},
                     {"README", MakeBytes(2047, 16)},   {"Empty.dat", {}},
                     {"New.lib", MakeBytes(100, 17)}};
    TCase Case("split-edges");
    Case.PutProduct(Product, 2);
    Case.Settings["prompts"] = "i";
    const TBytes Old = {'o', 'l', 'd'};
    for (const char* Name : {"DATA.DTP", "x.lib", "X.DLL"})
        WriteBytes(PathJoin(Case.Dest, Name), Old);
    const TRun Run = RunCase(Case);
    EXPECT_EQ(Joined(Run.Boxes()), Joined({Prompt(2), Question}));
    EXPECT_EQ(ReadBytes(PathJoin(Case.Dest, "DATA.DTP")), Old);
    EXPECT_EQ(ReadBytes(PathJoin(Case.Dest, "x.lib")), Old);
    TProduct Replaced = Product;
    Replaced.Files.erase(Replaced.Files.begin(), Replaced.Files.begin() + 2);
    ExpectInstalled(Case, Replaced); // X.DLL replaced, the rest as they should be
    EXPECT_EQ(SizeOf(PathJoin(HelpDir(), "Edge.hlp")), 300);
    EXPECT_EQ(SizeOf(PathJoin(Case.Dest, "Edge.hlp")), -1);
    RemoveHelpFiles(Product);
}

// Faults end in the error message and the abort path, with nothing of the user's lost.
TEST(Package, Faults) {
    const TProduct Product = SmallProduct("Faults.hlp");
    struct {
        const char* Name;
        const char* Error; // the start of the reported error
        const char* Names; // and a part of it that names the file
    } Rows[] = {
        // a set made before the integrity record: the decoder finds the archive short
        {"truncated-volume-2", "The archive ", "Pictavor._MQ ended before all 58500 bytes"},
        {"missing-volume-1", "Cannot open ", "Pictavor.001:\r\n"},
        {"worn-record", "Disk 1 is damaged or unreadable: the end of ",
         "SETUP.EXE is not as the disks were made.\r\nIts integrity record is damaged (check "
         "value).\r\nPlease start the setup again from a good copy of disk 1."},
        // a set whose program says it has a record: a record worn where it ends (its length
        // and signature), with a worn disk 2 that it would have caught, or one cut off
        {"record-worn-at-its-end", "Disk 1 is damaged or unreadable: the end of ",
         "SETUP.EXE is not as the disks were made.\r\nIts integrity record is missing.\r\n"
         "Please start the setup again from a good copy of disk 1."},
        {"record-cut-off", "Disk 1 is damaged or unreadable: the end of ",
         "SETUP.EXE is not as the disks were made.\r\nIts integrity record is missing."},
        {"damaged-table", "Cannot read the file table of ",
         "SETUP.EXE:\r\nEntry 2 of the file table"},
        {"archive-gone", "Cannot open ", "Pictavor._MQ:\r\n"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TCase Case(std::string("fault-") + Row.Name);
        const std::string Name = Row.Name;
        Case.WithRecord = Name != "truncated-volume-2";
        Case.PutProduct(Product, 2);
        Case.Settings["prompts"] = "i";
        if (Name == "worn-record") {
            TBytes Tail = BuildIntegrityRecord(Case.Record, Case.TableBytes);
            Tail[5] ^= 0xFF;
            Tail.insert(Tail.end(), Case.TableBytes.begin(), Case.TableBytes.end());
            Case.PutSetup(Tail);
        } else if (Name == "record-worn-at-its-end") {
            TBytes Tail = BuildIntegrityRecord(Case.Record, Case.TableBytes);
            for (size_t At = Tail.size() - 16; At < Tail.size(); ++At)
                Tail[At] ^= 0xFF;
            Tail.insert(Tail.end(), Case.TableBytes.begin(), Case.TableBytes.end());
            Case.PutSetup(Tail, true);
            TBytes Volume = ReadBytes(Case.Volume(2));
            for (size_t At = Volume.size() / 2; At < Volume.size() / 2 + 20; ++At)
                Volume[At] ^= 0xFF;
            WriteBytes(Case.Volume(2), Volume);
        } else if (Name == "record-cut-off") {
            Case.PutSetup(Case.TableBytes, true);
        } else if (Name == "truncated-volume-2") {
            TBytes Volume = ReadBytes(Case.Volume(2));
            Volume.resize(Volume.size() - 1000);
            WriteBytes(Case.Volume(2), Volume);
        } else if (Name == "missing-volume-1") {
            DeleteFileA(Case.Volume(1).c_str());
        } else if (Name == "damaged-table") {
            TFileTable Table = Product.Table();
            Table.Entries[1].Name = "..";
            Case.PutSetup(BuildFileTable(Table));
        } else {
            Case.Settings["archive"] = "gone"; // deleted as the unpacking dialog opens
        }
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Run.ExitCode, 0u);
        const std::vector<std::string> Boxes = Run.Boxes();
        ASSERT_GE(Boxes.size(), 2u) << Joined(Boxes);
        const std::string& Error = Boxes[Boxes.size() - 2];
        EXPECT_EQ(Error.rfind(std::string("box|backdrop|Pictavorn|") + Row.Error, 0), 0u) << Error;
        EXPECT_NE(Error.find(Row.Names), std::string::npos) << Error;
        EXPECT_EQ(Boxes.back(), Terminated);
        EXPECT_FALSE(Run.Has("group"));
        ExpectNothingInstalled(Case, Product);
        RemoveHelpFiles(Product);
    }
}

// A table whose second entry carries a name that the disk tool refuses is damaged: the error
// names the entry, and the run takes the abort path before anything is copied.
TEST(Package, RefusedNames) {
    const TProduct Product = SmallProduct("Names.hlp");
    struct {
        const char* Name;
        const char* Why;
    } Rows[] = {
        {"aux.dat", "is the name of a device."},
        {"a?b.txt", "holds the character ?, which file names cannot carry."},
        {"a\x01b.txt", "holds a control character."},
        {"readme.", "ends in a dot or a space."},
        {"bad\x81.dat", "holds a byte that code page 1252 does not define."},
        {"UNINSTAL.EXE", "is the name of an earlier file, Uninstal.exe, without regard to case."},
        {"pictavorn.exe", "is the main program's name, Pictavorn.Exe."},
        {"PICTAVOR._mq", "is the name of the setup's archive, Pictavor._MQ."},
        {"PICTAV~1.EXE", "has the shape of a short name that Windows makes for a long one (a ~ "
                         "and digits), so it could stand for another file."},
        {"CONOUT$.TXT", "is the name of a device."},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        TCase Case("refused-name");
        Case.PutProduct(Product, 2);
        Case.Settings["prompts"] = "i";
        TFileTable Table = Product.Table();
        Table.Entries[1].Name = Row.Name;
        Case.PutSetup(BuildFileTable(Table));
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Run.ExitCode, 0u);
        const std::vector<std::string> Boxes = Run.Boxes();
        ASSERT_EQ(Boxes.size(), 2u) << Joined(Boxes);
        EXPECT_EQ(Boxes[0].rfind("box|backdrop|Pictavorn|Cannot read the file table of ", 0), 0u)
            << Boxes[0];
        const std::string Entry =
            std::string("SETUP.EXE:\r\nEntry 2 of the file table, \"") + Row.Name + "\", ";
        EXPECT_NE(Boxes[0].find(Entry + Row.Why), std::string::npos) << Boxes[0];
        EXPECT_EQ(Boxes[1], Terminated);
        EXPECT_FALSE(Run.Has("group"));
        ExpectNothingInstalled(Case, Product);
    }
}

std::string DamagedDisk(int Disk, const std::string& Why) {
    const std::string Number = std::to_string(Disk);
    return "box|copying|Pictavorn|Disk " + Number + " (Pictavor.00" + Number +
           ") is damaged or unreadable:\r\n" + Why + "\r\n\r\nPut disk " + Number +
           ", or a good copy of it, in the drive and press OK to copy it again, or press Cancel "
           "to end the installation.";
}

const std::string NotOfTheSet = "its contents are not those of this installation set.";

// A worn disk is named as it is copied: OK with a good copy in the drive completes the
// installation byte for byte, Cancel takes the abort path. Disk 1 is checked the same way,
// a disk of another set of the right length is caught, and a failing read is asked about with
// the system's text.
TEST(Package, DamagedDisks) {
    const TProduct Product = SmallProduct("Damaged.hlp");
    const std::string ReadError = SystemErrorText(ERROR_CRC);
    struct {
        const char* Name;
        int Volume;       // the worn volume
        const char* Wear; // s, m, e: 20 bytes inverted at the start, middle, last byte only;
                          // o: another set's volume of the same length; f: a failing read
        const char* Answers;
        bool Completes;
        std::vector<std::string> Boxes;
    } Rows[] = {
        {"2-start-ok", 2, "s", "r", true, {Prompt(2), DamagedDisk(2, NotOfTheSet), Question}},
        {"2-middle-ok", 2, "m", "r", true, {Prompt(2), DamagedDisk(2, NotOfTheSet), Question}},
        {"2-last-byte-ok", 2, "e", "r", true, {Prompt(2), DamagedDisk(2, NotOfTheSet), Question}},
        {"2-same-disk-twice",
         2,
         "m",
         "or",
         true,
         {Prompt(2), DamagedDisk(2, NotOfTheSet), DamagedDisk(2, NotOfTheSet), Question}},
        {"2-cancel", 2, "m", "c", false, {Prompt(2), DamagedDisk(2, NotOfTheSet), Terminated}},
        {"2-quit", 2, "m", "q", false, {Prompt(2), DamagedDisk(2, NotOfTheSet), Terminated}},
        {"2-other-set", 2, "o", "r", true, {Prompt(2), DamagedDisk(2, NotOfTheSet), Question}},
        {"2-read-fails", 2, "f", "o", true, {Prompt(2), DamagedDisk(2, ReadError), Question}},
        {"1-middle-ok", 1, "m", "r", true, {DamagedDisk(1, NotOfTheSet), Prompt(2), Question}},
        {"1-last-byte-ok", 1, "e", "r", true, {DamagedDisk(1, NotOfTheSet), Prompt(2), Question}},
        {"1-cancel", 1, "m", "c", false, {DamagedDisk(1, NotOfTheSet), Terminated}},
        {"1-read-fails", 1, "f", "o", true, {DamagedDisk(1, ReadError), Prompt(2), Question}},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TCase Case(std::string("damaged-") + Row.Name);
        Case.PutProduct(Product, 2);
        Case.KeepGoodVolumes(2);
        const std::string Earlier = PathJoin(Case.Dest, "Notes.txt");
        WriteBytes(Earlier, {'k', 'e', 'e', 'p'});
        TBytes Volume = ReadBytes(Case.Volume(Row.Volume));
        const std::string Wear = Row.Wear;
        const size_t Middle = Volume.size() / 2;
        if (Wear == "s" || Wear == "m") {
            for (size_t At = Wear == "s" ? 0 : Middle; At < (Wear == "s" ? 20 : Middle + 20); ++At)
                Volume[At] ^= 0xFF;
        } else if (Wear == "e") {
            Volume.back() ^= 0xFF;
        } else if (Wear == "o") {
            Volume = MakeBytes(Volume.size(), 99);
        } else {
            Case.Settings["faults"] = "1";
            Case.Settings["fault-volume"] = std::to_string(Row.Volume);
            Case.Settings["fault-at"] = "2048"; // the second block: the first is in the archive
        }
        WriteBytes(Case.Volume(Row.Volume), Volume);
        Case.Settings["prompts"] = "i";
        Case.Settings["damaged"] = Row.Answers;
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Run.ExitCode, 0u);
        EXPECT_EQ(Joined(Run.Boxes()), Joined(Row.Boxes));
        EXPECT_EQ(Run.Value("errormode"),
                  std::to_string(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
        if (Row.Completes) {
            ExpectInstalled(Case, Product);
            EXPECT_TRUE(Run.Has("group"));
        } else {
            ExpectNothingInstalled(Case, Product);
            EXPECT_FALSE(Run.Has("group"));
        }
        EXPECT_EQ(ReadBytes(Earlier).size(), 4u);
        RemoveHelpFiles(Product);
    }
}

// The split checks what it writes, and the main program where it lies once truncated: a file
// that does not match after the disks did is named, not installed, and the run takes the abort
// path instead of the success question. Files already split out and checked stay.
TEST(Package, SplitCheck) {
    const TProduct Product = SmallProduct("Split.hlp");
    const TFileTable Table = Product.Table();
    struct {
        const char* Name;
        const char* Spoiled; // the file named
        size_t FilesKept;    // the table's files before it
    } Rows[] = {
        {"a-file", "PICTCORE.DLL", 1},
        {"the-last-file", "Busy.ani", 3},
        // checked where it lies, after the split and the truncation
        {"the-main-program", nullptr, 4},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TCase Case(std::string("split-check-") + Row.Name);
        Case.PutProduct(Product, 2);
        Case.Settings["prompts"] = "i";
        std::string Named;
        if (Row.Spoiled) {
            for (const auto& Entry : Table.Entries)
                if (Entry.Name == Row.Spoiled)
                    Case.Settings["spoil-at"] = std::to_string(Entry.Offset + Entry.Size - 1);
            Named = Installed(Case, Row.Spoiled);
        } else {
            // The main program decodes otherwise than the set was made.
            TIntegrityRecord Record = Case.Record;
            Record.MainCrc ^= 1;
            Case.PutSetup(Record, Case.TableBytes);
            Named = PathJoin(Case.Dest, MainExeName);
        }
        const TRun Run = RunCase(Case);
        EXPECT_EQ(Run.ExitCode, 0u);
        const std::vector<std::string> Boxes = Run.Boxes();
        ASSERT_EQ(Boxes.size(), 3u) << Joined(Boxes);
        EXPECT_EQ(Boxes[1], "box|backdrop|Pictavorn|The file " + Named +
                                " was not unpacked correctly: its contents do not match the "
                                "installation set.\r\nThe drive or the destination may be "
                                "failing; the installation cannot go on.");
        EXPECT_EQ(Boxes[2], Terminated);
        EXPECT_FALSE(Run.Has("group"));
        EXPECT_EQ(SizeOf(Named), -1);
        EXPECT_EQ(SizeOf(PathJoin(Case.Dest, MainExeName)), -1);
        EXPECT_EQ(SizeOf(PathJoin(Case.Dest, ArchiveName)), -1);
        for (size_t i = 0; i < Product.Files.size(); ++i) {
            const std::string Path = Installed(Case, Product.Files[i].Name);
            if (i < Row.FilesKept) {
                EXPECT_TRUE(ReadBytes(Path) == Product.Files[i].Bytes) << Path;
            } else {
                EXPECT_EQ(SizeOf(Path), -1) << Path;
            }
        }
        RemoveHelpFiles(Product);
    }
}

std::string TargetFailed(const std::string& Path, const std::string& Reason) {
    return "box|unpacking|Pictavorn|The file " + Path + " could not be installed:\r\n" + Reason +
           "\r\n\r\nPlease close Pictavorn and any program that may use this file, then press "
           "Retry.";
}

// A product file held open by a running program, as on a reinstallation while the product
// runs: named with Retry and Cancel. Retry tries the same file again; Cancel, or a quit, ends
// the run on the abort path, never in the success question. A help file whose place in the
// Help folder is taken goes to the destination instead; an existing .LIB stays untouched.
TEST(Package, TargetThatCannotBeCreated) {
    const TProduct Product = SmallProduct("Taken.hlp");
    const std::string InUse = SystemErrorText(ERROR_SHARING_VIOLATION);
    struct {
        const char* Name;
        const char* Answers; // at the message: r Retry, u let go and Retry, c Cancel, q quit
        bool Completes;
        int Messages; // how many times the file is named
    } Rows[] = {
        {"released-then-retry", "u", true, 1},
        {"retry-still-held-then-released", "ru", true, 2},
        {"cancel", "c", false, 1},
        {"retry-then-cancel", "rc", false, 2},
        {"quit", "q", false, 1},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TProduct WithLib = Product;
        WithLib.Files.push_back({"Brushes.lib", MakeBytes(800, 6)});
        TCase Case(std::string("target-in-use-") + Row.Name);
        Case.PutProduct(WithLib, 2);
        Case.Settings["prompts"] = "i";
        Case.Settings["target"] = Row.Answers;
        const std::string Locked = PathJoin(Case.Dest, "PICTCORE.DLL");
        const TBytes Old = {'o', 'l', 'd'};
        WriteBytes(Locked, Old);
        Case.Settings["hold"] = Locked; // by the child, which lets go at u
        const std::string Lib = PathJoin(Case.Dest, "Brushes.lib");
        WriteBytes(Lib, {'m', 'i', 'n', 'e'});
        const std::string TakenHelp = PathJoin(HelpDir(), "Taken.hlp");
        CreateDirectoryA(TakenHelp.c_str(), nullptr); // a folder where the help file would go
        const TRun Run = RunCase(Case);
        RemoveDirectoryA(TakenHelp.c_str());
        EXPECT_EQ(Run.ExitCode, 0u);
        std::vector<std::string> Boxes = {Prompt(2)};
        for (int Message = 0; Message < Row.Messages; ++Message)
            Boxes.push_back(TargetFailed(Locked, InUse));
        Boxes.push_back(Row.Completes ? Question : Terminated);
        EXPECT_EQ(Joined(Run.Boxes()), Joined(Boxes));
        EXPECT_EQ(ReadBytes(Lib).size(), 4u);
        EXPECT_TRUE(ReadBytes(PathJoin(Case.Dest, "Uninstal.exe")) == Product.Files[0].Bytes);
        if (Row.Completes) {
            EXPECT_TRUE(Run.Has("group"));
            EXPECT_TRUE(ReadBytes(PathJoin(Case.Dest, "Taken.hlp")) == Product.Files[2].Bytes);
            TProduct Rest = Product;
            Rest.Files.erase(Rest.Files.begin() + 2);
            ExpectInstalled(Case, Rest);
        } else {
            EXPECT_FALSE(Run.Has("group"));
            EXPECT_EQ(ReadBytes(Locked), Old);
            EXPECT_EQ(SizeOf(PathJoin(Case.Dest, MainExeName)), -1);
            EXPECT_EQ(SizeOf(PathJoin(Case.Dest, ArchiveName)), -1);
            EXPECT_EQ(SizeOf(PathJoin(Case.Dest, "Taken.hlp")), -1); // after the file in use
        }
    }
}

// A destination that fills up, on a small disk of its own (drive P:, set up by the bench).
TEST(Package, DestinationFillsUp) {
    const std::string Disk = "P:\\";
    if (SizeOf(PathJoin(Disk, "small-disk.txt")) < 0)
        GTEST_SKIP() << "no small disk at P: (it needs a tmpfs mount, see smalldisk.sh)";
    TProduct Product;
    Product.Main = MakeBytes(20000, 21);
    for (int i = 0; i < 4; ++i)
        Product.Files.push_back({"Part" + std::to_string(i) + ".dll", MakeBytes(60000, 22 + i)});
    const int64_t Stream = static_cast<int64_t>(Product.Stream().size());
    struct {
        const char* Name;
        bool WhileDecoding;
        const char* Failing;
        size_t SplitFilesKept;
        const char* Box; // how the failing file is told
    } Rows[] = {
        // the archive fits, half of the unpacked file does
        {"while-decoding", true, MainExeName.c_str(), 0, "box|backdrop|Pictavorn|Cannot write "},
        // the unpacked file fits beside the archive, the files split out of it two and a half:
        // asked with Retry, answered Cancel
        {"while-splitting", false, "Part2.dll", 2, "box|unpacking|Pictavorn|The file "},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TCase Case(std::string("full-") + Row.Name);
        const std::string Dest = PathJoin(Disk, Row.Name);
        RemoveTree(Dest);
        CreateDirectoryA(Dest.c_str(), nullptr);
        Case.Settings["dest"] = Dest;
        Case.PutProduct(Product, 2);
        Case.Settings["prompts"] = "i";
        Case.Settings["target"] = "c";
        ASSERT_LT(Case.ArchiveSize, 140000u); // so that the unpacked file fits beside it
        const int64_t Room = Row.WhileDecoding ? static_cast<int64_t>(Case.ArchiveSize) + Stream / 2
                                               : Stream + 150000;
        // The user's own file takes the rest of the disk.
        const std::string Filler = PathJoin(Disk, "filler.bin");
        DeleteFileA(Filler.c_str());
        ULARGE_INTEGER Free;
        ASSERT_TRUE(GetDiskFreeSpaceExA(Disk.c_str(), &Free, nullptr, nullptr));
        const int64_t FillerSize = static_cast<int64_t>(Free.QuadPart) - Room;
        ASSERT_GT(FillerSize, 0);
        WriteBytes(Filler, TBytes(static_cast<size_t>(FillerSize), 0x5A));
        const TRun Run = RunCase(Case);
        const std::vector<std::string> Boxes = Run.Boxes();
        ASSERT_EQ(Boxes.size(), 3u) << Joined(Boxes);
        EXPECT_EQ(Boxes[1].rfind(Row.Box + PathJoin(Dest, Row.Failing), 0), 0u) << Boxes[1];
        EXPECT_EQ(Boxes[2], Terminated);
        EXPECT_EQ(SizeOf(PathJoin(Dest, ArchiveName)), -1);
        EXPECT_EQ(SizeOf(PathJoin(Dest, MainExeName)), -1);
        // Files already split out stay whole; the one that did not fit is not left half-written.
        size_t Kept = 0;
        for (const auto& File : Product.Files) {
            const std::string Path = PathJoin(Dest, File.Name);
            if (SizeOf(Path) < 0) continue;
            EXPECT_TRUE(ReadBytes(Path) == File.Bytes) << File.Name;
            ++Kept;
        }
        EXPECT_EQ(Kept, Row.SplitFilesKept);
        EXPECT_EQ(SizeOf(Filler), FillerSize);
        DeleteFileA(Filler.c_str());
        RemoveTree(Dest);
    }
}

// Every kind of file operation failing once, at its first, a middle and its last occurrence in
// each phase, in a full installation of the demo product; the user answers OK at a damaged
// disk and Retry at a file that cannot be installed. Each run ends with every file as made
// and the success question, or with a message and the abort path: never the question over a
// file that differs, never a crash or a hang. The outcomes are printed as a table.
TEST(Package, EveryFileOperationFailingInTurn) {
    const TProduct Product = DemoProduct();
    ASSERT_FALSE(Product.Main.empty()) << "no demo product at " << DemoDir();
    static const char* const Kinds[8] = {"open", "create",   "read",  "write",
                                         "seek", "truncate", "close", "delete"};
    static const char* const Phases[4] = {"", "copying", "decoding", "splitting"};
    const auto Configure = [](TCase& Case, const std::string& Fault) {
        PutDemo(Case);
        Case.Settings["prompts"] = "iiii";
        Case.Settings["damaged"] = "oooo";
        Case.Settings["target"] = "rrrr";
        Case.Settings["file-fault"] = Fault;
    };
    // A run without a fault counts the operations.
    int Counts[4][8] = {};
    {
        TCase Case("file-faults-count");
        Configure(Case, "0,-1,0");
        const TRun Run = RunCase(Case);
        ASSERT_EQ(Joined(Run.Boxes()), Joined({Prompt(2), Question}));
        ExpectInstalled(Case, Product);
        RemoveHelpFiles(Product);
        for (int Phase = 1; Phase <= 3; ++Phase)
            ASSERT_EQ(std::sscanf(Run.Value("ops" + std::to_string(Phase)).c_str(),
                                  "%d,%d,%d,%d,%d,%d,%d,%d", &Counts[Phase][0], &Counts[Phase][1],
                                  &Counts[Phase][2], &Counts[Phase][3], &Counts[Phase][4],
                                  &Counts[Phase][5], &Counts[Phase][6], &Counts[Phase][7]),
                      8);
    }
    std::vector<std::string> Table;
    for (int Phase = 1; Phase <= 3; ++Phase) {
        for (int Kind = 0; Kind < 8; ++Kind) {
            const int Count = Counts[Phase][Kind];
            char Head[64];
            std::snprintf(Head, sizeof Head, "%-9s %-8s", Phases[Phase], Kinds[Kind]);
            if (Count == 0) {
                Table.push_back(std::string(Head) + " none in this phase");
                continue;
            }
            std::vector<int> Which = {1, (Count + 1) / 2, Count};
            Which.erase(std::unique(Which.begin(), Which.end()), Which.end());
            for (int At : Which) {
                const std::string Name = std::string(Phases[Phase]) + " " + Kinds[Kind] + " " +
                                         std::to_string(At) + " of " + std::to_string(Count);
                SCOPED_TRACE(Name);
                TCase Case("file-faults");
                Configure(Case, std::to_string(Phase) + "," + std::to_string(Kind) + "," +
                                    std::to_string(At));
                const TRun Run = RunCase(Case);
                std::string Outcome;
                EXPECT_EQ(Run.ExitCode, 0u) << "98: it hung; other codes: it crashed";
                EXPECT_NE(Run.Value("fault"), "(none)") << "the operation did not fail";
                std::string Told; // the messages other than the prompt, the question and the end
                for (const std::string& Box : Run.Boxes()) {
                    if (Box == Prompt(2) || Box == Question || Box == Terminated) continue;
                    std::string Text = Box.substr(Box.find('|', Box.find('|', 4) + 1) + 1);
                    Text = Text.substr(0, Text.find("\r\n"));
                    for (const std::string& Folder : {Case.Dest, Case.Disk(1), HelpDir()})
                        for (size_t Found; (Found = Text.find(Folder + "\\")) != std::string::npos;)
                            Text.erase(Found, Folder.size() + 1);
                    Told += (Told.empty() ? "" : " / ") + Text;
                }
                if (Run.Has(Question)) {
                    // Every file as made; a help file that the Help folder did not take lies
                    // in the destination.
                    bool AsMade = ReadBytes(PathJoin(Case.Dest, MainExeName)) == Product.Main &&
                                  SizeOf(PathJoin(Case.Dest, ArchiveName)) == -1;
                    for (const auto& File : Product.Files)
                        AsMade =
                            AsMade && (ReadBytes(Installed(Case, File.Name)) == File.Bytes ||
                                       (IsHelp(File.Name) &&
                                        ReadBytes(PathJoin(Case.Dest, File.Name)) == File.Bytes));
                    EXPECT_TRUE(AsMade) << "successfully installed over a file that differs";
                    Outcome = AsMade ? "installed" : "INSTALLED, BUT NOT AS MADE";
                    if (!Told.empty()) Outcome += ", after: " + Told;
                } else {
                    const std::vector<std::string> Boxes = Run.Boxes();
                    const bool Ended =
                        !Boxes.empty() && Boxes.back() == Terminated && !Told.empty();
                    EXPECT_TRUE(Ended) << Joined(Boxes);
                    EXPECT_EQ(SizeOf(PathJoin(Case.Dest, MainExeName)), -1);
                    EXPECT_EQ(SizeOf(PathJoin(Case.Dest, ArchiveName)), -1);
                    EXPECT_FALSE(Run.Has("group"));
                    Outcome =
                        Ended ? "ended: " + Told : "NEITHER INSTALLED NOR ENDED: " + Joined(Boxes);
                }
                char Occurrence[32];
                std::snprintf(Occurrence, sizeof Occurrence, "%5d of %-5d", At, Count);
                Table.push_back(std::string(Head) + " " + Occurrence + " " + Outcome);
                RemoveHelpFiles(Product);
                for (const auto& File : Product.Files)
                    DeleteFileA(PathJoin(Case.Dest, File.Name).c_str());
            }
        }
    }
    std::printf("file faults, demo product: each kind of file operation failing once, by phase, "
                "at its first, a middle and its last occurrence:\n");
    for (const std::string& Line : Table)
        std::printf("file faults | %s\n", Line.c_str());
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return ChildMain(argv[2]);
    testing::InitGoogleTest(&argc, argv);
    CreateDirectoryA(HelpDir().c_str(), nullptr); // as on every Windows installation
    return RUN_ALL_TESTS();
}

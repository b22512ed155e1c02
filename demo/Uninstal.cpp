// The demo product's uninstaller. It removes only what the installation put there and the
// user has not made their own: a product file while its length and CRC-32 are still those
// that the generator recorded at the end of this program, the Start-menu links to the main
// program once that is gone, and the uninstall entry while it names this program. A .DTP or
// .LIB file stays (Setup never replaces one, so it may be the user's), and so does anything
// else in the folder. Every file looked at is listed as removed or kept, with the reason.
// A product file that is in use (Pictavorn still running) or cannot be removed keeps this
// program and the uninstall entry in place, so that a second run can finish the job.
// Its own file and the then-empty folder go after it has ended: a copy of it in the
// temporary folder waits for that, and the system removes the copy at the next restart.
// Plain Win32 and fixed buffers: it has to fit its 60 KB place in the product.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "demo/ProductFiles.h"
#include "demo/Wininit.h"
#include "package/Crc32.h"

namespace {

const char* const Caption = "Pictavorn Uninstall";
const char* const UninstallKey = "Software\\microsoft\\windows\\currentversion\\uninstall";
const char* const MainName = "Pictavorn.Exe";
const char* const HelpName = "Pictavrn.HLP";

// On the heap: zero-filled arrays of this size would otherwise be stored in the program file.
struct TTexts {
    char Removed[8192], Kept[8192], InUse[4096], Failed[4096], Report[28672];
    BYTE Record[32 * FileCheckEntrySize + FileCheckTailSize];
    BYTE Block[16384];
};
TTexts* Texts;
int FailedCount;
int ProductFilesLeft; // files this program should have removed and could not

struct TCheck {
    char Name[FileCheckNameSize + 1];
    DWORD Size, Crc;
};
TCheck Checks[32];
int CheckCount;

void Append(char* Text, int Size, const char* More) {
    if (lstrlenA(Text) + lstrlenA(More) < Size) lstrcatA(Text, More);
}

void Join(char* Out, const char* Dir, const char* Name) {
    lstrcpynA(Out, Dir, MAX_PATH);
    const int N = lstrlenA(Out);
    if (N && Out[N - 1] != '\\') Append(Out, MAX_PATH, "\\");
    Append(Out, MAX_PATH, Name);
}

bool EndsWithNoCase(const char* Text, const char* Tail) {
    const int N = lstrlenA(Text), T = lstrlenA(Tail);
    return N >= T && lstrcmpiA(Text + N - T, Tail) == 0;
}

// "  PATH (WHY)" on a line of its own.
void Note(char* List, int Size, const char* Path, const char* Why) {
    Append(List, Size, "  ");
    Append(List, Size, Path);
    if (Why) {
        Append(List, Size, " (");
        Append(List, Size, Why);
        Append(List, Size, ")");
    }
    Append(List, Size, "\r\n");
}

void NoteKept(const char* Path, const char* Why) {
    Note(Texts->Kept, sizeof Texts->Kept, Path, Why);
}

void NoteRemoved(const char* Path) {
    Note(Texts->Removed, sizeof Texts->Removed, Path, nullptr);
}

void Say(const char* More) {
    Append(Texts->Report, sizeof Texts->Report, More);
}

void NoteFailed(const char* Path, DWORD Error) {
    char Text[256] = {};
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Error,
                        0, Text, sizeof Text, nullptr))
        wsprintfA(Text, "system error %lu", Error);
    for (int N = lstrlenA(Text); N && (Text[N - 1] == '\r' || Text[N - 1] == '\n'); --N)
        Text[N - 1] = 0;
    Note(Texts->Failed, sizeof Texts->Failed, Path, Text);
    ++FailedCount;
}

DWORD Get32(const BYTE* Bytes) {
    return Bytes[0] | Bytes[1] << 8 | Bytes[2] << 16 | static_cast<DWORD>(Bytes[3]) << 24;
}

// The record of the installed files at the end of this program's own file.
bool ReadChecks(const char* Self) {
    const HANDLE File =
        CreateFileA(Self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (File == INVALID_HANDLE_VALUE) return false;
    BYTE* const Record = Texts->Record;
    const DWORD Length = GetFileSize(File, nullptr);
    DWORD Read = 0;
    bool Found = false;
    if (Length != INVALID_FILE_SIZE && Length >= FileCheckTailSize &&
        SetFilePointer(File, static_cast<LONG>(Length - FileCheckTailSize), nullptr, FILE_BEGIN) !=
            INVALID_SET_FILE_POINTER &&
        ReadFile(File, Record, FileCheckTailSize, &Read, nullptr) && Read == FileCheckTailSize &&
        CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, reinterpret_cast<char*>(Record + 4), 8,
                       FileCheckMagic, 8) == CSTR_EQUAL) {
        CheckCount = static_cast<int>(Get32(Record));
        const DWORD Size = static_cast<DWORD>(CheckCount) * FileCheckEntrySize;
        Found = CheckCount > 0 && CheckCount <= 32 && Size + FileCheckTailSize <= Length &&
                SetFilePointer(File, static_cast<LONG>(Length - FileCheckTailSize - Size), nullptr,
                               FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                ReadFile(File, Record, Size, &Read, nullptr) && Read == Size;
    }
    CloseHandle(File);
    for (int I = 0; Found && I < CheckCount; ++I) {
        const BYTE* Entry = Record + I * FileCheckEntrySize;
        lstrcpynA(Checks[I].Name, reinterpret_cast<const char*>(Entry), FileCheckNameSize + 1);
        Checks[I].Size = Get32(Entry + FileCheckNameSize);
        Checks[I].Crc = Get32(Entry + FileCheckNameSize + 4);
    }
    return Found;
}

const TCheck* CheckOf(const char* Name) {
    for (int I = 0; I < CheckCount; ++I)
        if (lstrcmpiA(Checks[I].Name, Name) == 0) return &Checks[I];
    return nullptr;
}

bool InUseError(DWORD Error) {
    return Error == ERROR_SHARING_VIOLATION || Error == ERROR_LOCK_VIOLATION;
}

void NoteInUse(const char* Path) {
    Note(Texts->InUse, sizeof Texts->InUse, Path, nullptr);
    ++ProductFilesLeft;
}

// A file the installation wrote that is still there: noted in use, or failed with the reason.
void NoteLeft(const char* Path, DWORD Error) {
    if (InUseError(Error)) {
        NoteInUse(Path);
    } else {
        NoteFailed(Path, Error);
        ++ProductFilesLeft;
    }
}

// Whether the file's length and CRC-32 are those recorded. A file that cannot be read is not
// "changed": Unreadable, with the system's error (a running program's file is in use).
enum class TState { Same, Changed, Unreadable };

TState InstalledState(const char* Path, const TCheck& Check, DWORD& Error) {
    const HANDLE File =
        CreateFileA(Path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        Error = GetLastError();
        return TState::Unreadable;
    }
    BYTE* const Block = Texts->Block;
    DWORD Read = 0, Size = 0;
    uint32_t Crc = 0;
    bool Ok = true;
    while ((Ok = ReadFile(File, Block, sizeof Texts->Block, &Read, nullptr) != 0) && Read) {
        Crc = Crc32Update(Crc, Block, Read);
        Size += Read;
    }
    Error = Ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(File);
    if (!Ok) return TState::Unreadable;
    return Size == Check.Size && Crc == Check.Crc ? TState::Same : TState::Changed;
}

// One file that may be the product's: removed, or kept with the reason.
void Consider(const char* Path, const char* Name) {
    const TCheck* Check = CheckOf(Name);
    DWORD Error = ERROR_SUCCESS;
    if (!Check) {
        NoteKept(Path, "not installed by Setup");
    } else if (EndsWithNoCase(Name, ".DTP") || EndsWithNoCase(Name, ".LIB")) {
        NoteKept(Path, "it may hold your own work");
    } else {
        const TState State = InstalledState(Path, *Check, Error);
        if (State == TState::Unreadable)
            NoteLeft(Path, Error);
        else if (State == TState::Changed)
            NoteKept(Path, "changed since it was installed");
        else if (DeleteFileA(Path))
            NoteRemoved(Path);
        else
            NoteLeft(Path, GetLastError());
    }
}

bool SameFile(const char* A, const char* B) {
    char ShortA[MAX_PATH], ShortB[MAX_PATH];
    if (lstrcmpiA(A, B) == 0) return true;
    return GetShortPathNameA(A, ShortA, MAX_PATH) && GetShortPathNameA(B, ShortB, MAX_PATH) &&
           lstrcmpiA(ShortA, ShortB) == 0;
}

// Everything in the product's folder but this program; true when nothing else is left.
bool ConsiderFolder(const char* Folder, const char* Self) {
    char Pattern[MAX_PATH], Path[MAX_PATH];
    Join(Pattern, Folder, "*");
    WIN32_FIND_DATAA Found;
    const HANDLE Search = FindFirstFileA(Pattern, &Found);
    if (Search == INVALID_HANDLE_VALUE) return true;
    do {
        Join(Path, Folder, Found.cFileName);
        if (lstrcmpA(Found.cFileName, ".") == 0 || lstrcmpA(Found.cFileName, "..") == 0 ||
            SameFile(Path, Self))
            continue;
        if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            NoteKept(Path, "a folder not made by Setup");
        else
            Consider(Path, Found.cFileName);
    } while (FindNextFileA(Search, &Found));
    FindClose(Search);
    // Whatever was kept, is in use or could not be removed is still there.
    return !Texts->Kept[0] && !Texts->InUse[0] && !Texts->Failed[0];
}

bool ProgramsFolder(char* Out) {
    HKEY Key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER,
                      "Software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders", 0,
                      KEY_READ, &Key) != ERROR_SUCCESS)
        return false;
    DWORD Type = 0, Size = MAX_PATH - 1;
    const bool Found = RegQueryValueExA(Key, "programs", nullptr, &Type,
                                        reinterpret_cast<BYTE*>(Out), &Size) == ERROR_SUCCESS &&
                       (Type == REG_SZ || Type == REG_EXPAND_SZ);
    RegCloseKey(Key);
    Out[Found ? Size : 0] = 0;
    return Found && Out[0];
}

// True when the shell link at LinkPath points at Target.
bool LinkPointsAt(const char* LinkPath, const char* Target) {
    bool Result = false;
    IShellLinkA* Link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&Link))))
        return false;
    IPersistFile* File = nullptr;
    if (SUCCEEDED(Link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&File)))) {
        wchar_t Wide[MAX_PATH] = {};
        char Path[MAX_PATH] = {};
        if (MultiByteToWideChar(CP_ACP, 0, LinkPath, -1, Wide, MAX_PATH) &&
            SUCCEEDED(File->Load(Wide, STGM_READ)) &&
            SUCCEEDED(Link->GetPath(Path, MAX_PATH, nullptr, 0)))
            Result = lstrcmpiA(Path, Target) == 0;
        File->Release();
    }
    Link->Release();
    return Result;
}

void RemoveLinks(const char* MainProgram) {
    char Programs[MAX_PATH], Pattern[MAX_PATH], Link[MAX_PATH];
    if (!ProgramsFolder(Programs)) return;
    Join(Pattern, Programs, "*.lnk");
    WIN32_FIND_DATAA Found;
    HANDLE Search = FindFirstFileA(Pattern, &Found);
    if (Search == INVALID_HANDLE_VALUE) return;
    CoInitialize(nullptr);
    do {
        Join(Link, Programs, Found.cFileName);
        if (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !LinkPointsAt(Link, MainProgram))
            continue;
        if (DeleteFileA(Link))
            NoteRemoved(Link);
        else
            NoteFailed(Link, GetLastError());
    } while (FindNextFileA(Search, &Found));
    CoUninitialize();
    FindClose(Search);
}

enum class TEntry { Missing, Ours, Other };

// The uninstall entry of Pictavorn, and the program its UnInstallString names.
TEntry UninstallEntry(const char* Self, char* Named) {
    char Path[MAX_PATH];
    Join(Path, UninstallKey, "Pictavorn");
    HKEY Key;
    Named[0] = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Path, 0, KEY_READ, &Key) != ERROR_SUCCESS)
        return TEntry::Missing;
    DWORD Type = 0, Size = MAX_PATH - 1;
    if (RegQueryValueExA(Key, "UnInstallString", nullptr, &Type, reinterpret_cast<BYTE*>(Named),
                         &Size) != ERROR_SUCCESS ||
        Type != REG_SZ)
        Size = 0;
    Named[Size] = 0;
    RegCloseKey(Key);
    return SameFile(Named, Self) ? TEntry::Ours : TEntry::Other;
}

void RemoveUninstallEntry() {
    HKEY Key;
    LONG Result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_ALL_ACCESS, &Key);
    if (Result == ERROR_SUCCESS) {
        Result = RegDeleteKeyA(Key, "Pictavorn");
        RegCloseKey(Key);
    }
    if (Result == ERROR_SUCCESS)
        NoteRemoved("the uninstall entry of Pictavorn");
    else
        NoteFailed("the uninstall entry of Pictavorn", static_cast<DWORD>(Result));
}

// How the copy goes at the next start of Windows, as the report says it.
const char* const ByWininit = "it is named in the [rename] section of WININIT.INI";
const char* const BySystem = "it is on the system's list of files to remove then";

// Windows 95, 98 and ME start by carrying out WININIT.INI: a "NUL=" line there, with the
// copy's short name, deletes it. The file is read and written whole, as the profile functions
// keep one value per key; they are asked first to write out what they may hold of it.
bool NameInWininit(const char* Copy) {
    char Short[MAX_PATH], Windows[MAX_PATH], Ini[MAX_PATH];
    const DWORD ShortLength = GetShortPathNameA(Copy, Short, MAX_PATH);
    if (!ShortLength || ShortLength >= MAX_PATH || !GetWindowsDirectoryA(Windows, MAX_PATH))
        return false;
    Join(Ini, Windows, "WININIT.INI");
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, Ini);
    const unsigned Room = 32768;
    char* const Old = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, 2 * Room));
    if (!Old) return false;
    char* const New = Old + Room;
    const HANDLE File = CreateFileA(Ini, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    bool Done = false;
    if (File != INVALID_HANDLE_VALUE) {
        const DWORD Length = GetFileSize(File, nullptr);
        DWORD Read = 0, Written = 0;
        const unsigned NewLength =
            Length < Room && ReadFile(File, Old, Length, &Read, nullptr) && Read == Length
                ? AddWininitDelete(Old, Length, Short, New, Room)
                : 0;
        Done = NewLength && SetFilePointer(File, 0, nullptr, FILE_BEGIN) == 0 &&
               WriteFile(File, New, NewLength, &Written, nullptr) && Written == NewLength &&
               SetEndOfFile(File);
        CloseHandle(File);
    }
    HeapFree(GetProcessHeap(), 0, Old);
    return Done;
}

// Has the system delete the copy at its next start: how (ByWininit or BySystem), or nullptr
// when it could not be asked. Windows 95, 98 and ME (the high bit of the version) do not
// carry out MoveFileEx's delayed removal; NT does. MoveFileExA is looked up, not imported,
// so that no system without it refuses to load this program.
const char* RemoveAtNextStart(const char* Copy) {
    if (GetVersion() & 0x80000000) return NameInWininit(Copy) ? ByWininit : nullptr;
    using TMoveFileEx = BOOL(WINAPI*)(const char*, const char*, DWORD);
    const auto MoveFileEx = reinterpret_cast<TMoveFileEx>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "MoveFileExA")));
    return MoveFileEx && MoveFileEx(Copy, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? BySystem
                                                                                : nullptr;
}

// A copy in the temporary folder that removes this program's file and then its folder,
// when empty, once this process has ended; the system removes the copy at the next restart.
// False, with the reason noted, when no copy could be started.
bool HandOverToCopy(const char* Self, char* Copy, const char*& CopyGoes) {
    char Temp[MAX_PATH], Command[3 * MAX_PATH];
    if (!GetTempPathA(MAX_PATH, Temp) || !GetTempFileNameA(Temp, "PVU", 0, Copy) ||
        !CopyFileA(Self, Copy, FALSE)) {
        NoteFailed(Self, GetLastError());
        return false;
    }
    CopyGoes = RemoveAtNextStart(Copy);
    wsprintfA(Command, "\"%s\" /finish %lu \"%s\"", Copy, GetCurrentProcessId(), Self);
    STARTUPINFOA Start = {};
    Start.cb = sizeof Start;
    PROCESS_INFORMATION Process = {};
    if (!CreateProcessA(Copy, Command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Start,
                        &Process)) {
        NoteFailed(Self, GetLastError());
        DeleteFileA(Copy);
        return false;
    }
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return true;
}

// The copy's part: "/finish PID "PATH"": waits for that process to end, then removes PATH
// and its folder, if that is empty by then.
int Finish(const char* Arguments) {
    DWORD Process = 0;
    while (*Arguments >= '0' && *Arguments <= '9')
        Process = Process * 10 + static_cast<DWORD>(*Arguments++ - '0');
    char Original[MAX_PATH], Folder[MAX_PATH];
    while (*Arguments == ' ' || *Arguments == '"')
        ++Arguments;
    lstrcpynA(Original, Arguments, MAX_PATH);
    for (int N = lstrlenA(Original); N && Original[N - 1] == '"'; --N)
        Original[N - 1] = 0;
    if (const HANDLE First = OpenProcess(SYNCHRONIZE, FALSE, Process)) {
        WaitForSingleObject(First, INFINITE);
        CloseHandle(First);
    }
    // The system may hold the file for a moment after its process has ended.
    bool Gone = false;
    for (int Try = 0; Try < 50 && !(Gone = DeleteFileA(Original) != 0); ++Try)
        Sleep(100);
    if (!Gone) {
        NoteFailed(Original, GetLastError());
        lstrcpyA(Texts->Report, "Pictavorn Uninstall could not finish:\r\n");
        Say(Texts->Failed);
        MessageBoxA(nullptr, Texts->Report, Caption, MB_OK);
        return 1;
    }
    lstrcpyA(Folder, Original);
    for (int I = lstrlenA(Folder) - 1; I >= 0 && Folder[I] != '\\'; --I)
        Folder[I] = 0;
    if (lstrlenA(Folder) > 3) Folder[lstrlenA(Folder) - 1] = 0;
    RemoveDirectoryA(Folder); // fails, as it should, when something was kept in it
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR CommandLine, int) {
    Texts = static_cast<TTexts*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TTexts)));
    if (!Texts) return 1;
    const char* Arguments = CommandLine ? CommandLine : "";
    if (lstrlenA(Arguments) > 8 && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, Arguments,
                                                  8, "/finish ", 8) == CSTR_EQUAL)
        return Finish(Arguments + 8);

    char Self[MAX_PATH] = {}, Folder[MAX_PATH], Windows[MAX_PATH], Path[MAX_PATH];
    char Named[MAX_PATH], Copy[MAX_PATH];
    GetModuleFileNameA(nullptr, Self, MAX_PATH);
    lstrcpyA(Folder, Self);
    for (int I = lstrlenA(Folder) - 1; I >= 0 && Folder[I] != '\\'; --I)
        Folder[I] = 0;
    if (lstrlenA(Folder) > 3) Folder[lstrlenA(Folder) - 1] = 0; // no trailing backslash

    // Another installation's entry: its folder, help file and links are not ours to touch.
    if (UninstallEntry(Self, Named) == TEntry::Other) {
        wsprintfA(Texts->Report,
                  "Nothing was removed.\r\n\r\nThe uninstall entry of Pictavorn names %s, not "
                  "this program (%s).",
                  Named, Self);
        MessageBoxA(nullptr, Texts->Report, Caption, MB_OK);
        return 1;
    }
    // "/quiet" removes without asking (for scripted removal); the report is still shown.
    if (!EndsWithNoCase(Arguments, "/quiet") && !EndsWithNoCase(Arguments, "/quiet\"") &&
        MessageBoxA(nullptr, "Do you want to remove Pictavorn from this computer?", Caption,
                    MB_YESNO) != IDYES)
        return 0;

    if (!ReadChecks(Self)) {
        wsprintfA(Texts->Report,
                  "Nothing was removed.\r\n\r\n%s lacks the record of the installed files, so no "
                  "file can be told from one of yours.",
                  Self);
        MessageBoxA(nullptr, Texts->Report, Caption, MB_OK);
        return 1;
    }

    const bool FolderEmpty = ConsiderFolder(Folder, Self);
    GetWindowsDirectoryA(Windows, MAX_PATH);
    Join(Path, Windows, "Help");
    Join(Path, Path, HelpName);
    if (GetFileAttributesA(Path) != INVALID_FILE_ATTRIBUTES) Consider(Path, HelpName);
    Join(Path, Folder, MainName);
    if (GetFileAttributesA(Path) == INVALID_FILE_ATTRIBUTES) RemoveLinks(Path);
    // While a file of the product is left, the entry and this program stay for a second run.
    const bool Finished = ProductFilesLeft == 0;
    if (Finished && UninstallEntry(Self, Named) == TEntry::Ours) RemoveUninstallEntry();
    const char* CopyGoes = nullptr;
    const bool HandedOver = Finished && HandOverToCopy(Self, Copy, CopyGoes);

    lstrcpyA(Texts->Report, "Removed:\r\n");
    Say(Texts->Removed[0] ? Texts->Removed : "  nothing\r\n");
    if (Texts->Kept[0]) {
        Say("\r\nKept:\r\n");
        Say(Texts->Kept);
    }
    if (Texts->InUse[0]) {
        Say("\r\nIn use by a program that is running:\r\n");
        Say(Texts->InUse);
    }
    if (Texts->Failed[0]) {
        Say("\r\nCould not remove:\r\n");
        Say(Texts->Failed);
    }
    char Last[4 * MAX_PATH];
    if (!Finished)
        wsprintfA(Last,
                  "\r\nClose Pictavorn and any program that may use %s, then run Uninstall "
                  "again: %s and the uninstall entry of Pictavorn stay for that.",
                  Texts->InUse[0] ? "these files" : "the files above", Self);
    else if (!HandedOver)
        wsprintfA(Last, "\r\n%s stays; you may delete it.", Self);
    else if (FolderEmpty)
        wsprintfA(Last, "\r\n%s and its folder go when you close this message.", Self);
    else
        wsprintfA(Last,
                  "\r\n%s goes when you close this message; the folder %s stays with what "
                  "was kept.",
                  Self, Folder);
    Say(Last);
    if (HandedOver && CopyGoes) {
        wsprintfA(Last, "\r\nThe copy that removes it, %s, goes at the next start of Windows: %s.",
                  Copy, CopyGoes);
        Say(Last);
    } else if (HandedOver) {
        wsprintfA(Last, "\r\nThe copy that removes it, %s, stays; you may delete it later.", Copy);
        Say(Last);
    }
    MessageBoxA(nullptr, Texts->Report, Caption, MB_OK);
    return FailedCount || ProductFilesLeft ? 1 : 0;
}

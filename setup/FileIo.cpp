#include "setup/FileIo.h"

std::string SystemErrorText(DWORD Error) {
    char* Text = nullptr;
    const DWORD Length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, Error, 0, reinterpret_cast<char*>(&Text), 0, nullptr);
    std::string Result;
    if (Length && Text) Result.assign(Text, Length);
    if (Text) LocalFree(Text);
    while (!Result.empty() &&
           (Result.back() == '\r' || Result.back() == '\n' || Result.back() == ' '))
        Result.pop_back();
    if (Result.empty()) Result = "System error " + std::to_string(Error) + ".";
    return Result;
}

void RaiseIoError(const char* Operation, const std::string& Path, DWORD Error) {
    throw EInOutError(std::string("Cannot ") + Operation + " " + Path + ":\r\n" +
                      SystemErrorText(Error));
}

TFile::~TFile() {
    if (IsOpen()) CloseHandle(Handle); // an error path: the error in flight is what matters
}

bool TFile::TryOpen(const std::string& Path, DWORD Access, DWORD Share, DWORD Disposition) {
    if (IsOpen()) Close();
    FilePath = Path;
    Handle = CreateFileA(Path.c_str(), Access, Share, nullptr, Disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    return IsOpen();
}

void TFile::Open(const std::string& Path, DWORD Access, DWORD Share, DWORD Disposition) {
    if (!TryOpen(Path, Access, Share, Disposition))
        RaiseIoError(Disposition == OPEN_EXISTING ? "open" : "create", Path, GetLastError());
}

uint32_t TFile::Read(void* Buffer, uint32_t Count) {
    DWORD Done = 0;
    if (!ReadFile(Handle, Buffer, Count, &Done, nullptr))
        RaiseIoError("read", FilePath, GetLastError());
    return Done;
}

bool TFile::TryRead(void* Buffer, uint32_t Count, uint32_t& Done, DWORD& Error) {
    DWORD Read = 0;
    const bool Ok = ReadFile(Handle, Buffer, Count, &Read, nullptr);
    Error = Ok ? 0 : GetLastError();
    Done = Ok ? Read : 0;
    return Ok;
}

void TFile::ReadExact(void* Buffer, uint32_t Count) {
    if (Read(Buffer, Count) != Count) RaiseIoError("read", FilePath, ERROR_HANDLE_EOF);
}

void TFile::Write(const void* Buffer, uint32_t Count) {
    DWORD Done = 0;
    if (!WriteFile(Handle, Buffer, Count, &Done, nullptr))
        RaiseIoError("write", FilePath, GetLastError());
    if (Done != Count) RaiseIoError("write", FilePath, ERROR_DISK_FULL);
}

// SetFilePointer and GetFileSize with their high parts rather than the Ex forms, which
// Windows 95, 98 and NT 4 lack. A low part of all ones is a valid answer when the error is 0.
void TFile::Seek(int64_t Position) {
    if (Position < 0) RaiseIoError("seek in", FilePath, ERROR_NEGATIVE_SEEK);
    LONG High = static_cast<LONG>(Position >> 32);
    SetLastError(NO_ERROR);
    const DWORD Low =
        SetFilePointer(Handle, static_cast<LONG>(Position & 0xFFFFFFFF), &High, FILE_BEGIN);
    if (Low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        RaiseIoError("seek in", FilePath, GetLastError());
}

int64_t TFile::Size() {
    DWORD High = 0;
    SetLastError(NO_ERROR);
    const DWORD Low = GetFileSize(Handle, &High);
    if (Low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        RaiseIoError("get the size of", FilePath, GetLastError());
    return static_cast<int64_t>((static_cast<uint64_t>(High) << 32) | Low);
}

void TFile::Truncate() {
    if (!SetEndOfFile(Handle)) RaiseIoError("truncate", FilePath, GetLastError());
}

void TFile::Close() {
    const HANDLE Closing = Handle;
    Handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(Closing)) RaiseIoError("close", FilePath, GetLastError());
}

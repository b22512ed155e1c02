/*
 * Implements the checked file layer. Each operation first asks the test seam through Faulted and
 * then calls the system. The raising forms turn a failure into an EInOutError built by
 * RaiseIoError from the operation, the path and SystemErrorText, while the Try forms return false
 * and the error code. TFile remembers the path of its last open so that later errors can name it.
 */
#include "setup/FileIo.h"

std::string SystemErrorText(DWORD Error) {
    char* Text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, FormatMessageA stores a pointer to a buffer it
    // allocates, which is why Text's address is passed as the buffer and LocalFree releases it.
    const DWORD Length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, Error, 0, reinterpret_cast<char*>(&Text), 0, nullptr);
    std::string Result;
    if (Length && Text) Result.assign(Text, Length);
    if (Text) LocalFree(Text);
    // System texts end with a line break and sometimes a blank; they are stripped so the text can
    // sit inside a longer message.
    while (!Result.empty() &&
           (Result.back() == '\r' || Result.back() == '\n' || Result.back() == ' '))
        Result.pop_back();
    // A code with no system text still gives a message: 12345 gives "System error 12345.".
    if (Result.empty()) Result = "System error " + std::to_string(Error) + ".";
    return Result;
}

void RaiseIoError(const char* Operation, const std::string& Path, DWORD Error) {
    // The message reads, for example, "Cannot open C:\X.DAT:" followed by a line break and the
    // system's text.
    throw EInOutError(std::string("Cannot ") + Operation + " " + Path + ":\r\n" +
                      SystemErrorText(Error));
}

namespace FileIoTestSeam {
DWORD (*Fault)(TFileOp Op, const std::string& Path) = nullptr;
}

namespace {

// True when a test makes this operation fail; the error is then the last error.
bool Faulted(TFileOp Op, const std::string& Path) {
    if (!FileIoTestSeam::Fault) return false;
    const DWORD Error = FileIoTestSeam::Fault(Op, Path);
    // Setting the last error lets every caller report a faked failure through GetLastError exactly
    // as it would a real one; 0 lets the operation proceed.
    if (Error) SetLastError(Error);
    return Error != 0;
}

} // namespace

bool TryDeleteFile(const std::string& Path) {
    return !Faulted(TFileOp::Delete, Path) && DeleteFileA(Path.c_str());
}

TFile::~TFile() {
    if (IsOpen()) CloseHandle(Handle); // an error path: the error in flight is what matters
}

bool TFile::TryOpen(const std::string& Path, DWORD Access, DWORD Share, DWORD Disposition) {
    // Closing the old handle can raise, in which case the new path is neither recorded nor opened.
    if (IsOpen()) Close();
    // Recorded before the attempt, so a failed open still leaves later errors naming this path.
    FilePath = Path;
    // Only OPEN_EXISTING counts as an open; every other disposition is treated as a create, the
    // same split Open uses for its verb.
    if (Faulted(Disposition == OPEN_EXISTING ? TFileOp::Open : TFileOp::Create, Path)) return false;
    Handle = CreateFileA(Path.c_str(), Access, Share, nullptr, Disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    // CreateFileA answers INVALID_HANDLE_VALUE on failure, so IsOpen is the result and
    // GetLastError still holds the reason for Open.
    return IsOpen();
}

void TFile::Open(const std::string& Path, DWORD Access, DWORD Share, DWORD Disposition) {
    if (!TryOpen(Path, Access, Share, Disposition))
        RaiseIoError(Disposition == OPEN_EXISTING ? "open" : "create", Path, GetLastError());
}

uint32_t TFile::Read(void* Buffer, uint32_t Count) {
    DWORD Done = 0;
    if (Faulted(TFileOp::Read, FilePath) || !ReadFile(Handle, Buffer, Count, &Done, nullptr))
        RaiseIoError("read", FilePath, GetLastError());
    // A successful ReadFile at the end of the file gives fewer bytes than asked, 0 once nothing is
    // left.
    return Done;
}

bool TFile::TryRead(void* Buffer, uint32_t Count, uint32_t& Done, DWORD& Error) {
    DWORD Read = 0;
    const bool Ok =
        !Faulted(TFileOp::Read, FilePath) && ReadFile(Handle, Buffer, Count, &Read, nullptr);
    Error = Ok ? 0 : GetLastError();
    // Done is 0 on failure, so a caller never uses a partial count from a failed read.
    Done = Ok ? Read : 0;
    return Ok;
}

void TFile::ReadExact(void* Buffer, uint32_t Count) {
    if (Read(Buffer, Count) != Count) RaiseIoError("read", FilePath, ERROR_HANDLE_EOF);
}

void TFile::Write(const void* Buffer, uint32_t Count) {
    DWORD Error = 0;
    if (!TryWrite(Buffer, Count, Error)) RaiseIoError("write", FilePath, Error);
}

bool TFile::TryWrite(const void* Buffer, uint32_t Count, DWORD& Error) {
    DWORD Done = 0;
    if (Faulted(TFileOp::Write, FilePath) || !WriteFile(Handle, Buffer, Count, &Done, nullptr)) {
        Error = GetLastError();
        return false;
    }
    // WriteFile can succeed yet write fewer bytes; that case is reported as ERROR_DISK_FULL.
    Error = Done == Count ? 0 : ERROR_DISK_FULL;
    return Error == 0;
}

// SetFilePointer and GetFileSize with their high parts rather than the Ex forms, which
// Windows 95, 98 and NT 4 lack. A low part of all ones is a valid answer when the error is 0.
void TFile::Seek(int64_t Position) {
    if (Position < 0) RaiseIoError("seek in", FilePath, ERROR_NEGATIVE_SEEK);
    if (Faulted(TFileOp::Seek, FilePath)) RaiseIoError("seek in", FilePath, GetLastError());
    // The position splits into two 32-bit halves: 5 GiB, 0x140000000, gives High 1 and Low
    // 0x40000000.
    LONG High = static_cast<LONG>(Position >> 32);
    SetLastError(NO_ERROR);
    const DWORD Low =
        SetFilePointer(Handle, static_cast<LONG>(Position & 0xFFFFFFFF), &High, FILE_BEGIN);
    // A seek to 0xFFFFFFFF returns INVALID_SET_FILE_POINTER with no error, so only a set error
    // counts as a failure.
    if (Low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
        RaiseIoError("seek in", FilePath, GetLastError());
}

int64_t TFile::Size() {
    DWORD High = 0;
    SetLastError(NO_ERROR);
    const DWORD Low = GetFileSize(Handle, &High);
    if (Low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        RaiseIoError("get the size of", FilePath, GetLastError());
    // High and Low are recombined unsigned before the conversion, so a Low with its top bit set is
    // not sign-extended.
    return static_cast<int64_t>((static_cast<uint64_t>(High) << 32) | Low);
}

void TFile::Truncate() {
    if (Faulted(TFileOp::Truncate, FilePath) || !SetEndOfFile(Handle))
        RaiseIoError("truncate", FilePath, GetLastError());
}

void TFile::Close() {
    DWORD Error = 0;
    if (!TryClose(Error)) RaiseIoError("close", FilePath, Error);
}

bool TFile::TryClose(DWORD& Error) {
    const HANDLE Closing = Handle;
    // The handle is given up before closing, so IsOpen is false afterwards whatever happens, and
    // the destructor never closes it again.
    Handle = INVALID_HANDLE_VALUE;
    // A failed close leaves the handle unusable all the same: a faulted one is closed too.
    const bool Ok = CloseHandle(Closing) && !Faulted(TFileOp::Close, FilePath);
    // The error is CloseHandle's own when the close failed, and otherwise the code the seam set.
    Error = Ok ? 0 : GetLastError();
    return Ok;
}

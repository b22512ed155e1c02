// The checked file layer: thin owners of Win32 file handles. Every failing operation raises
// EInOutError naming the operation, the path and the system's own error text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "setup/Failure.h"

class EInOutError : public ESetupError {
  public:
    using ESetupError::ESetupError;
};

// The one place that turns a Win32 error code into text a user can read.
std::string SystemErrorText(DWORD Error);
[[noreturn]] void RaiseIoError(const char* Operation, const std::string& Path, DWORD Error);

// The kinds of file operation, for the test seam below.
enum class TFileOp { Open, Create, Read, Write, Seek, Truncate, Close, Delete };

// For tests only: asked before every operation of the layer; an answer other than 0 makes the
// operation fail with that error, as the system would. Null, and so inert, in SETUP.EXE.
namespace FileIoTestSeam {
extern DWORD (*Fault)(TFileOp Op, const std::string& Path);
}

// DeleteFileA; false with the system's error code in GetLastError.
bool TryDeleteFile(const std::string& Path);

class TFile {
  public:
    TFile() = default;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile();

    // CreateFileA with the given access, sharing and disposition; raises on failure.
    void Open(const std::string& Path, DWORD Access, DWORD Share, DWORD Disposition);
    // The same, but answers false instead of raising (for opens whose failure is handled).
    bool TryOpen(const std::string& Path, DWORD Access, DWORD Share, DWORD Disposition);
    uint32_t Read(void* Buffer, uint32_t Count); // may return fewer bytes at the end
    // The same, but answers false with the system's error code instead of raising (for reads
    // whose failure is handled: a damaged disk).
    bool TryRead(void* Buffer, uint32_t Count, uint32_t& Done, DWORD& Error);
    void ReadExact(void* Buffer, uint32_t Count);   // fewer bytes than asked is an error
    void Write(const void* Buffer, uint32_t Count); // a short write is an error
    // The same, but answers false with the error instead of raising (a target that the user
    // may free and try again).
    bool TryWrite(const void* Buffer, uint32_t Count, DWORD& Error);
    void Seek(int64_t Position);
    int64_t Size();
    void Truncate(); // at the current position
    void Close();
    bool TryClose(DWORD& Error); // the handle is gone either way
    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE; }
    const std::string& Path() const { return FilePath; }

  private:
    HANDLE Handle = INVALID_HANDLE_VALUE;
    std::string FilePath;
};

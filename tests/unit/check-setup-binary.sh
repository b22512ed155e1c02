#!/usr/bin/env bash
# The programs that ship (SETUP.EXE and the demo's Uninstal.Exe and Pictavorn.Exe) start on
# every 32-bit Windows since Windows 95 and NT 4.0 as it comes: 32-bit PE GUI programs for
# Windows 4.0, stripped, loading at their image base, importing only functions of the list
# below from DLLs that those systems ship, and SETUP.EXE at most 128,000 bytes with its
# resources. A new import is a choice: add it here only with the reason it is known to
# exist there.
#   check-setup-binary.sh SETUP.EXE UNINSTAL.EXE PICTAVORN.EXE
set -euo pipefail
objdump=i686-w64-mingw32-objdump
setup_limit=128000
status=0
fail() { echo "FAIL: $*"; status=1; }

# Why each function is there on Windows 95 and on NT 4.0.
declare -A why=(
  [win32]="Win32 API of its first release: Windows NT 3.1 (1993) and Windows 95 both have it (Win32 SDK)"
  [heap]="Win32 heap API of Windows NT 3.1 and Windows 95 (NT's kernel32 forwards it to ntdll, which resolves by name)"
  [ole]="32-bit OLE 2 (ole32.dll), part of Windows NT 3.5 and Windows 95"
  [shell]="shell32.dll of Windows NT 3.1 and Windows 95"
  [stub]="exported by Windows 95's kernel32 as a stub that fails there (the import loads); called only by the C++ runtime's lock, which waits on it only when two threads contend, and the programs run one thread"
)
allowed='
win32 ADVAPI32.DLL RegCloseKey RegCreateKeyExA RegDeleteKeyA RegOpenKeyExA RegQueryValueExA
win32 ADVAPI32.DLL RegSetValueExA
win32 GDI32.DLL BitBlt CreateCompatibleDC CreateFontA CreatePen CreateSolidBrush DeleteDC
win32 GDI32.DLL DeleteObject Rectangle SelectObject SetBkMode SetTextColor TextOutA
win32 KERNEL32.DLL CloseHandle CompareStringA CopyFileA CreateDirectoryA CreateFileA CreateMutexA
win32 KERNEL32.DLL CreateProcessA DeleteFileA ExitProcess FindClose FindFirstFileA FindNextFileA
win32 KERNEL32.DLL FindResourceA FormatMessageA FreeLibrary FreeResource GetCommandLineA
win32 KERNEL32.DLL GetCurrentProcessId GetCurrentThreadId GetDriveTypeA GetFileAttributesA
win32 KERNEL32.DLL GetFileSize GetLastError GetModuleFileNameA GetModuleHandleA GetProcAddress
win32 KERNEL32.DLL GetShortPathNameA GetStartupInfoA GetTempFileNameA GetTempPathA GetTickCount
win32 KERNEL32.DLL GetVersion GetWindowsDirectoryA LoadLibraryA LoadResource LocalFree
win32 KERNEL32.DLL MultiByteToWideChar OpenProcess ReadFile ReleaseSemaphore RemoveDirectoryA
win32 KERNEL32.DLL SetCurrentDirectoryA SetEndOfFile SetErrorMode SetFilePointer SetLastError
win32 KERNEL32.DLL Sleep TlsAlloc TlsFree TlsGetValue TlsSetValue WaitForSingleObject WriteFile
win32 KERNEL32.DLL WritePrivateProfileStringA lstrcatA lstrcmpA lstrcmpiA lstrcpyA lstrcpynA
win32 KERNEL32.DLL lstrlenA
heap KERNEL32.DLL GetProcessHeap HeapAlloc HeapFree HeapReAlloc
stub KERNEL32.DLL CreateSemaphoreW
ole OLE32.DLL CoCreateInstance CoInitialize CoUninitialize
shell SHELL32.DLL ShellExecuteA
win32 USER32.DLL BeginPaint CharUpperA CreateWindowExA DefWindowProcA DialogBoxParamA
win32 USER32.DLL DispatchMessageA DrawTextA EndDialog EndPaint FillRect FindWindowA GetClientRect GetDC
win32 USER32.DLL GetLastActivePopup IsIconic SetForegroundWindow
win32 USER32.DLL GetDlgItem GetMessageA GetSystemMetrics GetWindowLongA GetWindowRect IsWindow
win32 USER32.DLL LoadBitmapA LoadCursorA LoadIconA MessageBoxA PeekMessageA PostMessageA
win32 USER32.DLL PostQuitMessage RegisterClassA ReleaseDC SendDlgItemMessageA SetFocus
win32 USER32.DLL SetWindowLongA SetWindowPos SetWindowTextA ShowWindow TranslateMessage wsprintfA
'
# What current MinGW runtimes are known to bring in and these systems lack: named in the
# failure, so that its cause is plain.
declare -A lacking=(
  [MSVCRT.DLL]="a DLL that retail Windows 95 does not ship"
  [KERNEL32.DLL IsDebuggerPresent]="not in Windows 95"
  [KERNEL32.DLL AddVectoredExceptionHandler]="Windows XP and later"
  [KERNEL32.DLL TryEnterCriticalSection]="not in Windows 95"
  [KERNEL32.DLL InitializeCriticalSectionAndSpinCount]="not in Windows 95, fails on 98"
  [KERNEL32.DLL SetCriticalSectionSpinCount]="NT 4.0 SP3 and later only"
  [KERNEL32.DLL MoveFileExA]="present but not working on Windows 95, 98 and ME"
  [KERNEL32.DLL GetFileSizeEx]="Windows 2000 and later"
  [KERNEL32.DLL SetFilePointerEx]="Windows 2000 and later"
  [KERNEL32.DLL GetModuleHandleExA]="Windows XP and later"
)
declare -A ok=()
while read -r reason dll names; do
  [ -n "$reason" ] || continue
  [ -n "${why[$reason]:-}" ] || { echo "the list names no reason $reason"; exit 2; }
  for name in $names; do ok["$dll $name"]=$reason; done
done <<<"$allowed"

check() { # EXE LIMIT (0: none)
  local exe=$1 limit=$2
  echo "== $exe"
  [ -f "$exe" ] || { fail "missing: $exe (run make win32)"; return; }
  local size headers
  size=$(stat -c %s "$exe")
  echo "size: $size bytes${limit:+ (at most $limit)}"
  [ -z "$limit" ] || [ "$size" -le "$limit" ] || fail "$exe is larger than $limit bytes"

  headers=$($objdump -f -p "$exe")
  field() { awk -v k="$1" '$1 == k {print $2}' <<<"$headers"; }
  grep -q 'file format pei-i386' <<<"$headers" || fail "$exe is not a PE32 i386 image"
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "$exe is not a GUI program"
  echo "subsystem version: $(field MajorSubsystemVersion).$(field MinorSubsystemVersion)," \
    "OS version: $(field MajorOSystemVersion).$(field MinorOSystemVersion)"
  [ "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)" = 4.0 ] ||
    fail "$exe: subsystem version is not 4.0"
  [ "$(field MajorOSystemVersion).$(field MinorOSystemVersion)" = 4.0 ] ||
    fail "$exe: OS version is not 4.0"
  ! $objdump -h "$exe" | grep -q '\.debug' || fail "$exe is not stripped"
  # No relocation table and no dynamic base: the program loads where its header says.
  ! $objdump -h "$exe" | grep -q '\.reloc' || fail "$exe carries a relocation table"
  [ $(($(field Characteristics) & 1)) -eq 1 ] || fail "$exe: relocations not marked stripped"

  local count=0 dll name dlls=""
  while read -r dll name; do
    case " $dlls " in *" $dll "*) ;; *) dlls="$dlls $dll" ;; esac
    [ "$name" = - ] && continue
    count=$((count + 1))
    if [ -n "${lacking["$dll $name"]:-}" ]; then
      fail "$exe imports $dll $name: ${lacking["$dll $name"]}"
    elif [ -z "${ok["$dll $name"]:-}" ]; then
      fail "$exe imports $dll $name, which is not on the list"
    fi
  done < <($objdump -p "$exe" |
    sed -n '/^The Import Tables/,/^The Export Tables\|^The Function Table\|^PE File Base\|^Resource/p' |
    awk '/DLL Name:/ {dll = toupper($3); print dll, "-"}
         dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ {print dll, $3}')
  echo "DLLs:$dlls"
  for dll in $dlls; do
    [ -z "${lacking[$dll]:-}" ] || fail "$exe imports $dll, ${lacking[$dll]}"
  done
  [ "$count" -gt 0 ] || fail "$exe: no imports found"
  [ "$status" -ne 0 ] || echo "imports: $count functions, all on the list"
}

[ $# -eq 3 ] || { echo "usage: $0 SETUP.EXE UNINSTAL.EXE PICTAVORN.EXE"; exit 2; }
check "$1" $setup_limit
check "$2" ""
check "$3" ""
exit $status

#!/usr/bin/env bash
# The product's SETUP.EXE: a 32-bit PE GUI program for Windows 4.0 (95, 98, ME, NT 4),
# stripped, at most 128 KiB with its resources, loading at its image base, and importing only
# functions of the list below, which those Windows versions have. A new import is a choice:
# add it here only once it is known to exist there.
set -euo pipefail
exe=$1
[ -f "$exe" ] || { echo "missing: $exe (run make win32)"; exit 1; }
objdump=i686-w64-mingw32-objdump
status=0
fail() { echo "FAIL: $*"; status=1; }

size=$(stat -c %s "$exe")
echo "size: $size bytes (at most 131072)"
[ "$size" -le 131072 ] || fail "larger than 128 KiB"

headers=$($objdump -f -p "$exe")
field() { awk -v k="$1" '$1 == k {print $2}' <<<"$headers"; }
grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE32 i386 image"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a GUI program"
echo "subsystem version: $(field MajorSubsystemVersion).$(field MinorSubsystemVersion)," \
  "OS version: $(field MajorOSystemVersion).$(field MinorOSystemVersion)"
[ "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)" = 4.0 ] || fail "subsystem version is not 4.0"
[ "$(field MajorOSystemVersion).$(field MinorOSystemVersion)" = 4.0 ] || fail "OS version is not 4.0"
$objdump -h "$exe" | grep -q '\.debug' && fail "not stripped"
# No relocation table and no dynamic base: the program loads where its header says.
$objdump -h "$exe" | grep -q '\.reloc' && fail "carries a relocation table"
[ $(( $(field Characteristics) & 1 )) -eq 1 ] || fail "relocations not marked stripped"

allowed='
ADVAPI32.DLL RegCloseKey RegCreateKeyExA RegOpenKeyExA RegQueryValueExA RegSetValueExA
GDI32.DLL BitBlt CreateCompatibleDC CreateFontA CreatePen CreateSolidBrush DeleteDC
GDI32.DLL DeleteObject Rectangle SelectObject SetBkMode SetTextColor TextOutA
KERNEL32.DLL CloseHandle CreateDirectoryA CreateFileA CreateSemaphoreW DeleteCriticalSection
KERNEL32.DLL DeleteFileA EnterCriticalSection ExitProcess FindClose FindFirstFileA
KERNEL32.DLL FindResourceA FormatMessageA FreeLibrary FreeResource GetCurrentThreadId
KERNEL32.DLL GetDriveTypeA GetFileAttributesA GetFileSize GetLastError GetModuleFileNameA
KERNEL32.DLL GetModuleHandleA GetProcAddress GetStartupInfoA GetTickCount GetWindowsDirectoryA
KERNEL32.DLL InitializeCriticalSection LeaveCriticalSection LoadLibraryA LoadResource LocalFree
KERNEL32.DLL MultiByteToWideChar ReadFile ReleaseSemaphore SetCurrentDirectoryA SetEndOfFile
KERNEL32.DLL SetErrorMode SetFilePointer SetLastError SetUnhandledExceptionFilter Sleep TlsAlloc
KERNEL32.DLL TlsFree TlsGetValue TlsSetValue VirtualProtect VirtualQuery WaitForSingleObject
KERNEL32.DLL WriteFile
MSVCRT.DLL __getmainargs __initenv __p__acmdln __p__commode __p__fmode __set_app_type
MSVCRT.DLL __setusermatherr _amsg_exit _cexit _initterm _iob _onexit abort calloc exit fprintf
MSVCRT.DLL free fwrite malloc memchr memcmp memcpy memmove memset realloc signal strcmp strlen
MSVCRT.DLL strncmp vfprintf
OLE32.DLL CoCreateInstance CoInitialize CoUninitialize
SHELL32.DLL ShellExecuteA
USER32.DLL CharUpperA CreateWindowExA DefWindowProcA DialogBoxParamA DispatchMessageA EndDialog
USER32.DLL FillRect GetClientRect GetDC GetDlgItem GetSystemMetrics GetWindowLongA GetWindowRect
USER32.DLL LoadBitmapA MessageBoxA PeekMessageA PostMessageA RegisterClassA ReleaseDC
USER32.DLL SendDlgItemMessageA SetFocus SetWindowPos SetWindowTextA TranslateMessage
USER32.DLL IsWindow PostQuitMessage SetWindowLongA
'
declare -A ok=()
while read -r dll names; do
  for name in $names; do ok["$dll $name"]=1; done
done <<<"$allowed"

count=0
while read -r dll name; do
  count=$((count + 1))
  [ -n "${ok["$dll $name"]:-}" ] || fail "imports $dll $name, which is not on the list"
done < <($objdump -p "$exe" | sed -n '/^The Import Tables/,/^The Export Tables\|^The Function Table\|^PE File Base\|^Resource/p' |
  awk '/DLL Name:/ {dll = toupper($3)} dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ {print dll, $3}')
[ "$count" -gt 0 ] || fail "no imports found"
[ "$status" -ne 0 ] || echo "imports: $count functions, all on the list"
exit $status

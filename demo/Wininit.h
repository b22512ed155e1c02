// WININIT.INI, which Windows 95, 98 and ME carry out at their next start: each line of its
// [rename] section "TARGET=SOURCE" moves a file, and "NUL=SOURCE" deletes one (short 8.3
// names only). The key NUL may stand there any number of times, once for each program that
// asked, which is why the profile functions, which keep one value per key, cannot add one.
#pragma once

// Text (Length bytes, the file's contents, or none) with the line "NUL=Name" added at the
// head of its [rename] section, or in a section of its own at the end; every other line as it
// was. Writes the result to Out and returns its length, or 0 when it would not fit in OutSize.
unsigned AddWininitDelete(const char* Text, unsigned Length, const char* Name, char* Out,
                          unsigned OutSize);

// The rules of the dialogs that need no window: pure functions, tested natively.
#pragma once

#include <cstdint>
#include <string>

struct TOrigin {
    int32_t X, Y;
};

// Where a dialog of that outer size goes to stand in the middle of the screen; not clamped,
// so a dialog larger than the screen gets negative coordinates.
TOrigin CentredOrigin(int32_t Width, int32_t Height, int32_t ScreenWidth, int32_t ScreenHeight);

// The destination must begin with a drive letter, a capital, and a colon; whether the
// directory can be made is for MakeDestDir to say.
bool DestinationAccepted(const std::string& Text);

// A drive letter and a colon without a backslash name a folder below that drive's current
// one, which the setup does not know and a later process reads differently: the destination
// is taken from the drive's root instead ("C:PICTAVORN" as "C:\PICTAVORN", "C:" as "C:\"),
// so that every path recorded from it is absolute. Any other text is returned as it is.
std::string FullDestination(const std::string& Text);

// The message that refuses a group name which cannot be the shortcut's file name (a
// character that file names cannot carry, a device name, a trailing dot or space); empty
// when the name can be used. The empty name is taken: its link is called ".LNK".
std::string GroupNameRefusal(const std::string& Name);

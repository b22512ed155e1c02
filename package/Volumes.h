// Joining the archive volumes from the disks into one archive file in DestDir.
#pragma once

#include <windows.h>

#include <cstdint>

void GatherVolumes(HWND Dialog);

// For tests only: asked before each read of a volume; an error code other than 0 fails the
// read with it, as a bad sector would.
namespace VolumesTestSeam {
extern DWORD (*ReadFault)(int Volume, uint32_t Position);
}

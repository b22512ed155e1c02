#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// pictdisk: builds, checks and takes apart the distribution disks. Returns the exit status;
// messages go to Out and Err.
int RunDiskTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

// Called after each disk of a build is written to the staging folder; a test sets it to make
// a build fail half-way. Null in the tool.
extern void (*DiskStagedHook)(int Disk);

// The demo product's configuration with a set's own facts, as the tests of the block and of
// the disk tool lay it into a stand-in program.
#pragma once

#include <cstdint>

#include "setup/ConfigBlock.h"

inline TProductConfig SampleConfig(int32_t DiskCount, int32_t ExpectedArchiveSize) {
    TProductConfig c;
    c.DiskCount = DiskCount;
    c.ExpectedArchiveSize = ExpectedArchiveSize;
    c.CodePage = 1252;
    c.ProductName = "Pictavorn";
    c.MainExeName = "Pictavorn.Exe";
    c.FirstVolumeName = "Pictavor.001";
    c.ArchiveName = "Pictavor._MQ";
    return c;
}

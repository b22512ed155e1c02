// The product's values that a disk tool needs, written once: the configuration block of
// setup/Config.cpp takes them from here.
#include "setup/ConfigBlock.h"

#include "package/ProductNames.h"

const TConfigBlock ConfigBlock = {PV_CONFIG_SIGNATURE,
                                  ConfigBlockVersion,
                                  2,
                                  2650000,
                                  ProductCodePage,
                                  0,
                                  "Pictavorn",
                                  "Pictavorn.Exe",
                                  "Pictavor.001",
                                  "Pictavor._MQ"};

const TConfigBlock& LaidOutConfigBlock() {
    const TConfigBlock* Block = &ConfigBlock;
    // The disk tool rewrites the block in its copy of the program: the values must be read from
    // the image at run time, never folded into the code from the initialiser above.
    asm("" : "+r"(Block));
    return *Block;
}

// The product's values that a disk tool needs, written once: the configuration block of
// setup/Config.cpp takes them from here.
#include "setup/ConfigBlock.h"

#include "package/ProductNames.h"

const TConfigBlock ConfigBlock = {PV_CONFIG_SIGNATURE,
                                  ConfigBlockVersion,
                                  2,
                                  2650000,
                                  ProductCodePage,
                                  "Pictavorn",
                                  "Pictavorn.Exe",
                                  "Pictavor.001",
                                  "Pictavor._MQ"};

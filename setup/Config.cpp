/*
 * Defines the globals that Config.h declares. The disk count and expected archive size come
 * through LaidOutConfigBlock, so they are what a disk tool wrote into the image. The product,
 * executable, volume and archive names are copied from ConfigBlock's fields, and the other texts,
 * colours and GUIDs are fixed here.
 */
#include "setup/Config.h"

#include "setup/ConfigBlock.h"

GUID Product::CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
GUID Product::IID_IShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
COLORREF BackdropTopColour = 0x00FF0000;
COLORREF BackdropBottomColour = 0x00000000;
COLORREF TitleColour = 0x0000FFFF;
// What a disk tool reads from the program comes from its configuration block.
int32_t DiskCount = LaidOutConfigBlock().DiskCount;
std::string GroupName = "Pictavorn";
// ConfigBlock has a constant initialiser, so its fields are already set when these dynamic
// initialisers run, in whatever order the translation units start; each text is copied up to its
// NUL.
std::string MainExeName = ConfigBlock.MainExeName;
std::string ProductName = ConfigBlock.ProductName;
std::string FirstVolumeName = ConfigBlock.FirstVolumeName;
std::string ArchiveName = ConfigBlock.ArchiveName;
std::string DefaultDestDir = "C:\\Program Files\\Pictavorn";
std::string NoticeLine = "(C) Mirelquist. All rights reserved.";
std::string SetupTitle = "Pictavorn Installation";
std::string MsgConfirmExit = "Do you really want to terminate the Setup program?";
std::string MsgTerminated = "The Installation process has been terminated.";
std::string MsgWrongDisk =
    "This is not the appropriate disk.\r\nPlease insert the correct disk and Press Enter";
std::string MsgInstalled = "Pictavorn has been successfully installed.\r\n\r\nDo you wish to run ";
GUID Product::IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Initialised by a call, so this is a run-time value of the image, not a compile-time constant.
const int32_t ExpectedArchiveSize = LaidOutConfigBlock().ExpectedArchiveSize;

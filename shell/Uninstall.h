// The uninstall entry and the start of the installed product.
#pragma once

// The product's uninstaller in the destination; the uninstall string names it.
constexpr char UninstallerName[] = "UnInstal.Exe";

void WriteUninstallEntry();
void LaunchProduct();

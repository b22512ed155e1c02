/*
 * Builds the values and texts of the gathering and splitting steps from plain inputs. These are
 * volume file names, disk and error questions, and the count of volumes to join. FileExtension's
 * upper-cased result decides where a split file goes and whether an existing one is kept.
 * NextSplitBlock sizes each block of a split copy.
 */
#include "package/PackageRules.h"

#include "setup/PathText.h"

std::string VolumeName(const std::string& FirstVolumeName, int Volume) {
    // Volume 3 gives a name with the extension ".003".
    return ReplaceExtension(FirstVolumeName, ".00" + std::to_string(Volume));
}

std::string DiskPrompt(int Volume) {
    return "Please Insert Disk number " + std::to_string(Volume);
}

std::string DamagedDiskText(int Volume, const std::string& FileName, const std::string& ReadError) {
    const std::string Disk = "disk " + std::to_string(Volume);
    return "Disk " + std::to_string(Volume) + " (" + FileName + ") is damaged or unreadable:\r\n" +
           (ReadError.empty() ? "its contents are not those of this installation set."
                              : ReadError) +
           "\r\n\r\nPut " + Disk +
           ", or a good copy of it, in the drive and press OK to copy it "
           "again, or press Cancel to end the installation.";
}

std::string TargetFailedText(const std::string& Path, const std::string& Reason,
                             const std::string& ProductName) {
    return "The file " + Path + " could not be installed:\r\n" + Reason + "\r\n\r\nPlease close " +
           ProductName + " and any program that may use this file, then press Retry.";
}

int VolumesToJoin(int32_t DiskCount) {
    // The count is clamped: 0 or a negative count joins 1 volume, and 6 joins 4.
    return DiskCount < 1 ? 1 : DiskCount > 4 ? 4 : static_cast<int>(DiskCount);
}

std::string FileExtension(const std::string& Name) {
    // The last of '.', ':' or '\' decides: "readme.hlp" gives ".HLP", while "C:\A.B\FILE" finds
    // the backslash and gives no extension.
    const size_t Cut = Name.find_last_of(".:\\");
    if (Cut == std::string::npos || Name[Cut] != '.') return std::string();
    std::string Extension = Name.substr(Cut);
    for (char& C : Extension)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return Extension;
}

TSplitTarget SplitTargetOf(const std::string& Name) {
    return FileExtension(Name) == ".HLP" ? TSplitTarget::Help : TSplitTarget::Destination;
}

bool IsProtectedExtension(const std::string& Name) {
    const std::string Extension = FileExtension(Name);
    return Extension == ".LIB" || Extension == ".DTP";
}

uint32_t NextSplitBlock(int64_t Copied, int64_t Size) {
    // For Size 5000 the blocks are 2048, 2048, then 904. For Size 4096 the second block is a whole
    // 2048, since 4096 is not below Size. Size 0 gives 0.
    if (Copied + CopyBlockSize < Size) return CopyBlockSize;
    return Size > Copied ? static_cast<uint32_t>(Size - Copied) : 0;
}

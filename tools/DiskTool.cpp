#include "tools/DiskTool.h"

#include "package/Crc32.h"
#include "package/FileTableFormat.h"
#include "package/IntegrityRecord.h"
#include "package/Lzh.h"
#include "package/PackageRules.h"
#include "package/ProductNames.h"
#include "setup/ConfigBlock.h"
#include "setup/ProceedFlag.h"
#include "tools/LzhEncode.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

void (*DiskStagedHook)(int Disk) = nullptr;

namespace {

using TBytes = std::vector<uint8_t>;

constexpr uint64_t DefaultCapacity = 1457664; // 1.44 MB floppy, data area
constexpr uint64_t DefaultCluster = 512;
constexpr uint64_t ImageSize = 1474560; // 2,880 sectors of 512 bytes
constexpr int64_t MaxStream = 0x7FFFFFFF;
// The time stamp of every file that pictdisk writes into a disk image, so that the same set
// gives the same bytes: 24 August 1996, 00:00 UTC.
constexpr long DiskFileTime = 840844800;
const char* const SetupName = "SETUP.EXE";
// The list of what pictdisk wrote into an output folder; nothing else there is ever removed.
const char* const ManifestName = ".pictdisk-set";

// A refusal with the message for the user.
struct TRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Refuse(const std::string& Message) {
    throw TRefusal(Message);
}

TBytes ReadAll(const fs::path& Path) {
    std::ifstream f(Path, std::ios::binary);
    if (!f) Refuse("cannot open " + Path.string());
    TBytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) Refuse("cannot read " + Path.string());
    return b;
}

void WriteAll(const fs::path& Path, const TBytes& a, const TBytes& b = TBytes()) {
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(a.data()), static_cast<std::streamsize>(a.size()));
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    f.close();
    if (!f) Refuse("cannot write " + Path.string());
}

uint64_t ParseNumber(const std::string& Text, const std::string& What) {
    if (Text.empty() || Text.size() > 12 || !std::all_of(Text.begin(), Text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        Refuse(What + " must be a number, not '" + Text + "'");
    return std::stoull(Text);
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

fs::path DiskFolder(const fs::path& Out, int Disk) {
    return Out / ("disk" + std::to_string(Disk));
}

std::string ImageName(int Disk) {
    return "disk" + std::to_string(Disk) + ".img";
}

// ---- the setup program's configuration ----------------------------------------------------

struct TSetupConfig {
    TProductConfig Product;
    int Disks = 0; // the volumes that the setup program joins
    std::string VolumeName(int Disk) const {
        return Disk == 1 ? Product.FirstVolumeName : ::VolumeName(Product.FirstVolumeName, Disk);
    }
    std::string Stem() const {
        return Product.FirstVolumeName.substr(0, Product.FirstVolumeName.rfind('.'));
    }
};

TSetupConfig ReadSetupConfig(const TBytes& Image, const fs::path& Path) {
    TSetupConfig c;
    std::string Why;
    if (!FindConfigBlock(Image.data(), Image.size(), c.Product, Why))
        Refuse(Path.string() + ": " + Why);
    if (c.Product.CodePage != ProductCodePage)
        Refuse(Path.string() + " reads its file names in code page " +
               std::to_string(c.Product.CodePage) + "; pictdisk writes them in code page " +
               std::to_string(ProductCodePage) + " only");
    c.Disks = VolumesToJoin(c.Product.DiskCount);
    return c;
}

// ---- the product ---------------------------------------------------------------------------

// The product description: one path per line, the main program first, then the table's files
// in table order. Blank lines and lines starting with '#' are skipped; relative paths are taken
// from the description's folder.
struct TProduct {
    std::vector<fs::path> Files;
};

TProduct ReadDescription(const fs::path& Path) {
    std::ifstream f(Path);
    if (!f) Refuse("cannot open the product description " + Path.string());
    TProduct p;
    std::string Line;
    while (std::getline(f, Line)) {
        while (!Line.empty() && std::isspace(static_cast<unsigned char>(Line.back())))
            Line.pop_back();
        size_t Start = Line.find_first_not_of(" \t");
        if (Start == std::string::npos || Line[Start] == '#') continue;
        fs::path File = Line.substr(Start);
        p.Files.push_back(File.is_absolute() ? File : Path.parent_path() / File);
    }
    if (p.Files.empty()) Refuse("the product description " + Path.string() + " names no files");
    if (p.Files.size() - 1 > TableMaxEntries)
        Refuse("the product has " + std::to_string(p.Files.size() - 1) +
               " further files; the table holds at most 255");
    return p;
}

// The table's names of the further files: the description's UTF-8 names in the code page the
// setup program reads them in, each under the rule that the setup program applies.
std::vector<std::string> TableNames(const TProduct& p, const TSetupConfig& c) {
    std::vector<std::string> Names;
    for (size_t i = 1; i < p.Files.size(); i++) {
        const std::string Name = p.Files[i].filename().string();
        std::string Ansi;
        if (!Utf8ToAnsi(Name, Ansi))
            Refuse("the file name " + Name + " cannot be written in code page " +
                   std::to_string(ProductCodePage) + ", in which the setup program reads it");
        if (Ansi.size() > TableNameMax) Refuse("file name longer than 19 characters: " + Name);
        Names.push_back(Ansi);
    }
    size_t Bad = 0;
    std::string Why;
    if (!CheckProductNames(Names, c.Product.MainExeName, c.Product.ArchiveName, Bad, Why))
        Refuse("the file name " + p.Files[Bad + 1].filename().string() + " " + AnsiToUtf8(Why));
    return Names;
}

// Checks every file before anything is read in full, so that a bad product writes nothing.
TFileTable PlanTable(const TProduct& p, const std::vector<std::string>& Names) {
    TFileTable Table;
    int64_t Offset = 0;
    for (size_t i = 0; i < p.Files.size(); i++) {
        const fs::path& File = p.Files[i];
        std::error_code Error;
        if (!fs::is_regular_file(File, Error)) Refuse("missing file: " + File.string());
        uint64_t Size = fs::file_size(File, Error);
        if (Error) Refuse("cannot read the size of " + File.string());
        if (Size > static_cast<uint64_t>(MaxStream) ||
            Offset + static_cast<int64_t>(Size) > MaxStream)
            Refuse("the product passes 2,147,483,647 bytes at " + File.string());
        if (i > 0)
            Table.Entries.push_back(
                {Names[i - 1], static_cast<int32_t>(Offset), static_cast<int32_t>(Size)});
        Offset += static_cast<int64_t>(Size);
    }
    Table.UnpackedSize = static_cast<int32_t>(Offset);
    return Table;
}

uint64_t OnDisk(uint64_t Size, uint64_t Cluster) {
    return (Size + Cluster - 1) / Cluster * Cluster;
}

// ---- running mtools ------------------------------------------------------------------------

// Runs a program without a shell; its output comes back, a failure is refused. mtools gets
// a fixed time and no user configuration, so that the same disk gives the same image.
std::string RunTool(const std::vector<std::string>& Args) {
    int Pipe[2];
    if (pipe(Pipe) != 0) Refuse("cannot run " + Args[0]);
    const pid_t Child = fork();
    if (Child < 0) Refuse("cannot run " + Args[0]);
    if (Child == 0) {
        dup2(Pipe[1], 1);
        dup2(Pipe[1], 2);
        close(Pipe[0]);
        close(Pipe[1]);
        const int Null = open("/dev/null", O_RDONLY);
        if (Null >= 0) dup2(Null, 0);
        setenv("TZ", "UTC", 1);
        setenv("SOURCE_DATE_EPOCH", std::to_string(DiskFileTime).c_str(), 1);
        setenv("MTOOLSRC", "/dev/null", 1);
        std::vector<char*> Argv;
        for (const std::string& a : Args)
            Argv.push_back(const_cast<char*>(a.c_str()));
        Argv.push_back(nullptr);
        execvp(Argv[0], Argv.data());
        _exit(127);
    }
    close(Pipe[1]);
    std::string Output;
    char Buffer[4096];
    for (ssize_t n; (n = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Output.append(Buffer, static_cast<size_t>(n));
    close(Pipe[0]);
    int Status = 0;
    waitpid(Child, &Status, 0);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) == 127)
        Refuse("cannot run " + Args[0] + " (the images need mtools)");
    if (WEXITSTATUS(Status) != 0) Refuse(Args[0] + " failed: " + Output);
    return Output;
}

// The free bytes that mdir reports for an image.
uint64_t ImageFreeBytes(const fs::path& Image) {
    const std::string Listing = RunTool({"mdir", "-i", Image.string(), "::"});
    const size_t End = Listing.find(" bytes free");
    if (End == std::string::npos) Refuse("mdir gives no free space for " + Image.string());
    std::string Digits;
    for (size_t i = Listing.rfind('\n', End) + 1; i < End; i++)
        if (std::isdigit(static_cast<unsigned char>(Listing[i]))) Digits.push_back(Listing[i]);
    return std::stoull(Digits);
}

// A volume label naming the product and the disk, as FAT keeps it: 11 upper-case characters.
std::string ImageLabel(const std::string& ProductName, int Disk) {
    std::string Label;
    for (char c : Upper(ProductName))
        if (std::isalnum(static_cast<unsigned char>(c)) && Label.size() < 9) Label.push_back(c);
    return Label + " " + std::to_string(Disk);
}

// A 1.44 MB FAT12 image of one disk folder; the free space that mdir finds must be what the
// layout counted on.
void MakeImage(const fs::path& Image, const fs::path& Folder, const std::vector<std::string>& Names,
               const std::string& Label, uint64_t Free) {
    uint32_t Serial = 0;
    for (const std::string& Name : Names) {
        const TBytes b = ReadAll(Folder / Name);
        Serial = Crc32Update(Serial, b.data(), b.size());
    }
    std::ostringstream Hex;
    Hex << std::hex << std::setw(8) << std::setfill('0') << Serial;
    RunTool(
        {"mformat", "-i", Image.string(), "-C", "-f", "1440", "-v", Label, "-N", Hex.str(), "::"});
    for (const std::string& Name : Names)
        RunTool({"mcopy", "-i", Image.string(), "-m", (Folder / Name).string(), "::" + Name});
    if (fs::file_size(Image) != ImageSize) Refuse(Image.string() + " is not a 1.44 MB image");
    const uint64_t Found = ImageFreeBytes(Image);
    if (Found != Free)
        Refuse(Image.string() + " has " + std::to_string(Found) + " bytes free; pictdisk counted " +
               std::to_string(Free));
}

// ---- output: a staging folder beside the set, then one swap --------------------------------

struct TManifest {
    std::vector<std::string> Files;   // relative, with '/'
    std::vector<std::string> Folders; // the disk folders that pictdisk made
};

TManifest ReadManifest(const fs::path& Out) {
    TManifest m;
    std::ifstream f(Out / ManifestName);
    std::string Line;
    while (std::getline(f, Line)) {
        const size_t Cut = Line.find(' ');
        if (Line.empty() || Line[0] == '#' || Cut == std::string::npos) continue;
        const std::string Kind = Line.substr(0, Cut), Path = Line.substr(Cut + 1);
        // Only what a set of ours can hold: never a path that leaves the folder.
        if (Path.empty() || Path.find("..") != std::string::npos || Path[0] == '/') continue;
        (Kind == "folder" ? m.Folders : m.Files).push_back(Path);
    }
    return m;
}

void WriteManifest(const fs::path& Out, const TManifest& m) {
    std::ostringstream s;
    s << "# written by pictdisk: what it removes or replaces in a later build\n";
    for (const std::string& f : m.Folders)
        s << "folder " << f << "\n";
    for (const std::string& f : m.Files)
        s << "file " << f << "\n";
    const std::string Text = s.str();
    WriteAll(Out / (std::string(ManifestName) + ".new"), TBytes(Text.begin(), Text.end()));
    fs::rename(Out / (std::string(ManifestName) + ".new"), Out / ManifestName);
}

bool Contains(const std::vector<std::string>& List, const std::string& Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}

std::string FolderOf(const std::string& File) {
    const size_t Cut = File.find('/');
    return Cut == std::string::npos ? std::string() : File.substr(0, Cut);
}

// Replaces the files of the previous set (as its manifest lists them) by the staged ones: the
// old files go aside, the new ones in, then the old ones away. A failure on the way puts the
// old set back. Files and folders that pictdisk did not write stay where they are.
void SwapIn(const fs::path& Staging, const fs::path& Out, const std::vector<std::string>& Files) {
    const TManifest Old = ReadManifest(Out);
    const fs::path Aside =
        Staging.parent_path() / ("." + Out.filename().string() + ".pictdisk-old");
    fs::remove_all(Aside);
    fs::create_directories(Out);
    std::vector<std::string> MovedAside, MovedIn, Made;
    try {
        for (const std::string& f : Old.Files)
            if (fs::is_regular_file(Out / f)) {
                fs::create_directories((Aside / f).parent_path());
                fs::rename(Out / f, Aside / f);
                MovedAside.push_back(f);
            }
        for (const std::string& f : Files) {
            const std::string Folder = FolderOf(f);
            if (!Folder.empty() && !fs::exists(Out / Folder)) {
                fs::create_directory(Out / Folder);
                Made.push_back(Folder);
            }
            fs::rename(Staging / f, Out / f);
            MovedIn.push_back(f);
        }
    } catch (...) {
        std::error_code Ignored;
        for (const std::string& f : MovedIn)
            fs::rename(Out / f, Staging / f, Ignored);
        for (const std::string& Folder : Made)
            fs::remove(Out / Folder, Ignored);
        for (const std::string& f : MovedAside)
            fs::rename(Aside / f, Out / f, Ignored);
        fs::remove_all(Aside, Ignored);
        throw;
    }
    TManifest New;
    New.Files = Files;
    std::error_code Ignored;
    for (const std::string& Folder : Old.Folders) {
        bool Used = false;
        for (const std::string& f : Files)
            Used = Used || FolderOf(f) == Folder;
        if (Used)
            New.Folders.push_back(Folder);
        else
            fs::remove(Out / Folder, Ignored); // only when empty: what is left there is not ours
    }
    for (const std::string& Folder : Made)
        if (!Contains(New.Folders, Folder)) New.Folders.push_back(Folder);
    fs::remove_all(Aside);
    WriteManifest(Out, New);
}

// ---- build ---------------------------------------------------------------------------------

struct TBuildOptions {
    fs::path Description, Setup, Out;
    uint64_t Capacity = DefaultCapacity;
    uint64_t Cluster = DefaultCluster;
    int Disks = -1; // -1: as the setup program asks
    std::string Stem;
    bool Images = false;
    TLzhParse Parse = TLzhParse::Optimal;
};

// The volume names stop at the fourth: the setup program joins no more.
constexpr int MaxDisks = 4;

// --stem may only repeat what the setup program's configuration says; --disks is checked
// against the archive once it is made.
void CheckOptions(const TBuildOptions& o, const TSetupConfig& c) {
    const std::string Setup = o.Setup.string();
    if (o.Disks >= 0 && (o.Disks < 1 || o.Disks > MaxDisks))
        Refuse("--disks " + std::to_string(o.Disks) + ": a set has 1 to " +
               std::to_string(MaxDisks) + " disks (volumes " + c.VolumeName(1) + " to " +
               c.VolumeName(MaxDisks) + ")");
    if (!o.Stem.empty() && Upper(o.Stem) != Upper(c.Stem()))
        Refuse("--stem " + o.Stem + " contradicts " + Setup + ", whose first volume is " +
               c.Product.FirstVolumeName);
    if (o.Images && (o.Capacity != DefaultCapacity || o.Cluster != DefaultCluster))
        Refuse("--capacity " + std::to_string(o.Capacity) + " and --cluster " +
               std::to_string(o.Cluster) + " contradict --images: a 1.44 MB floppy image holds " +
               std::to_string(DefaultCapacity) + " bytes in clusters of " +
               std::to_string(DefaultCluster));
}

// Disk 1's setup program: the given one with the integrity record and the table appended.
void WriteSetup(const fs::path& Folder, const TBytes& Setup, const TBytes& Tail) {
    WriteAll(Folder / SetupName, Setup, Tail);
}

void SetDiskFileTime(const fs::path& File) {
    const struct timespec Times[2] = {{DiskFileTime, 0}, {DiskFileTime, 0}};
    if (utimensat(AT_FDCWD, File.c_str(), Times, 0) != 0)
        Refuse("cannot set the time of " + File.string());
}

// What goes after the setup program: the integrity record of the volumes as cut and of the
// unpacked stream's files, then the table.
TBytes RecordAndTable(const TBytes& Archive, const std::vector<uint64_t>& Volumes,
                      const TBytes& Stream, const TFileTable& Table, const TBytes& TableBytes) {
    std::vector<TBytes> Pieces;
    uint64_t At = 0;
    for (uint64_t Size : Volumes) {
        auto Begin = Archive.begin() + static_cast<std::ptrdiff_t>(At);
        Pieces.emplace_back(Begin, Begin + static_cast<std::ptrdiff_t>(Size));
        At += Size;
    }
    TBytes Tail = BuildIntegrityRecord(MakeIntegrityRecord(Pieces, Stream, Table), TableBytes);
    Tail.insert(Tail.end(), TableBytes.begin(), TableBytes.end());
    return Tail;
}

// SETUP.EXE as disk 1 carries it: the program, then the integrity record, which grows with
// the number of volumes, and the table.
struct TSetupSize {
    size_t Program = 0, Entries = 0, Table = 0;
    uint64_t Bytes(int Disks) const {
        return Program + IntegrityRecordSize(static_cast<size_t>(Disks), Entries) + Table;
    }
};

[[noreturn]] void DiskTooSmall(uint64_t SetupBytes, uint64_t Capacity) {
    Refuse("disk too small: " + std::string(SetupName) + " with its table takes " +
           std::to_string(SetupBytes) + " bytes of " + std::to_string(Capacity));
}

// What a disk holds of the archive: whole clusters of what Taken leaves of it.
uint64_t VolumeRoom(const TBuildOptions& o, uint64_t Taken) {
    return Taken >= o.Capacity ? 0 : (o.Capacity - Taken) / o.Cluster * o.Cluster;
}

// The fewest disks that hold the archive with SETUP.EXE on disk 1. It may pass MaxDisks, so
// that a refusal can say how many the product would need.
int FewestDisks(const TBuildOptions& o, const TSetupSize& Setup, uint64_t Archive) {
    const uint64_t Full = VolumeRoom(o, 0);
    for (int Disks = 1;; Disks++) {
        const uint64_t First = VolumeRoom(o, OnDisk(Setup.Bytes(Disks), o.Cluster));
        if (Archive <= First ||
            (Archive - First + Full - 1) / Full <= static_cast<uint64_t>(Disks - 1))
            return Disks;
    }
}

// The configuration that the laid-out SETUP.EXE carries: the given program's, with the facts
// of this set, so that the setup asks for exactly its disks and its meter ends at 100 %, and
// that the set carries a record, so that a worn record reads as damaged, never as a set made
// without one.
TProductConfig SetConfig(const TSetupConfig& Given, int Disks, uint64_t ArchiveSize) {
    TProductConfig c = Given.Product;
    c.DiskCount = Disks;
    c.ExpectedArchiveSize = static_cast<int32_t>(ArchiveSize);
    c.Flags |= ConfigFlagHasRecord;
    return c;
}

int Build(const TBuildOptions& o, std::ostream& Out) {
    if (o.Cluster == 0 || o.Capacity < o.Cluster)
        Refuse("the disk capacity must hold at least one cluster");
    if (o.Setup.empty() || !fs::is_regular_file(o.Setup))
        Refuse("missing setup program: " + o.Setup.string());
    if (o.Out.empty()) Refuse("no output folder given (--out)");
    TBytes Setup = ReadAll(o.Setup);
    const TSetupConfig Config = ReadSetupConfig(Setup, o.Setup);
    CheckOptions(o, Config);
    TProduct Product = ReadDescription(o.Description);
    TFileTable Table = PlanTable(Product, TableNames(Product, Config));

    TBytes TableBytes = BuildFileTable(Table);
    TSetupSize SetupSize;
    SetupSize.Program = Setup.size();
    SetupSize.Entries = Table.Entries.size();
    SetupSize.Table = TableBytes.size();
    if (OnDisk(SetupSize.Bytes(1), o.Cluster) >= o.Capacity)
        DiskTooSmall(SetupSize.Bytes(1), o.Capacity);

    TBytes Stream;
    Stream.reserve(static_cast<size_t>(Table.UnpackedSize));
    for (const fs::path& File : Product.Files) {
        TBytes b = ReadAll(File);
        Stream.insert(Stream.end(), b.begin(), b.end());
    }
    if (Stream.size() != static_cast<size_t>(Table.UnpackedSize))
        Refuse("a product file changed while it was read");

    auto Start = std::chrono::steady_clock::now();
    TLzhEncodeOptions Options;
    Options.Parse = o.Parse;
    TBytes Archive = LzhEncode(Stream.data(), Stream.size(), Options);
    double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Out << "unpacked " << Stream.size() << " bytes, archive " << Archive.size() << " bytes, ratio "
        << std::fixed << std::setprecision(3)
        << (Stream.empty() ? 0.0 : double(Archive.size()) / double(Stream.size())) << ", "
        << std::setprecision(2) << Seconds << " s ("
        << (Seconds > 0 ? double(Stream.size()) / 1e6 / Seconds : 0.0) << " MB/s)\n";

    if (Archive.size() > static_cast<uint64_t>(MaxStream))
        Refuse("the archive of " + std::to_string(Archive.size()) +
               " bytes passes 2,147,483,647, the most that the setup program counts");
    const int Fewest = FewestDisks(o, SetupSize, Archive.size());
    const std::string Needs = "the archive of " + std::to_string(Archive.size()) + " bytes needs " +
                              std::to_string(Fewest) + " disks of " + std::to_string(o.Capacity) +
                              " bytes, with " + SetupName + " on disk 1";
    if (Fewest > MaxDisks)
        Refuse(Needs + "; a set has at most " + std::to_string(MaxDisks) + " (volumes " +
               Config.VolumeName(1) + " to " + Config.VolumeName(MaxDisks) + ")");
    if (o.Disks >= 0 && o.Disks < Fewest)
        Refuse("--disks " + std::to_string(o.Disks) + " is too few: " + Needs);
    const int Disks = o.Disks >= 0 ? o.Disks : Fewest;

    // Fill the disks in order; a volume takes whole clusters of what its disk has left. Disks
    // beyond the fewest (--disks) get what is left, at the end an empty volume.
    const uint64_t SetupOnDisk = OnDisk(SetupSize.Bytes(Disks), o.Cluster);
    if (SetupOnDisk > o.Capacity) DiskTooSmall(SetupSize.Bytes(Disks), o.Capacity); // its record
    std::vector<uint64_t> Volumes;
    uint64_t Left = Archive.size();
    for (int d = 1; d <= Disks; d++) {
        const uint64_t Take = std::min(Left, VolumeRoom(o, d == 1 ? SetupOnDisk : 0));
        Volumes.push_back(Take);
        Left -= Take;
    }

    // The set's facts go into the copy of SETUP.EXE first: whatever is computed over the
    // program is computed over the bytes that disk 1 carries.
    const TProductConfig Laid = SetConfig(Config, Disks, Archive.size());
    std::string Why;
    if (!RewriteConfigBlock(Setup.data(), Setup.size(), Laid, Why))
        Refuse(o.Setup.string() + ": " + Why);
    const TBytes Tail = RecordAndTable(Archive, Volumes, Stream, Table, TableBytes);
    if (Setup.size() + Tail.size() != SetupSize.Bytes(Disks))
        throw std::logic_error("SETUP.EXE's tail is not of the size that the layout counted");

    // The whole set is written beside the output folder first; it replaces the previous set
    // only once every disk (and image) is there.
    const fs::path Target = fs::absolute(o.Out).lexically_normal();
    const fs::path Set = Target.has_filename() ? Target : Target.parent_path();
    const fs::path Staging = Set.parent_path() / ("." + Set.filename().string() + ".pictdisk-new");
    std::error_code Error;
    fs::remove_all(Staging, Error);
    std::vector<std::string> Files;
    try {
        fs::create_directories(Staging, Error);
        if (Error) Refuse("cannot create " + Staging.string());
        uint64_t At = 0;
        for (int d = 1; d <= Disks; d++) {
            const fs::path Folder = DiskFolder(Staging, d);
            const std::string Disk = "disk" + std::to_string(d) + "/";
            fs::create_directories(Folder, Error);
            if (Error) Refuse("cannot create " + Folder.string());
            std::vector<std::string> Names;
            if (d == 1) {
                WriteSetup(Folder, Setup, Tail);
                Names.push_back(SetupName);
            }
            auto Begin = Archive.begin() + static_cast<std::ptrdiff_t>(At);
            WriteAll(Folder / Config.VolumeName(d),
                     TBytes(Begin, Begin + static_cast<std::ptrdiff_t>(Volumes[d - 1])));
            Names.push_back(Config.VolumeName(d));
            At += Volumes[d - 1];
            for (const std::string& Name : Names) {
                SetDiskFileTime(Folder / Name);
                Files.push_back(Disk + Name);
            }
            if (o.Images) {
                uint64_t Used = OnDisk(Volumes[d - 1], o.Cluster) + (d == 1 ? SetupOnDisk : 0);
                MakeImage(Staging / ImageName(d), Folder, Names,
                          ImageLabel(Config.Product.ProductName, d), o.Capacity - Used);
                Files.push_back(ImageName(d));
            }
            if (DiskStagedHook) DiskStagedHook(d);
        }
        SwapIn(Staging, Set, Files);
        fs::remove_all(Staging, Error);
    } catch (const fs::filesystem_error& e) {
        fs::remove_all(Staging, Error);
        Refuse(e.what());
    } catch (...) {
        fs::remove_all(Staging, Error);
        throw;
    }
    Out << SetupName << " on disk 1 says DiskCount " << Laid.DiskCount << ", ExpectedArchiveSize "
        << Laid.ExpectedArchiveSize << "\n";
    for (int d = 1; d <= Disks; d++) {
        uint64_t Used = OnDisk(Volumes[d - 1], o.Cluster) + (d == 1 ? SetupOnDisk : 0);
        Out << "disk" << d << ": " << Config.VolumeName(d) << " " << Volumes[d - 1] << " bytes"
            << (d == 1 ? ", " + std::string(SetupName) + " " +
                             std::to_string(Setup.size() + Tail.size()) + " bytes"
                       : std::string())
            << ", " << Used << " of " << o.Capacity << " bytes used"
            << (o.Images ? ", image " + (Set / ImageName(d)).string() : std::string()) << "\n";
    }
    return 0;
}

// ---- verify, list, decode ------------------------------------------------------------------

TBytes Decode(const TBytes& Archive, int32_t Count) {
    try {
        return LzhDecodeBytes(Archive, Count);
    } catch (const ElzhException& e) {
        Refuse(e.what());
    }
}

std::string Hex(uint32_t Value) {
    std::ostringstream s;
    s << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << Value;
    return s.str();
}

// The table at the end of a setup program and the integrity record in front of it, if any.
struct TSetupTail {
    TFileTable Table;
    TRecordFound Found = TRecordFound::Absent;
    TIntegrityRecord Record;
};

// A program that says its set carries a record and has none is as damaged as the setup finds it.
TSetupTail ReadTail(const TBytes& Image, const fs::path& SetupPath, const TSetupConfig& Config) {
    size_t Size = IntegrityTailSize(Image.size());
    const uint8_t* Tail = Image.data() + Image.size() - Size;
    TSetupTail t;
    std::string Why;
    t.Found = FindIntegrityRecord(Tail, Size, t.Record, Why);
    if (t.Found == TRecordFound::Absent && (Config.Product.Flags & ConfigFlagHasRecord))
        Refuse(SetupPath.string() + ": its integrity record is missing");
    if (t.Found == TRecordFound::Damaged) Refuse(SetupPath.string() + ": " + Why);
    if (!ParseFileTable(Tail, Size, Image.size(), t.Table, Why))
        Refuse(SetupPath.string() + ": " + Why);
    return t;
}

// Works out again from the disks what the setup checks them against.
bool CheckRecord(const TSetupTail& Tail, const std::vector<TBytes>& Volumes, const TBytes& Stream,
                 const TSetupConfig& Config, std::ostream& Err) {
    const TIntegrityRecord& Want = Tail.Record;
    const TIntegrityRecord Have = MakeIntegrityRecord(Volumes, Stream, Tail.Table);
    if (Want.Volumes.size() != Have.Volumes.size()) {
        Err << "verify: the integrity record counts " << Want.Volumes.size()
            << " volumes, the set has " << Have.Volumes.size() << "\n";
        return false;
    }
    for (size_t v = 0; v < Want.Volumes.size(); v++) {
        const TVolumeCheck &w = Want.Volumes[v], &h = Have.Volumes[v];
        if (w.Length != h.Length || w.Crc != h.Crc) {
            Err << "verify: " << Config.VolumeName(static_cast<int>(v + 1))
                << " does not match the integrity record: " << h.Length << " bytes, CRC "
                << Hex(h.Crc) << "; recorded " << w.Length << " bytes, CRC " << Hex(w.Crc) << "\n";
            return false;
        }
    }
    bool Holds = Want.MainCrc == Have.MainCrc;
    if (!Holds) Err << "verify: the main program does not match the integrity record\n";
    for (size_t e = 0; e < Want.EntryCrcs.size(); e++)
        if (Want.EntryCrcs[e] != Have.EntryCrcs[e]) {
            Err << "verify: " << Tail.Table.Entries[e].Name
                << " does not match the integrity record\n";
            Holds = false;
        }
    return Holds;
}

// A disk image's files, taken out into a folder of their own that goes with the object.
struct TImageFiles {
    fs::path Folder;
    explicit TImageFiles(const fs::path& Image) {
        static int Count = 0;
        Folder = fs::temp_directory_path() /
                 ("pictdisk-" + std::to_string(getpid()) + "-" + std::to_string(++Count));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        RunTool({"mcopy", "-i", Image.string(), "-n", "-m", "::*", Folder.string() + "/"});
    }
    ~TImageFiles() {
        std::error_code Ignored;
        fs::remove_all(Folder, Ignored);
    }
    TImageFiles(const TImageFiles&) = delete;
    TImageFiles& operator=(const TImageFiles&) = delete;
};

int Verify(const fs::path& Description, std::vector<fs::path> Disks, const std::string& Stem,
           std::ostream& Out, std::ostream& Err) {
    TProduct Product = ReadDescription(Description);
    // One output folder stands for its disk folders, or else for its images; as many as the
    // setup program on disk 1 asks for.
    fs::path Top;
    bool Folders = true;
    if (Disks.size() == 1 && fs::is_directory(Disks[0])) {
        Top = Disks[0];
        Folders = fs::is_directory(DiskFolder(Top, 1));
        Disks = {Folders ? DiskFolder(Top, 1) : Top / ImageName(1)};
    }
    if (Disks.size() > 4)
        Refuse("give the output folder, or the folders or images of disks 1 to 4");
    std::vector<std::unique_ptr<TImageFiles>> Images;
    auto Open = [&](fs::path& Disk) {
        if (!fs::is_regular_file(Disk)) return;
        Images.push_back(std::make_unique<TImageFiles>(Disk));
        Disk = Images.back()->Folder;
    };
    Open(Disks[0]);
    const TBytes Setup = ReadAll(Disks[0] / SetupName);
    const TSetupConfig Config = ReadSetupConfig(Setup, Disks[0] / SetupName);
    for (int d = 2; !Top.empty() && d <= Config.Disks; d++)
        Disks.push_back(Folders ? DiskFolder(Top, d) : Top / ImageName(d));
    for (size_t d = 1; d < Disks.size(); d++)
        Open(Disks[d]);
    if (!Stem.empty() && Upper(Stem) != Upper(Config.Stem()))
        Refuse("--stem " + Stem + " contradicts " + SetupName + ", whose first volume is " +
               Config.Product.FirstVolumeName);
    if (static_cast<int>(Disks.size()) != Config.Disks)
        Refuse("the set has " + std::to_string(Disks.size()) + " disk(s); its " + SetupName +
               " asks for " + std::to_string(Config.Disks));
    const TSetupTail Tail = ReadTail(Setup, Disks[0] / SetupName, Config);
    const TFileTable& Table = Tail.Table;
    TBytes Archive;
    std::vector<TBytes> Volumes;
    for (size_t d = 0; d < Disks.size(); d++) {
        Volumes.push_back(ReadAll(Disks[d] / Config.VolumeName(static_cast<int>(d + 1))));
        Archive.insert(Archive.end(), Volumes.back().begin(), Volumes.back().end());
    }
    TBytes Stream = Decode(Archive, Table.UnpackedSize);
    Stream.resize(static_cast<size_t>(Table.UnpackedSize));
    if (Tail.Found == TRecordFound::Valid && !CheckRecord(Tail, Volumes, Stream, Config, Err))
        return 1;

    if (Table.Entries.size() + 1 != Product.Files.size()) {
        Err << "verify: the table has " << Table.Entries.size() << " files, the product "
            << Product.Files.size() - 1 << " further files\n";
        return 1;
    }
    // Compares one product file with the stream's bytes from Offset on.
    auto Compare = [&](const fs::path& File, const std::string& Name, int64_t Offset,
                       int64_t Size) {
        TBytes Want = ReadAll(File);
        int64_t Common = std::min<int64_t>(Size, static_cast<int64_t>(Want.size()));
        for (int64_t i = 0; i < Common; i++)
            if (Stream[static_cast<size_t>(Offset + i)] != Want[static_cast<size_t>(i)]) {
                Err << "verify: " << Name << " differs at byte " << i << "\n";
                return false;
            }
        if (Size != static_cast<int64_t>(Want.size())) {
            Err << "verify: " << Name << " has " << Size << " bytes on the disks, " << Want.size()
                << " in the product\n";
            return false;
        }
        return true;
    };
    int64_t MainSize = Table.Entries.empty() ? Table.UnpackedSize : Table.Entries[0].Offset;
    if (!Compare(Product.Files[0], Product.Files[0].filename().string(), 0, MainSize)) return 1;
    for (size_t i = 0; i < Table.Entries.size(); i++) {
        const TTableEntry& e = Table.Entries[i];
        const fs::path& File = Product.Files[i + 1];
        const std::string Name = AnsiToUtf8(e.Name);
        if (Name != File.filename().string()) {
            Err << "verify: table entry " << i + 1 << " is " << Name << ", the product has "
                << File.filename().string() << "\n";
            return 1;
        }
        if (!Compare(File, Name, e.Offset, e.Size)) return 1;
    }
    Out << "verify: " << Product.Files.size() << " files, " << Table.UnpackedSize
        << " bytes, all equal"
        << (Tail.Found == TRecordFound::Valid ? ", the integrity record holds"
                                              : ", no integrity record")
        << "\n";
    return 0;
}

int List(const fs::path& SetupPath, std::ostream& Out) {
    const TBytes Setup = ReadAll(SetupPath);
    const TSetupConfig Config = ReadSetupConfig(Setup, SetupPath);
    const TSetupTail Tail = ReadTail(Setup, SetupPath, Config);
    const TFileTable& Table = Tail.Table;
    Out << Config.Product.ProductName << ": DiskCount " << Config.Product.DiskCount;
    if (Config.Disks != Config.Product.DiskCount) Out << " (" << Config.Disks << " disk(s))";
    Out << ", ExpectedArchiveSize " << Config.Product.ExpectedArchiveSize << ", volumes "
        << Config.Product.FirstVolumeName << " on, main program " << Config.Product.MainExeName
        << ", archive " << Config.Product.ArchiveName << "\n";
    for (const TTableEntry& e : Table.Entries)
        Out << std::left << std::setw(20) << AnsiToUtf8(e.Name) << std::right << std::setw(11)
            << e.Offset << std::setw(11) << e.Size << "\n";
    Out << Table.Entries.size() << " files, total " << Table.UnpackedSize << " bytes\n";
    if (Tail.Found != TRecordFound::Valid) {
        Out << "no integrity record\n";
        return 0;
    }
    const TIntegrityRecord& r = Tail.Record;
    Out << "integrity record, " << r.Volumes.size() << " volumes:\n";
    for (size_t v = 0; v < r.Volumes.size(); v++)
        Out << "  volume " << v + 1 << std::setw(11) << r.Volumes[v].Length << " bytes  CRC "
            << Hex(r.Volumes[v].Crc) << "\n";
    Out << "  " << std::left << std::setw(20) << "main program" << std::right << " CRC "
        << Hex(r.MainCrc) << "\n";
    for (size_t e = 0; e < r.EntryCrcs.size(); e++)
        Out << "  " << std::left << std::setw(20) << Table.Entries[e].Name << std::right << " CRC "
            << Hex(r.EntryCrcs[e]) << "\n";
    return 0;
}

int DecodeFile(const fs::path& StreamPath, const std::string& CountText, const fs::path& OutPath) {
    uint64_t Count = ParseNumber(CountText, "the byte count");
    if (Count > static_cast<uint64_t>(MaxStream)) Refuse("the byte count passes 2,147,483,647");
    TBytes Bytes = Decode(ReadAll(StreamPath), static_cast<int32_t>(Count));
    // A last match may pass the count; only the bytes asked for are kept.
    Bytes.resize(static_cast<size_t>(Count));
    WriteAll(OutPath, Bytes);
    return 0;
}

const char* const Version = "1.0";

const char* const Usage =
    "usage:\n"
    "  pictdisk build DESCRIPTION --setup SETUP.EXE --out FOLDER [--images] [--capacity BYTES]\n"
    "                 [--cluster BYTES] [--disks N] [--stem NAME] [--greedy | --lazy]\n"
    "      encodes the product, appends its file table to a copy of SETUP.EXE and lays out the\n"
    "      fewest disks that hold it (at most 4), or N with --disks: FOLDER/disk1 (SETUP.EXE,\n"
    "      the first volume), FOLDER/disk2, ...; with --images also FOLDER/disk1.img, ...\n"
    "      (1.44 MB FAT12). The copy of SETUP.EXE carries the set's disk count and archive\n"
    "      size; the volume names come from SETUP.EXE, --stem may only repeat them.\n"
    "      Defaults: disks of 1457664 bytes in 512-byte clusters.\n"
    "  pictdisk verify DESCRIPTION FOLDER | DISK1 [DISK2 ...]   (disk folders or images)\n"
    "  pictdisk list SETUP.EXE\n"
    "  pictdisk decode STREAM COUNT OUTPUT\n"
    "  pictdisk --help | --version\n"
    "DESCRIPTION: one path per line, the main program first, then the further files in table\n"
    "order; '#' starts a comment line; relative paths are taken from the description's folder.\n"
    "File names are UTF-8 and must be written in code page 1252.\n";

// A mistake on the command line: named in one line, with the way to the usage (exit 2).
struct TUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Misused(const std::string& Message) {
    throw TUsageError(Message);
}

// What each command takes besides its options: the fewest and the most plain arguments.
struct TCommand {
    const char* Name;
    size_t Least, Most;
    const char* Arguments;
};
const TCommand Commands[] = {
    {"build", 1, 1, "DESCRIPTION"},
    {"verify", 2, 5, "DESCRIPTION FOLDER | DISK1 [DISK2 ...]"},
    {"list", 1, 1, "SETUP.EXE"},
    {"decode", 3, 3, "STREAM COUNT OUTPUT"},
};

} // namespace

int RunDiskTool(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err) {
    for (const std::string& a : Args) {
        if (a == "--help" || a == "-h") {
            Out << Usage;
            return 0;
        }
        if (a == "--version") {
            Out << "pictdisk " << Version << " (SETUP.EXE configuration block version "
                << ConfigBlockVersion << ")\n";
            return 0;
        }
    }
    try {
        if (Args.empty()) Misused("no command given");
        const std::string& Name = Args[0];
        const TCommand* Command = nullptr;
        for (const TCommand& c : Commands)
            if (Name == c.Name) Command = &c;
        if (!Command) Misused("unknown command '" + Name + "'");
        std::vector<std::string> Plain;
        TBuildOptions o;
        for (size_t i = 1; i < Args.size(); i++) {
            const std::string& a = Args[i];
            const bool Valued = a == "--setup" || a == "--out" || a == "--stem" || a == "--disks" ||
                                a == "--capacity" || a == "--cluster";
            if (Valued && i + 1 == Args.size()) Misused(a + " needs a value");
            if (a == "--greedy")
                o.Parse = TLzhParse::Greedy;
            else if (a == "--lazy")
                o.Parse = TLzhParse::Lazy;
            else if (a == "--images")
                o.Images = true;
            else if (a == "--setup")
                o.Setup = Args[++i];
            else if (a == "--out")
                o.Out = Args[++i];
            else if (a == "--stem")
                o.Stem = Args[++i];
            else if (a == "--disks")
                o.Disks =
                    static_cast<int>(std::min<uint64_t>(99, ParseNumber(Args[++i], "--disks")));
            else if (a == "--capacity")
                o.Capacity = ParseNumber(Args[++i], "--capacity");
            else if (a == "--cluster")
                o.Cluster = ParseNumber(Args[++i], "--cluster");
            else if (a.size() > 1 && a[0] == '-')
                Misused("unknown option '" + a + "'");
            else
                Plain.push_back(a);
        }
        if (Plain.size() < Command->Least || Plain.size() > Command->Most)
            Misused(Name + " takes " + Command->Arguments + ", not " +
                    std::to_string(Plain.size()) + " argument(s)");
        if (Name == "build") {
            o.Description = Plain[0];
            return Build(o, Out);
        }
        if (Name == "verify")
            return Verify(Plain[0], std::vector<fs::path>(Plain.begin() + 1, Plain.end()), o.Stem,
                          Out, Err);
        if (Name == "list") return List(Plain[0], Out);
        return DecodeFile(Plain[0], Plain[1], Plain[2]);
    } catch (const TUsageError& e) {
        Err << "pictdisk: " << e.what() << "; see pictdisk --help\n";
        return 2;
    } catch (const TRefusal& e) {
        Err << "pictdisk: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        Err << "pictdisk: " << e.what() << "\n";
        return 1;
    }
}

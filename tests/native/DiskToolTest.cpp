/*
 * Drives the disk tool through RunDiskTool with its build, verify, list and decode commands
 * against a small product written to a temporary folder, and checks the disks, images and
 * SETUP.EXE it lays out. The fixture's SetUp writes a setup program carrying a configuration
 * block, four files and a description, and tests that loop over cases call SetUp again to start
 * each case afresh. Run captures status, standard output and standard error into members that the
 * assertions read. DiskStagedHook is global state shared with the tool: a test may set it to throw
 * during a build, and TearDown clears it so that no later test inherits it.
 */
#include "package/FileTableFormat.h"
#include "setup/ConfigBlock.h"
#include "package/IntegrityRecord.h"
#include "tests/unit/SampleConfig.h"
#include "tools/DiskTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

// Partly compressible bytes: within each run of three 64-byte blocks, the first holds the low byte
// of its index and the other two hold generator bytes. For example, bytes 0 to 63 are 0 to 63,
// bytes 64 to 191 are pseudo-random, and byte 192 is 192 again.
TBytes Pattern(size_t Size, uint32_t Seed) {
    TBytes b(Size);
    for (size_t i = 0; i < Size; i++) {
        // A linear congruential step; only the top byte is taken, because the low bits of such a
        // generator repeat with short periods. The same seed always gives the same bytes, which
        // lets tests rebuild an expected input.
        Seed = Seed * 1664525u + 1013904223u;
        b[i] = (i / 64) % 3 ? static_cast<uint8_t>(Seed >> 24) : static_cast<uint8_t>(i);
    }
    return b;
}

// Bytes that do not compress: the archive is about as long as they are.
TBytes Random(size_t Size, uint32_t Seed) {
    // Same generator as Pattern but with no counting blocks, so a parse finds almost nothing to
    // match.
    TBytes b(Size);
    for (size_t i = 0; i < Size; i++) {
        Seed = Seed * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>(Seed >> 24);
    }
    return b;
}

void Write(const fs::path& p, const TBytes& b) {
    // Opening for output truncates, so rewriting a file with fewer bytes leaves none of the old
    // ones behind.
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TBytes Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    // The extra parentheses around the first iterator keep this from parsing as a function
    // declaration.
    return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every file under a folder with its bytes.
std::map<std::string, TBytes> Tree(const fs::path& Top) {
    std::map<std::string, TBytes> Files;
    // Keys are paths relative to Top, so two trees compare equal when they have the same names and
    // bytes wherever they sit; folders are not entries, so an empty folder does not count.
    for (const auto& e : fs::recursive_directory_iterator(Top))
        if (e.is_regular_file()) Files[fs::relative(e.path(), Top).string()] = Read(e.path());
    return Files;
}

// A stand-in setup program: code-like bytes around the configuration block it would carry.
TBytes FakeSetup(int32_t DiskCount, int32_t ExpectedArchiveSize = 30000) {
    // SampleConfig takes the disk count and archive size that the block starts with; a build
    // rewrites them in its copy, and tests compare the given file with FakeSetup(2) to show it
    // stayed unchanged.
    const TProductConfig c = SampleConfig(DiskCount, ExpectedArchiveSize);
    TBytes b = Pattern(2000, 1);
    const TBytes Block = ConfigBlockBytes(c);
    b.insert(b.end(), Block.begin(), Block.end());
    const TBytes Rest = Pattern(800, 9);
    b.insert(b.end(), Rest.begin(), Rest.end());
    // Eight zero bytes end the program, so a table reader finds no table behind it.
    b.resize(b.size() + 8); // the end of a program as the linker pads it: no table yet
    return b;
}

// A small product: a main program and three further files, a setup program, an output folder.
class DiskTool : public ::testing::Test {
  public:
    // Dir is the per-test folder; Out, Setup and Description are the paths BuildArgs passes, and
    // cases may point Setup elsewhere.
    fs::path Dir, Out, Setup, Description;
    std::string StdOut, StdErr;

    // Naming the folder after the test keeps tests apart, and remove_all first clears what an
    // earlier run or an earlier case left there, including Out.
    void SetUp() override {
        Dir = fs::temp_directory_path() /
              ("pictdisk-test-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "files");
        Out = Dir / "out";
        Setup = Dir / "setup.exe";
        Write(Setup, FakeSetup(2));
        // The four sizes fix the table the tests expect: Main.exe takes 0 to 40000, Uninstal.exe
        // starts at 40000, and Empty.dat and Help.HLP both start at 49000, for 74000 bytes in all.
        Write(Dir / "files" / "Main.exe", Pattern(40000, 2));
        Write(Dir / "files" / "Uninstal.exe", Pattern(9000, 3));
        Write(Dir / "files" / "Empty.dat", {});
        Write(Dir / "files" / "Help.HLP", Pattern(25000, 4));
        // The first line names the main program; the others become the table's entries, in this
        // order.
        Describe({"files/Main.exe", "files/Uninstal.exe", "files/Empty.dat", "files/Help.HLP"});
    }
    void TearDown() override {
        fs::remove_all(Dir);
        // Cleared here so a hook that throws cannot fail a later test's build.
        DiskStagedHook = nullptr;
    }
    void UseSetup(const TBytes& Bytes) { Write(Setup, Bytes); }

    // Rewrites the description from scratch: a comment line, a blank line, then each path as
    // given.
    void Describe(const std::vector<std::string>& Lines) {
        Description = Dir / "product.txt";
        std::ofstream f(Description);
        f << "# test product\n\n";
        for (const std::string& l : Lines)
            f << l << "\n";
    }

    // The streams are captured so assertions can search what the tool printed; the status is
    // returned as is.
    int Run(std::vector<std::string> Args) {
        std::ostringstream o, e;
        int Status = RunDiskTool(Args, o, e);
        StdOut = o.str();
        StdErr = e.str();
        return Status;
    }
    // Extra options go after the fixed ones, so a case's --setup or --out is never needed to
    // override them.
    std::vector<std::string> BuildArgs(std::vector<std::string> More = {}) {
        std::vector<std::string> a = {"build", Description.string(), "--setup", Setup.string(),
                                      "--out", Out.string()};
        a.insert(a.end(), More.begin(), More.end());
        return a;
    }
};

// A capacity of 40960 with three disks forced gives Pictavor.001 to Pictavor.003 in disk1 to
// disk3.
TEST_F(DiskTool, BuildLaysOutDisksThatVerifyAndList) {
    ASSERT_EQ(Run(BuildArgs({"--capacity", "40960", "--disks", "3"})), 0) << StdErr;
    EXPECT_NE(StdOut.find("ratio"), std::string::npos);
    uint64_t Archive = 0;
    for (int d = 1; d <= 3; d++) {
        fs::path Volume = Out / ("disk" + std::to_string(d)) / ("Pictavor.00" + std::to_string(d));
        ASSERT_TRUE(fs::exists(Volume)) << Volume;
        // Space is counted in 512-byte clusters: 1000 bytes round up to (1000 + 511) / 512 * 512 =
        // 1024.
        uint64_t Used = (fs::file_size(Volume) + 511) / 512 * 512;
        // Disk 1 also carries SETUP.EXE, so its budget covers both files.
        if (d == 1) Used += (fs::file_size(Out / "disk1" / "SETUP.EXE") + 511) / 512 * 512;
        EXPECT_LE(Used, 40960u) << "disk " << d;
        Archive += fs::file_size(Volume);
    }
    EXPECT_GT(Archive, 0u);

    // SETUP.EXE is the setup program with the set's configuration in its block (its disks,
    // its archive's size, and that the set carries a record) and the integrity record and the
    // table appended; the given program stays as it was.
    TBytes Image = Read(Out / "disk1" / "SETUP.EXE");
    TBytes Original = Read(Setup);
    EXPECT_EQ(Original, FakeSetup(2));
    // The image grows by the record for three volumes and three entries, then by the table, which
    // the test takes as 5 bytes plus 28 per entry.
    ASSERT_EQ(Image.size(), Original.size() + IntegrityRecordSize(3, 3) + 5 + 28 * 3);
    TProductConfig Set;
    std::string Why;
    // The expected image is rebuilt from the given program: read its block, set what a build sets,
    // and rewrite it in place, after which it must be the image's first bytes.
    ASSERT_TRUE(FindConfigBlock(Original.data(), Original.size(), Set, Why)) << Why;
    EXPECT_EQ(Set.Flags, 0);
    Set.DiskCount = 3;
    Set.ExpectedArchiveSize = static_cast<int32_t>(Archive);
    // The block now says the set carries a record, which is why a missing record counts as an
    // error later on.
    Set.Flags = ConfigFlagHasRecord;
    ASSERT_TRUE(RewriteConfigBlock(Original.data(), Original.size(), Set, Why)) << Why;
    EXPECT_TRUE(std::equal(Original.begin(), Original.end(), Image.begin()));
    TFileTable Table;
    // The table read from the image's end lists only the further files, so the main program is not
    // an entry.
    ASSERT_TRUE(ParseFileTable(Image.data(), Image.size(), Image.size(), Table, Why)) << Why;
    EXPECT_EQ(Table.UnpackedSize, 74000);
    ASSERT_EQ(Table.Entries.size(), 3u);
    EXPECT_EQ(Table.Entries[0].Name, "Uninstal.exe");
    EXPECT_EQ(Table.Entries[0].Offset, 40000);
    EXPECT_EQ(Table.Entries[1].Name, "Empty.dat");
    EXPECT_EQ(Table.Entries[1].Size, 0);
    // Empty.dat's size of 0 gives Help.HLP the same offset, 40000 + 9000 = 49000.
    EXPECT_EQ(Table.Entries[2].Offset, 49000);

    // Verify takes either the output folder or each disk folder in turn.
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
    EXPECT_EQ(Run({"verify", Description.string(), (Out / "disk1").string(),
                   (Out / "disk2").string(), (Out / "disk3").string()}),
              0)
        << StdErr;
    ASSERT_EQ(Run({"list", (Out / "disk1" / "SETUP.EXE").string()}), 0) << StdErr;
    EXPECT_NE(StdOut.find("Help.HLP"), std::string::npos);
    EXPECT_NE(StdOut.find("total 74000"), std::string::npos);
    EXPECT_NE(StdOut.find("integrity record, 3 volumes"), std::string::npos) << StdOut;
}

// The record round-trips through build, list and verify, and verify names what no longer
// matches it: a worn volume, another set's volume of the same length, a worn SETUP.EXE.
TEST_F(DiskTool, IntegrityRecordIsListedAndChecked) {
    // Without --disks the set gets the fewest disks that hold it; at this capacity the record
    // lists two volumes.
    ASSERT_EQ(Run(BuildArgs({"--capacity", "40960"})), 0) << StdErr;
    const fs::path SetupExe = Out / "disk1" / "SETUP.EXE";
    const fs::path Volume2 = Out / "disk2" / "Pictavor.002";
    TBytes Image = Read(SetupExe);
    TIntegrityRecord Record;
    std::string Why;
    // The record is looked for in the image's last IntegrityTailSize bytes, as the setup would
    // look for it.
    const size_t Tail = IntegrityTailSize(Image.size());
    ASSERT_EQ(FindIntegrityRecord(Image.data() + Image.size() - Tail, Tail, Record, Why),
              TRecordFound::Valid)
        << Why;
    ASSERT_EQ(Run({"list", SetupExe.string()}), 0) << StdErr;
    ASSERT_EQ(Record.Volumes.size(), 2u);
    std::ostringstream Line;
    // Expected list line: the length right-aligned in 11 columns, then the CRC as 8 uppercase hex
    // digits, so a CRC of 0xABC prints as 00000ABC. The fill is set to '0' only after the length
    // is written.
    Line << "volume 2" << std::setw(11) << Record.Volumes[1].Length << " bytes  CRC " << std::hex
         << std::uppercase << std::setw(8) << std::setfill('0') << Record.Volumes[1].Crc;
    EXPECT_NE(StdOut.find(Line.str()), std::string::npos) << StdOut;
    EXPECT_NE(StdOut.find("Uninstal.exe"), std::string::npos);
    ASSERT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
    EXPECT_NE(StdOut.find("the integrity record holds"), std::string::npos) << StdOut;

    const TBytes Good = Read(Volume2);
    // Same length, other bytes: only the CRC can tell this volume from the one that was built.
    TBytes Other = Pattern(Good.size(), 77);
    Write(Volume2, Other);
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 1);
    EXPECT_NE(StdErr.find("Pictavor.002 does not match the integrity record"), std::string::npos)
        << StdErr;
    // Restored, so the checks below see only the damage to SETUP.EXE.
    Write(Volume2, Good);

    TBytes Worn = Image;
    // The table is the last 5 + 28 * 3 = 89 bytes, so 20 bytes before it lie inside the record.
    Worn[Worn.size() - 5 - 28 * 3 - 20] ^= 0xFF; // in the record
    Write(SetupExe, Worn);
    EXPECT_EQ(Run({"list", SetupExe.string()}), 1);
    EXPECT_NE(StdErr.find("integrity record is damaged"), std::string::npos) << StdErr;
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 1);

    // Worn where it ends (its length and signature): the program still says it has one.
    Worn = Image;
    // Inverts the 16 bytes just before the table, the record's end. List then reports the record
    // missing rather than damaged, and both commands still fail because the block says there is a
    // record.
    for (size_t At = Worn.size() - 5 - 28 * 3 - 16; At < Worn.size() - 5 - 28 * 3; At++)
        Worn[At] ^= 0xFF;
    Write(SetupExe, Worn);
    EXPECT_EQ(Run({"list", SetupExe.string()}), 1);
    EXPECT_NE(StdErr.find("integrity record is missing"), std::string::npos) << StdErr;
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 1);
}

// Two bytes differ, and only the lower offset, 1234, must be named.
TEST_F(DiskTool, VerifyNamesTheFirstDifference) {
    ASSERT_EQ(Run(BuildArgs()), 0) << StdErr;
    TBytes Help = Read(Dir / "files" / "Help.HLP");
    Help[1234] ^= 1;
    Help[5000] ^= 1;
    Write(Dir / "files" / "Help.HLP", Help);
    EXPECT_NE(Run({"verify", Description.string(), Out.string()}), 0);
    EXPECT_NE(StdErr.find("Help.HLP differs at byte 1234"), std::string::npos) << StdErr;

    // A file one byte longer must also be named, even where every shared byte matches.
    Write(Dir / "files" / "Uninstal.exe", Pattern(9001, 3));
    EXPECT_NE(Run({"verify", Description.string(), Out.string()}), 0);
    EXPECT_NE(StdErr.find("Uninstal.exe"), std::string::npos) << StdErr;
}

TEST_F(DiskTool, GreedyAndOptimalBothVerify) {
    // Each build replaces Out, so every verify checks the set its own parse produced.
    for (const char* Parse : {"--greedy", "--lazy"}) {
        ASSERT_EQ(Run(BuildArgs({Parse})), 0) << StdErr;
        EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << Parse << StdErr;
    }
}

TEST_F(DiskTool, DecodeWritesExactlyTheCount) {
    // With one disk the whole archive is Pictavor.001, so decode reads it from the start.
    UseSetup(FakeSetup(1));
    ASSERT_EQ(Run(BuildArgs()), 0) << StdErr;
    fs::path Decoded = Dir / "decoded";
    // The count 40000 is Main.exe's size; the decoder must stop there although the stream goes on
    // with the other files.
    ASSERT_EQ(Run({"decode", (Out / "disk1" / "Pictavor.001").string(), "40000", Decoded.string()}),
              0)
        << StdErr;
    EXPECT_EQ(Read(Decoded), Read(Dir / "files" / "Main.exe"));
}

TEST_F(DiskTool, BadInputIsRefusedWithoutOutput) {
    struct TCase {
        const char* Name;
        // Null means the case differs from the fixture only in its options.
        void (*Prepare)(DiskTool& t);
        std::vector<std::string> Options;
        const char* Message;
    };
    const TCase Cases[] = {
        {"missing product file",
         [](DiskTool& t) {
             t.Describe({"files/Main.exe", "files/Nowhere.dll"});
         },
         {},
         "missing"},
        {"missing main program",
         [](DiskTool& t) { t.Describe({"files/None.exe"}); },
         {},
         "missing"},
        {"missing setup program",
         [](DiskTool& t) { t.Setup = t.Dir / "nosetup.exe"; },
         {},
         "setup"},
        {"name of 20 characters",
         [](DiskTool& t) {
             // A 16-character stem, a dot and DLL make 20 characters, one past the limit the
             // message names.
             Write(t.Dir / "files" / "ABCDEFGHIJKLMNOP.DLL", {1, 2, 3});
             t.Describe({"files/Main.exe", "files/ABCDEFGHIJKLMNOP.DLL"});
         },
         {},
         "19 characters"},
        {"256 further files",
         [](DiskTool& t) {
             std::vector<std::string> Lines = {"files/Main.exe"};
             // With the main program these are 257 files, 256 of them further files, one past the
             // 255 the message names.
             for (int i = 0; i < 256; i++) {
                 std::string Name = "files/F" + std::to_string(i);
                 Write(t.Dir / Name, {static_cast<uint8_t>(i)});
                 Lines.push_back(Name);
             }
             t.Describe(Lines);
         },
         {},
         "255"},
        {"product past 2^31 - 1 bytes",
         [](DiskTool& t) {
             std::ofstream(t.Dir / "files" / "Huge.dat").close();
             // With Main.exe's 40000 bytes the total is exactly 2^31, one past the largest size
             // allowed.
             fs::resize_file(t.Dir / "files" / "Huge.dat", 0x7FFFFFFFull - 40000 + 1);
             t.Describe({"files/Main.exe", "files/Huge.dat"});
         },
         {},
         "2,147,483,647"},
        {"same name twice",
         [](DiskTool& t) {
             fs::create_directories(t.Dir / "other");
             // HELP.hlp differs from Help.HLP only in case, so it must be refused as the same
             // name.
             Write(t.Dir / "other" / "HELP.hlp", {1});
             t.Describe({"files/Main.exe", "files/Help.HLP", "other/HELP.hlp"});
         },
         {},
         "earlier file, Help.HLP"},
        {"disk smaller than SETUP.EXE", nullptr, {"--capacity", "3072"}, "too small"},
        {"archive needs more than four disks", nullptr, {"--capacity", "8192"}, "at most 4"},
        {"no disks", nullptr, {"--disks", "0"}, "--disks 0: a set has 1 to 4 disks"},
        {"five disks", nullptr, {"--disks", "5"}, "(volumes Pictavor.001 to Pictavor.004)"},
        {"bad capacity", nullptr, {"--capacity", "12k"}, "number"},
        {"another stem", nullptr, {"--stem", "Product"}, "--stem Product contradicts"},
        {"stem with a dot", nullptr, {"--stem", "A.B"}, "first volume is Pictavor.001"},
        {"images of another size",
         nullptr,
         {"--images", "--capacity", "40960"},
         "contradict --images"},
        {"setup program without its configuration",
         [](DiskTool& t) { Write(t.Setup, Pattern(3000, 1)); },
         {},
         "no configuration block"},
        {"empty description", [](DiskTool& t) { t.Describe({}); }, {}, "no files"},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts afresh, because an earlier case may have changed the description, the
        // setup path or the files.
        SetUp();
        if (c.Prepare) c.Prepare(*this);
        EXPECT_EQ(Run(BuildArgs(c.Options)), 1);
        EXPECT_NE(StdErr.find(c.Message), std::string::npos) << StdErr;
        // A refused build must write nothing, not even an empty output folder.
        EXPECT_FALSE(fs::exists(Out)) << "output written";
    }
}

// Each kind of name that the setup program's table reader refuses.
TEST_F(DiskTool, NamesTheSetupRefusesAreRefused) {
    const struct {
        std::vector<std::string> Names;
        const char* Message;
    } Cases[] = {
        {{"aux.dat"}, "aux.dat is the name of a device"},
        {{"a?b|c.txt"}, "a?b|c.txt holds the character ?"},
        {{"readme", "readme."}, "readme. ends in a dot"},
        {{"readme", "README"}, "README is the name of an earlier file, readme"},
        {{"pictavorn.exe"}, "main program's name, Pictavorn.Exe"},
        {{"PICTAVOR._MQ"}, "setup's archive"},
        {{"\xCE\xA9mega.dat"}, "cannot be written in code page 1252"},
        {{"tab\there"}, "control character"},
        {{"PICTUR~2.DLL"}, "PICTUR~2.DLL has the shape of a short name"},
        {{"CONIN$"}, "CONIN$ is the name of a device"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Message);
        SetUp();
        std::vector<std::string> Lines = {"files/Main.exe"};
        for (const std::string& Name : c.Names) {
            // Each name gets its own folder, f1, f2 and so on, so two names that clash only for
            // the setup, such as readme and README, can both exist as files.
            fs::create_directories(Dir / ("f" + std::to_string(Lines.size())));
            const std::string Line = "f" + std::to_string(Lines.size()) + "/" + Name;
            Write(Dir / Line, {1, 2, 3});
            Lines.push_back(Line);
        }
        Describe(Lines);
        EXPECT_EQ(Run(BuildArgs()), 1);
        EXPECT_NE(StdErr.find(c.Message), std::string::npos) << StdErr;
        EXPECT_FALSE(fs::exists(Out)) << "output written";
    }
    // A name that code page 1252 carries is written in it.
    SetUp();
    // The name is written in UTF-8 here; é is one of the characters code page 1252 holds.
    Write(Dir / "files" / "Caf\xC3\xA9.dat", {4, 5});
    Describe({"files/Main.exe", "files/Caf\xC3\xA9.dat"});
    ASSERT_EQ(Run(BuildArgs()), 0) << StdErr;
    ASSERT_EQ(Run({"list", (Out / "disk1" / "SETUP.EXE").string()}), 0) << StdErr;
    EXPECT_NE(StdOut.find("Caf\xC3\xA9.dat"), std::string::npos) << StdOut;
    TBytes Image = Read(Out / "disk1" / "SETUP.EXE");
    // é is expected at byte 4 of the last 28-byte entry as the single byte 0xE9, not as its two
    // UTF-8 bytes.
    EXPECT_EQ(Image[Image.size() - 5 - 28 + 4], 0xE9);
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
}

// The set has the fewest disks that hold the archive with SETUP.EXE on disk 1, or as many as
// --disks asks for where that is no fewer; the laid-out SETUP.EXE says how many, and the
// archive's size, so that the setup asks for exactly those disks and its meter ends at 100 %.
TEST_F(DiskTool, SetupCarriesTheSetsDiskCountAndArchiveSize) {
    // Random bytes keep the archive close to 30000 bytes, so the capacities below land where the
    // test intends.
    Write(Dir / "files" / "Random.dat", Random(30000, 5));
    Describe({"files/Random.dat"});
    ASSERT_EQ(Run(BuildArgs()), 0) << StdErr;
    // The default build gives one disk, so Pictavor.001 is the whole archive and its size stays
    // the same for every capacity tried.
    const uint64_t Archive = fs::file_size(Out / "disk1" / "Pictavor.001");
    const uint64_t SetupOnDisk1 = fs::file_size(Out / "disk1" / "SETUP.EXE");
    // A capacity of 512-byte clusters for which the archive needs Disks disks and half of one.
    auto CapacityFor = [&](double Disks) {
        // Example: if archive and SETUP.EXE come to 33000 bytes, CapacityFor(1.5) is 33000 / 1.5 =
        // 22000, rounded down to 21504, too small for one disk and enough for two.
        return std::to_string(static_cast<uint64_t>(double(Archive + SetupOnDisk1) / Disks) / 512 *
                              512);
    };
    const struct {
        const char* Name;
        std::string Capacity;
        std::vector<std::string> More;
        // The disks expected; 0 means the build must be refused.
        int Disks; // 0: refused
        // The count that a refusal names as the disks the archive needs.
        int Needs; // what a refusal says the archive needs
        const char* Refusal;
    } Cases[] = {
        {"one", CapacityFor(0.5), {}, 1, 0, ""},
        {"two", CapacityFor(1.5), {}, 2, 0, ""},
        {"three", CapacityFor(2.5), {}, 3, 0, ""},
        {"four", CapacityFor(3.5), {}, 4, 0, ""},
        {"five", CapacityFor(4.5), {}, 0, 5, "; a set has at most 4 (volumes Pictavor.001 to"},
        {"more than the fewest", CapacityFor(1.5), {"--disks", "3"}, 3, 0, ""},
        {"as many as the fewest", CapacityFor(2.5), {"--disks", "3"}, 3, 0, ""},
        {"fewer than the fewest", CapacityFor(2.5), {"--disks", "2"}, 0, 3, "--disks 2 is too few"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without an output folder, so a refused case can show that it wrote
        // nothing.
        fs::remove_all(Out);
        std::vector<std::string> Options = {"--capacity", c.Capacity};
        Options.insert(Options.end(), c.More.begin(), c.More.end());
        if (c.Disks == 0) {
            EXPECT_EQ(Run(BuildArgs(Options)), 1);
            EXPECT_NE(StdErr.find(c.Refusal), std::string::npos) << StdErr;
            EXPECT_NE(StdErr.find("the archive of " + std::to_string(Archive) + " bytes needs " +
                                  std::to_string(c.Needs) + " disks of " + c.Capacity + " bytes"),
                      std::string::npos)
                << StdErr;
            EXPECT_FALSE(fs::exists(Out));
            continue;
        }
        ASSERT_EQ(Run(BuildArgs(Options)), 0) << StdErr;
        // A set that fits without trouble gives no warning on standard output.
        EXPECT_EQ(StdOut.find("warning"), std::string::npos) << StdOut;
        EXPECT_TRUE(fs::exists(Out / ("disk" + std::to_string(c.Disks))));
        // The set has exactly c.Disks disks: the folder for one more must not exist.
        EXPECT_FALSE(fs::exists(Out / ("disk" + std::to_string(c.Disks + 1))));
        uint64_t Volumes = 0;
        for (int d = 1; d <= c.Disks; d++)
            Volumes += fs::file_size(Out / ("disk" + std::to_string(d)) /
                                     ("Pictavor.00" + std::to_string(d)));
        // The volumes split the same archive, so their sizes add up to its single-volume size
        // whatever the count.
        EXPECT_EQ(Volumes, Archive);
        const TBytes Image = Read(Out / "disk1" / "SETUP.EXE");
        TProductConfig Got;
        std::string Why;
        ASSERT_TRUE(FindConfigBlock(Image.data(), Image.size(), Got, Why)) << Why;
        EXPECT_EQ(Got.DiskCount, c.Disks);
        EXPECT_EQ(Got.ExpectedArchiveSize, static_cast<int32_t>(Archive));
        EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
        ASSERT_EQ(Run({"list", (Out / "disk1" / "SETUP.EXE").string()}), 0) << StdErr;
        EXPECT_NE(StdOut.find("DiskCount " + std::to_string(c.Disks) + ", ExpectedArchiveSize " +
                              std::to_string(Archive)),
                  std::string::npos)
            << StdOut;
    }
    // The program as built keeps its own values, which list shows as well.
    EXPECT_EQ(Read(Setup), FakeSetup(2));
    // List reads the given program's block too, which still holds what FakeSetup(2) put there.
    ASSERT_EQ(Run({"list", Setup.string()}), 0) << StdErr;
    EXPECT_NE(StdOut.find("DiskCount 2, ExpectedArchiveSize 30000"), std::string::npos) << StdOut;
}

TEST_F(DiskTool, RefusedRebuildKeepsTheEarlierDisks) {
    ASSERT_EQ(Run(BuildArgs()), 0) << StdErr;
    TBytes Before = Read(Out / "disk1" / "Pictavor.001");
    // 8192 bytes cannot hold the archive within four disks, so the build is refused, and the set
    // already in Out must stay usable.
    EXPECT_EQ(Run(BuildArgs({"--capacity", "8192"})), 1);
    EXPECT_EQ(Read(Out / "disk1" / "Pictavor.001"), Before);
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
}

// A later build replaces only what pictdisk wrote before: a folder or file of the user's
// stays, and so does an empty folder that pictdisk did not make.
TEST_F(DiskTool, FewerDisksRemoveOnlyWhatPictdiskWrote) {
    // Three disks first, so that the default rebuild below, which needs fewer, has disk folders to
    // drop.
    ASSERT_EQ(Run(BuildArgs({"--capacity", "40960", "--disks", "3"})), 0) << StdErr;
    ASSERT_TRUE(fs::exists(Out / "disk3" / "Pictavor.003"));
    Write(Out / "disk3" / "notes.txt", {'m', 'i', 'n', 'e'});
    fs::create_directories(Out / "disk4");
    Write(Out / "README", {'r'});
    // The rebuild removes disk2 and disk3's volume, but notes.txt, the empty disk4 and README were
    // not written by pictdisk and stay.
    ASSERT_EQ(Run(BuildArgs()), 0) << StdErr;
    EXPECT_FALSE(fs::exists(Out / "disk2"));
    EXPECT_FALSE(fs::exists(Out / "disk3" / "Pictavor.003"));
    EXPECT_EQ(Read(Out / "disk3" / "notes.txt"), TBytes({'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(fs::is_directory(Out / "disk4"));
    EXPECT_EQ(Read(Out / "README"), TBytes({'r'}));
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
    // Nothing of the build is left beside the set.
    for (const auto& e : fs::directory_iterator(Dir))
        EXPECT_EQ(e.path().filename().string().find("pictdisk"), std::string::npos) << e.path();
}

// A build that fails after its first disk leaves the previous set as it was.
TEST_F(DiskTool, FailureHalfWayKeepsThePreviousSet) {
    // Images and two disks, with a user's file in disk2 that must survive both the failed build
    // and the good one.
    ASSERT_EQ(Run(BuildArgs({"--images", "--disks", "2"})), 0) << StdErr;
    Write(Out / "disk2" / "notes.txt", {'n'});
    const auto Before = Tree(Out);
    // Changing Help.HLP means a build that got through would give different bytes, so an unchanged
    // tree shows that nothing was replaced.
    Write(Dir / "files" / "Help.HLP", Pattern(25000, 44));
    // The tool calls the hook with each disk's number; throwing on disk 1 stops the build after
    // its first disk.
    DiskStagedHook = [](int Disk) {
        if (Disk == 1) throw std::runtime_error("made to fail after disk 1");
    };
    EXPECT_EQ(Run(BuildArgs({"--images", "--disks", "2"})), 1);
    EXPECT_NE(StdErr.find("made to fail"), std::string::npos) << StdErr;
    // Names and bytes under Out, the user's file included, are as they were before.
    EXPECT_TRUE(Tree(Out) == Before);
    for (const auto& e : fs::directory_iterator(Dir))
        EXPECT_EQ(e.path().filename().string().find("pictdisk"), std::string::npos) << e.path();
    DiskStagedHook = nullptr;
    ASSERT_EQ(Run(BuildArgs({"--images", "--disks", "2"})), 0) << StdErr;
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
    EXPECT_EQ(Read(Out / "disk2" / "notes.txt"), TBytes({'n'}));
}

std::string Listing(const fs::path& Image) {
    std::string Text;
    // Runs mtools' mdir on the image's root with standard error merged, so its messages land in
    // the text too; the text is empty if the command cannot be started.
    FILE* p = popen(("mdir -i '" + Image.string() + "' :: 2>&1").c_str(), "r");
    if (!p) return Text;
    char Buffer[512];
    while (fgets(Buffer, sizeof Buffer, p))
        Text += Buffer;
    pclose(p);
    return Text;
}

// Each disk as a 1.44 MB FAT12 image with its label and its files, which verify reads.
TEST_F(DiskTool, ImagesCarryTheSet) {
    ASSERT_EQ(Run(BuildArgs({"--images", "--disks", "3"})), 0) << StdErr;
    for (int d = 1; d <= 3; d++) {
        const fs::path Image = Out / ("disk" + std::to_string(d) + ".img");
        // 1474560 bytes is 2880 sectors of 512, the size of a 1.44 MB disk.
        ASSERT_EQ(fs::file_size(Image), 1474560u);
        const std::string Text = Listing(Image);
        EXPECT_NE(Text.find("Volume in drive : is PICTAVORN " + std::to_string(d)),
                  std::string::npos)
            << Text;
        EXPECT_NE(Text.find("Pictavor.00" + std::to_string(d)), std::string::npos) << Text;
        // mdir shows names in 8.3 columns, so SETUP.EXE appears as SETUP    EXE, and only disk 1
        // may hold it.
        EXPECT_EQ(Text.find("SETUP    EXE") != std::string::npos, d == 1) << Text;
    }
    const std::vector<std::string> Images = {
        "verify", Description.string(), (Out / "disk1.img").string(), (Out / "disk2.img").string(),
        (Out / "disk3.img").string()};
    EXPECT_EQ(Run(Images), 0) << StdErr;
    // With the disk folders gone, verify on Out must read the images alone.
    for (int d = 1; d <= 3; d++)
        fs::remove_all(Out / ("disk" + std::to_string(d)));
    EXPECT_EQ(Run({"verify", Description.string(), Out.string()}), 0) << StdErr;
    // One image alone is refused, because the SETUP.EXE on it asks for three disks.
    EXPECT_EQ(Run({"verify", Description.string(), (Out / "disk1.img").string()}), 1);
    EXPECT_NE(StdErr.find("the set has 1 disk(s); its SETUP.EXE asks for 3"), std::string::npos)
        << StdErr;
}

// The same input gives the same bytes.
TEST_F(DiskTool, SameInputSameSet) {
    ASSERT_EQ(Run(BuildArgs({"--images"})), 0) << StdErr;
    const auto First = Tree(Out);
    fs::remove_all(Out);
    ASSERT_EQ(Run(BuildArgs({"--images"})), 0) << StdErr;
    // Names and bytes of folders and images must match exactly, so any byte that changes from one
    // run to the next fails this.
    EXPECT_TRUE(Tree(Out) == First);
}

// --help and --version answer on standard output; a mistake on the command line is named in
// one line that points to --help.
TEST_F(DiskTool, CommandLine) {
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Out; // how standard output begins
        const char* Err; // all of standard error
    } Cases[] = {
        {{"--help"}, 0, "usage:\n  pictdisk build DESCRIPTION", ""},
        {{"build", "product.txt", "-h"}, 0, "usage:\n", ""},
        {{"--version"}, 0, "pictdisk 1.0 ", ""},
        {{}, 2, "", "pictdisk: no command given; see pictdisk --help\n"},
        {{"bogus"}, 2, "", "pictdisk: unknown command 'bogus'; see pictdisk --help\n"},
        {{"build", "product.txt", "--bogus"},
         2,
         "",
         "pictdisk: unknown option '--bogus'; see pictdisk --help\n"},
        {{"build", "product.txt", "--setup"},
         2,
         "",
         "pictdisk: --setup needs a value; see pictdisk --help\n"},
        {{"list"},
         2,
         "",
         "pictdisk: list takes SETUP.EXE, not 0 argument(s); see pictdisk --help\n"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Args.empty() ? "(nothing)" : c.Args[0]);
        EXPECT_EQ(Run(c.Args), c.Status);
        // Only the start of standard output is checked, since the usage and version text go on
        // past it.
        EXPECT_EQ(StdOut.substr(0, std::string(c.Out).size()), c.Out);
        // An empty expectation means standard output must be empty, not merely start with nothing.
        if (*c.Out == 0) {
            EXPECT_EQ(StdOut, "");
        }
        EXPECT_EQ(StdErr, c.Err);
    }
}

TEST_F(DiskTool, ListRefusesADamagedTable) {
    TBytes Image = Pattern(100, 5);
    // Setting the top bit of the last byte gives the table the negative total that the comment
    // above names.
    Image.back() = 0x80; // negative total
    Write(Dir / "bad.exe", Image);
    EXPECT_EQ(Run({"list", (Dir / "bad.exe").string()}), 1);
    EXPECT_FALSE(StdErr.empty());
    // An unknown command gives 2, apart from the 1 that a refused file gives.
    EXPECT_EQ(Run({"bogus"}), 2);
}

} // namespace

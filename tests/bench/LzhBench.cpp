// Decoder speed with the unpacking step's block procedures (2,048-byte buffers, one call per
// byte) beside gzip -d of the same stream, and the encoder's sizes and speed per parse.
//   lzh_bench DEMO_DIR [OTHER_BUILD]   the whole run; OTHER_BUILD is this program built as
//                                      the shipped i686 code; each build decodes in a child
//   lzh_bench --decode ARCHIVE STREAM  one warm decode, its seconds on stdout (for the above)
#include "package/Lzh.h"
#include "package/LzhDecode.h"
#include "package/PackageRules.h"
#include "setup/ProceedFlag.h"
#include "tools/LzhEncode.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#ifndef LZH_BENCH_BUILD
#define LZH_BENCH_BUILD "native"
#endif

extern char** environ;

namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

namespace {

constexpr int BlockSize = 2048;
// Rounds of the three decoders in turn; the medians are quoted.
constexpr int Rounds = 9;

// The unpacking step's block procedures and their state, as package/Unpack.cpp has them
// (globals, heap buffers, the shared one-byte case, compiled into the decoder), with the
// archive file read from memory and the output file written to memory; its pump and meter
// run once per block, left out.
struct TBlocks {
    const TBytes* Archive;
    size_t ArchiveAt;
    uint8_t* Sink;
    size_t SinkAt;
} Io;
uint8_t* InBuffer = nullptr;
uint8_t* OutBuffer = nullptr;
uint16_t InPos = 1;
int32_t InCount = 0;
uint16_t OutPos = 1;
int32_t BytesWritten = 0;

[[gnu::noinline]] void ReadArchiveRest(void* Buffer, uint16_t Count, uint16_t& Actual) {
    Actual = 0;
    if (ProceedFlag == 0) return;
    if (!Io.Archive) return;
    if (InPos > InCount) {
        const size_t n = std::min<size_t>(BlockSize, Io.Archive->size() - Io.ArchiveAt);
        std::memcpy(InBuffer + 1, Io.Archive->data() + Io.ArchiveAt, n);
        Io.ArchiveAt += n;
        InCount = static_cast<int32_t>(n);
        if (InCount == 0) return;
        InPos = 1;
    }
    const int32_t Left = InCount - InPos + 1;
    const uint16_t Take = static_cast<uint16_t>(Count < Left ? Count : Left);
    std::memcpy(Buffer, InBuffer + InPos, Take);
    InPos = static_cast<uint16_t>(InPos + Take);
    Actual = Take;
}

// Out of line, as the setup's, which writes the file and runs its checks: inlined, its
// registers would be saved on every call of WriteOutputBlock.
[[gnu::noinline]] void WriteOutput(uint32_t Count) {
    std::memcpy(Io.Sink + Io.SinkAt, OutBuffer + 1, Count);
    Io.SinkAt += Count;
}

[[gnu::noinline]] void WriteOutputRest(void* Buffer, uint16_t Count, uint16_t& Actual) {
    if (ProceedFlag == 0) {
        Actual = 0;
        return;
    }
    if (Count == 0) { // the final flush
        WriteOutput(OutPos - 1u);
        return;
    }
    if (Count > BlockSize) Count = BlockSize;
    if (OutPos > BlockSize || OutPos + Count > BlockSize + 1) {
        WriteOutput(OutPos - 1u);
        BytesWritten += OutPos - 1;
        OutPos = 1;
    }
    std::memcpy(OutBuffer + OutPos, Buffer, Count);
    OutPos = static_cast<uint16_t>(OutPos + Count);
    Actual = Count;
}

[[gnu::always_inline]] inline bool TakeArchiveByte(void* To, uint16_t Count) {
    return ProceedFlag != 0 && Io.Archive && TakeBufferedByte(To, Count, InBuffer, InPos, InCount);
}

[[gnu::always_inline]] inline bool PutOutputByte(const void* From, uint16_t Count) {
    return ProceedFlag != 0 && PutBufferedByte(From, Count, OutBuffer, OutPos, BlockSize);
}

// The unpacking step's own requests, compiled into the decoder.
using TOwnProcs =
    TBufferedRequests<TakeArchiveByte, ReadArchiveRest, PutOutputByte, WriteOutputRest>;

void ReadArchiveBlock(void* Buffer, uint16_t Count, uint16_t& Actual) {
    TOwnProcs::Read(Buffer, Count, Actual);
}

void WriteOutputBlock(void* Buffer, uint16_t Count, uint16_t& Actual) {
    TOwnProcs::Write(Buffer, Count, Actual);
}

} // namespace

// The setup's procedure variables, set at start-up (main); global, as the setup's are.
TBlockProc ReadBlockProc = nullptr;
TBlockProc WriteBlockProc = nullptr;

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuNow() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Seconds on the clock and of processor time: on a shared machine the second is the steadier.
struct TTime {
    double Wall = -1, Cpu = -1;
};

TBytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const TBytes& Bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
}

// One decode of Archive into Out; negative times if it does not give Stream.
TTime TimeDecode(const TBytes& Archive, const TBytes& Stream, TBytes& Out) {
    Io = TBlocks();
    Io.Archive = &Archive;
    Io.Sink = Out.data();
    InPos = 1;
    InCount = 0;
    OutPos = 1;
    BytesWritten = 0;
    ProceedFlag = 1;
    TTime t{Now(), CpuNow()};
    if (ReadBlockProc == ReadArchiveBlock && WriteBlockProc == WriteOutputBlock)
        LzhDecodeWith(static_cast<int32_t>(Stream.size()), TOwnProcs());
    else
        LzhDecode(static_cast<int32_t>(Stream.size()), ReadBlockProc, WriteBlockProc);
    uint16_t Unused = 0;
    WriteOutputBlock(nullptr, 0, Unused);
    t = {Now() - t.Wall, CpuNow() - t.Cpu};
    if (Io.SinkAt < Stream.size() || std::memcmp(Out.data(), Stream.data(), Stream.size()) != 0)
        return TTime();
    return t;
}

int DecodeOnce(const char* ArchivePath, const char* StreamPath) {
    TBytes Archive = ReadFile(ArchivePath), Stream = ReadFile(StreamPath);
    TBytes Out(Stream.size() + MaxMatch);
    TimeDecode(Archive, Stream, Out); // warms the caches and the output pages
    TTime t = TimeDecode(Archive, Stream, Out);
    if (t.Wall < 0) {
        std::fprintf(stderr, "lzh_bench (%s): decoded stream differs\n", LZH_BENCH_BUILD);
        return 1;
    }
    std::printf("%.6f %.6f %s\n", t.Wall, t.Cpu, LZH_BENCH_BUILD);
    return 0;
}

// One decode by the other build, timed inside it; its build line goes to Build.
TTime TimeChild(const std::string& Program, const fs::path& Archive, const fs::path& Stream,
                std::string& Build) {
    std::string Command =
        "'" + Program + "' --decode '" + Archive.string() + "' '" + Stream.string() + "'";
    FILE* p = popen(Command.c_str(), "r");
    if (!p) return TTime();
    TTime t;
    char Name[256] = "";
    if (std::fscanf(p, "%lf %lf %255[^\n]", &t.Wall, &t.Cpu, Name) != 3) t = TTime();
    Build = Name;
    return pclose(p) == 0 ? t : TTime();
}

// gzip -d on the file, its process start included, output thrown away.
TTime TimeGunzip(const fs::path& Gz) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    std::string Path = Gz.string();
    char* Argv[] = {const_cast<char*>("gzip"), const_cast<char*>("-d"), const_cast<char*>("-c"),
                    Path.data(), nullptr};
    double t = Now();
    pid_t Pid;
    int Status = 0;
    rusage Usage{};
    bool Ok = posix_spawnp(&Pid, "gzip", &Actions, nullptr, Argv, environ) == 0 &&
              wait4(Pid, &Status, 0, &Usage) == Pid && WIFEXITED(Status) &&
              WEXITSTATUS(Status) == 0;
    t = Now() - t;
    posix_spawn_file_actions_destroy(&Actions);
    auto Seconds = [](const timeval& v) { return v.tv_sec + v.tv_usec / 1e6; };
    return Ok ? TTime{t, Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime)} : TTime();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

TTime Median(const std::vector<TTime>& Times) {
    std::vector<double> Wall, Cpu;
    for (const TTime& t : Times) {
        Wall.push_back(t.Wall);
        Cpu.push_back(t.Cpu);
    }
    return {Median(Wall), Median(Cpu)};
}

} // namespace

int main(int argc, char** argv) {
    ReadBlockProc = ReadArchiveBlock;
    WriteBlockProc = WriteOutputBlock;
    TBytes InBlock(BlockSize + 16), OutBlock(BlockSize + 16);
    InBuffer = InBlock.data();
    OutBuffer = OutBlock.data();
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) return DecodeOnce(argv[2], argv[3]);
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: lzh_bench DEMO_DIR [OTHER_BUILD] | --decode ARCHIVE STREAM\n";
        return 2;
    }
    fs::path Dir = argv[1];
    std::string Other = argc == 3 ? argv[2] : "";
    std::ifstream Description(Dir / "product.txt");
    TBytes Stream;
    std::string Line;
    while (std::getline(Description, Line))
        if (!Line.empty() && Line[0] != '#') {
            TBytes b = ReadFile(Dir / Line);
            Stream.insert(Stream.end(), b.begin(), b.end());
        }
    if (Stream.empty()) {
        std::cerr << "lzh_bench: no product in " << Dir << "\n";
        return 1;
    }
    double Mb = Stream.size() / 1e6;
    std::printf("unpacked stream: %zu bytes\n", Stream.size());

    TBytes Archive;
    for (TLzhParse Parse : {TLzhParse::Greedy, TLzhParse::Lazy, TLzhParse::Optimal}) {
        TLzhEncodeOptions Options;
        Options.Parse = Parse;
        double t = Now();
        TBytes a = LzhEncode(Stream.data(), Stream.size(), Options);
        t = Now() - t;
        const char* Name = Parse == TLzhParse::Greedy ? "greedy"
                           : Parse == TLzhParse::Lazy ? "lazy"
                                                      : "optimal";
        std::printf("encode %-8s %9zu bytes, ratio %.4f, %.2f s, %.1f MB/s\n", Name, a.size(),
                    double(a.size()) / Stream.size(), t, Mb / t);
        if (Parse == TLzhParse::Optimal) Archive = a;
    }

    fs::path Temp = fs::temp_directory_path() / ("lzh_bench." + std::to_string(getpid()));
    fs::create_directories(Temp);
    const fs::path Raw = Temp / "stream.bin", Lzh = Temp / "stream.lzh", Gz = Temp / "stream.gz";
    WriteFile(Raw, Stream);
    WriteFile(Lzh, Archive);
    int Failed = std::system(("gzip -c '" + Raw.string() + "' > '" + Gz.string() + "'").c_str());

    // Each build decodes in a process of its own, as the setup does; in the benchmark's own,
    // after the encodes, the same code came out 4 to 6 % slower. Each round times them all in
    // turn, so that a busy spell of the machine hits all of them.
    const std::string Self = fs::read_symlink("/proc/self/exe").string();
    std::vector<TTime> Native, Shipped, Gunzip;
    std::string NativeBuild, OtherBuild;
    for (int Round = 0; Round < Rounds && !Failed; Round++) {
        TTime t = TimeChild(Self, Lzh, Raw, NativeBuild);
        Failed |= t.Wall < 0;
        Native.push_back(t);
        if (!Other.empty()) {
            t = TimeChild(Other, Lzh, Raw, OtherBuild);
            Failed |= t.Wall < 0;
            Shipped.push_back(t);
        }
        t = TimeGunzip(Gz);
        Failed |= t.Wall < 0;
        Gunzip.push_back(t);
    }
    const uintmax_t GzSize = Failed ? 0 : fs::file_size(Gz);
    fs::remove_all(Temp);
    if (Failed) {
        std::fprintf(stderr, "lzh_bench: a decode failed or gave a different stream\n");
        return 1;
    }

    const TTime Gzip = Median(Gunzip);
    std::printf("decode, median of %d rounds (each round all of them in turn), on the clock and "
                "in processor time:\n",
                Rounds);
    const std::string NativeName = "LzhDecode, " + NativeBuild;
    const std::string OtherName = "LzhDecode, " + OtherBuild;
    const int Width = static_cast<int>(std::max(NativeName.size(), OtherName.size()));
    auto Row = [&](const std::string& Name, const std::vector<TTime>& Times) {
        TTime t = Median(Times);
        std::printf("  %-*s %.3f s %6.1f MB/s %.2f x gzip -d | %.3f s %6.1f MB/s %.2f x\n", Width,
                    Name.c_str(), t.Wall, Mb / t.Wall, Gzip.Wall / t.Wall, t.Cpu, Mb / t.Cpu,
                    Gzip.Cpu / t.Cpu);
    };
    Row(NativeName, Native);
    if (!Other.empty()) Row(OtherName, Shipped);
    std::printf("  %-*s %.3f s %6.1f MB/s               | %.3f s %6.1f MB/s\n", Width, "gzip -d",
                Gzip.Wall, Mb / Gzip.Wall, Gzip.Cpu, Mb / Gzip.Cpu);
    std::printf("  (gzip -d: %ju bytes gzipped, its process start included)\n", GzSize);
    return 0;
}

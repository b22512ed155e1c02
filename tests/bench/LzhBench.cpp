// Decoder speed with the unpacking step's block procedures (2,048-byte buffers, one call per
// byte) beside gzip -d of the same stream, and the encoder's sizes and speed per parse.
//   lzh_bench DEMO_DIR [OTHER_BUILD]   the whole run; OTHER_BUILD is this program built as
//                                      the shipped i686 code, timed as a child in each round
//   lzh_bench --decode ARCHIVE STREAM  one warm decode, its seconds on stdout (for the above)
#include "package/Lzh.h"
#include "setup/ProceedFlag.h"
#include "tools/LzhEncode.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

struct TBlocks {
    const TBytes* Archive;
    size_t ArchiveAt;
    uint8_t InBuffer[BlockSize + 16];
    int InPos, InCount;
    uint8_t OutBuffer[BlockSize + 16];
    int OutPos;
    uint8_t* Sink;
    size_t SinkAt;
} Io;

void ReadArchiveBlock(void* Buffer, uint16_t Count, uint16_t& Actual) {
    if (!ProceedFlag) {
        Actual = 0;
        return;
    }
    if (Io.InPos > Io.InCount) {
        size_t n = std::min<size_t>(BlockSize, Io.Archive->size() - Io.ArchiveAt);
        std::memcpy(Io.InBuffer + 1, Io.Archive->data() + Io.ArchiveAt, n);
        Io.ArchiveAt += n;
        Io.InCount = static_cast<int>(n);
        if (n == 0) {
            Actual = 0;
            return;
        }
        Io.InPos = 1;
    }
    for (int i = 0; i < Count; i++)
        static_cast<uint8_t*>(Buffer)[i] = Io.InBuffer[Io.InPos + i];
    Io.InPos += Count;
    Actual = Count;
}

void Flush() {
    std::memcpy(Io.Sink + Io.SinkAt, Io.OutBuffer + 1, Io.OutPos - 1);
    Io.SinkAt += Io.OutPos - 1;
    Io.OutPos = 1;
}

void WriteOutputBlock(void* Buffer, uint16_t Count, uint16_t& Actual) {
    if (!ProceedFlag) {
        Actual = 0;
        return;
    }
    if (Count == 0) {
        Flush();
        return;
    }
    if (Io.OutPos > BlockSize || Io.OutPos + Count > BlockSize + 1) Flush();
    for (int i = 0; i < Count; i++)
        Io.OutBuffer[Io.OutPos + i] = static_cast<const uint8_t*>(Buffer)[i];
    Io.OutPos += Count;
    Actual = Count;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TBytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const TBytes& Bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(Bytes.data()),
            static_cast<std::streamsize>(Bytes.size()));
}

// Seconds for one decode of Archive into Out, or a negative value if it does not give Stream.
double TimeDecode(const TBytes& Archive, const TBytes& Stream, TBytes& Out) {
    Io = TBlocks();
    Io.Archive = &Archive;
    Io.InPos = 1;
    Io.OutPos = 1;
    Io.Sink = Out.data();
    ProceedFlag = 1;
    double t = Now();
    LzhDecode(static_cast<int32_t>(Stream.size()), ReadArchiveBlock, WriteOutputBlock);
    uint16_t Unused = 0;
    WriteOutputBlock(nullptr, 0, Unused);
    t = Now() - t;
    if (Io.SinkAt < Stream.size() || std::memcmp(Out.data(), Stream.data(), Stream.size()) != 0)
        return -1;
    return t;
}

int DecodeOnce(const char* ArchivePath, const char* StreamPath) {
    TBytes Archive = ReadFile(ArchivePath), Stream = ReadFile(StreamPath);
    TBytes Out(Stream.size() + MaxMatch);
    TimeDecode(Archive, Stream, Out); // warms the caches and the output pages
    double t = TimeDecode(Archive, Stream, Out);
    if (t < 0) {
        std::fprintf(stderr, "lzh_bench (%s): decoded stream differs\n", LZH_BENCH_BUILD);
        return 1;
    }
    std::printf("%.6f %s\n", t, LZH_BENCH_BUILD);
    return 0;
}

// Seconds of one decode by the other build, timed inside it; its build line goes to Build.
double TimeChild(const std::string& Program, const fs::path& Archive, const fs::path& Stream,
                 std::string& Build) {
    std::string Command =
        "'" + Program + "' --decode '" + Archive.string() + "' '" + Stream.string() + "'";
    FILE* p = popen(Command.c_str(), "r");
    if (!p) return -1;
    double t = -1;
    char Name[256] = "";
    if (std::fscanf(p, "%lf %255[^\n]", &t, Name) != 2) t = -1;
    Build = Name;
    return pclose(p) == 0 ? t : -1;
}

// Seconds of gzip -d on the file, its process start included, output thrown away.
double TimeGunzip(const fs::path& Gz) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    std::string Path = Gz.string();
    char* Argv[] = {const_cast<char*>("gzip"), const_cast<char*>("-d"), const_cast<char*>("-c"),
                    Path.data(), nullptr};
    double t = Now();
    pid_t Pid;
    int Status = 0;
    bool Ok = posix_spawnp(&Pid, "gzip", &Actions, nullptr, Argv, environ) == 0 &&
              waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    t = Now() - t;
    posix_spawn_file_actions_destroy(&Actions);
    return Ok ? t : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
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

    // Each round times the three in turn, so that a busy spell of the machine hits all of them.
    TBytes Out(Stream.size() + MaxMatch);
    std::vector<double> Native, Shipped, Gunzip;
    std::string OtherBuild;
    TimeDecode(Archive, Stream, Out);
    for (int Round = 0; Round < Rounds && !Failed; Round++) {
        double t = TimeDecode(Archive, Stream, Out);
        Failed |= t < 0;
        Native.push_back(t);
        if (!Other.empty()) {
            t = TimeChild(Other, Lzh, Raw, OtherBuild);
            Failed |= t < 0;
            Shipped.push_back(t);
        }
        t = TimeGunzip(Gz);
        Failed |= t < 0;
        Gunzip.push_back(t);
    }
    const uintmax_t GzSize = Failed ? 0 : fs::file_size(Gz);
    fs::remove_all(Temp);
    if (Failed) {
        std::fprintf(stderr, "lzh_bench: a decode failed or gave a different stream\n");
        return 1;
    }

    const double Gzip = Median(Gunzip);
    std::printf("decode, median of %d rounds, each round all of them in turn:\n", Rounds);
    auto Row = [&](const std::string& Name, const std::vector<double>& Times) {
        double t = Median(Times);
        std::printf("  %-50s %.3f s %6.1f MB/s  %.2f x gzip -d\n", Name.c_str(), t, Mb / t,
                    Gzip / t);
    };
    Row(std::string("LzhDecode, ") + LZH_BENCH_BUILD, Native);
    if (!Other.empty()) Row("LzhDecode, " + OtherBuild, Shipped);
    std::printf("  %-50s %.3f s %6.1f MB/s  (%ju bytes gzipped, with its process start)\n",
                "gzip -d", Gzip, Mb / Gzip, GzSize);
    return 0;
}

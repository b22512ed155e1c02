#pragma once

// The decoder step by step on the tree procedures the encoder uses, with the same refill
// rule: what the decoder's shortcuts must agree with, byte for byte and request for request.
// Shared by the decoder's tests and its fuzz target.
#include "package/Lzh.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct TPlainResult {
    std::vector<uint8_t> Output;
    std::vector<int> ReadsAtWrite;
};

inline TPlainResult PlainDecode(const std::vector<uint8_t>& Input, int32_t Count) {
    TPlainResult Result;
    size_t At = 0;
    int Reads = 0;
    uint32_t Buffer = 0, Bits = 0;
    auto Refill = [&] {
        while (Bits <= 8) {
            Reads++;
            uint32_t b = At < Input.size() ? Input[At++] : 0;
            Buffer |= b << (24 - Bits);
            Bits += 8;
        }
    };
    auto Take = [&](int n) {
        unsigned v = 0;
        for (int i = 0; i < n; i++) {
            Refill();
            v = v * 2 + (Buffer >> 31);
            Buffer <<= 1;
            Bits--;
        }
        return v;
    };
    TLzhTables Tables;
    if (!AllocTables(Tables)) std::abort();
    StartTree(Tables);
    std::vector<uint8_t> Ring(RingSize, 0);
    std::fill(Ring.begin(), Ring.begin() + RingStart, ' ');
    unsigned r = RingStart;
    auto Put = [&](uint8_t b) {
        Result.Output.push_back(b);
        Result.ReadsAtWrite.push_back(Reads);
        Ring[r] = b;
        r = (r + 1) % RingSize;
    };
    while (static_cast<int64_t>(Result.Output.size()) < Count) {
        int n = Tables.NodeChild[RootNode];
        while (n < NodeCount)
            n = Tables.NodeChild[n + Take(1)];
        int c = n - NodeCount;
        UpdateTree(Tables, c);
        if (c < 256) {
            Put(static_cast<uint8_t>(c));
            continue;
        }
        Refill(); // the position's first byte in one piece
        unsigned i = Buffer >> 24;
        Buffer <<= 8;
        Bits -= 8;
        unsigned Position = PositionCode[i] * 64u;
        i = (i << (PositionLength[i] - 2)) | Take(PositionLength[i] - 2);
        unsigned Start = (r - (Position + (i & 63)) - 1) % RingSize;
        for (int k = 0; k < c - 256 + MatchThreshold + 1; k++)
            Put(Ring[(Start + k) % RingSize]);
    }
    FreeTables(Tables);
    return Result;
}

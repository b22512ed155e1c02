// The meter's readings that both builds must agree on: the native tests and the Windows tests
// (the product's i686 code under Wine) run this one table.
#pragma once

#include <cstdint>
#include <vector>

struct TMeterCase {
    int32_t Done, Total, Width;
    int32_t Percent, Fill; // Fill counted from the bar's left edge
};

inline std::vector<TMeterCase> MeterCases() {
    std::vector<TMeterCase> Cases = {
        {0, 800, 200, 0, 0},       // empty bar
        {800, 800, 200, 100, 200}, // fill = right + 1
        {100, 800, 200, 12, 25},   // 12.5 % shows 12: ties go to the even neighbour
        {27, 200, 200, 14, 27},    // 13.5 % shows 14
        {23, 40, 200, 58, 115},    // 57.5 %: 57 where floating point lands just below
        {23, 40, 246, 58, 141},    // fill 141.45
        {1, 200, 200, 0, 1},       // 0.5 % shows 0
        {3, 200, 200, 2, 3},       // 1.5 % shows 2
        {1, 400, 200, 0, 0},       // fill 0.5 rounds to 0
        {3, 400, 200, 1, 2},       // fill 1.5 rounds to 2
        {5, 400, 200, 1, 2},       // fill 2.5 rounds to 2
        {2650000, 2650000, 200, 100, 200},
        {2700000, 2650000, 200, 102, 204}, // a longer archive than expected reads past 100
        {INT32_MAX, INT32_MAX, 200, 100, 200},
        {INT32_MAX - 1, INT32_MAX, 200, 100, 200},
        {1, INT32_MAX, 200, 0, 0},
    };
    // 2,650,000 bytes: every count that lies exactly on a half percent, k × 13,250 for odd k.
    // With a bar 100 pixels wide the fill lies on the same half, and both go to the even
    // neighbour of k / 2.
    for (int32_t K = 1; K < 200; K += 2) {
        const int32_t Even = (K + 1) / 2 % 2 == 0 ? (K + 1) / 2 : (K - 1) / 2;
        Cases.push_back({K * 13250, 2650000, 100, Even, Even});
    }
    return Cases;
}

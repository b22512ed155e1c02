#include "package/Lzh.h"

#include "package/LzhDecode.h"

#include <cstddef>
#include <cstring>
#include <new>

const char* const LzhNoMemoryMessage = "LZH : Cannot get memory for dictionary tables";
const char* const LzhFreeFailedMessage = "LZH : Error freeing memory for dictionary tables";

namespace LzhTestSeam {
int FailAllocation = 0;
int LiveTables = 0;
} // namespace LzhTestSeam

// Generated once from the prefix lengths 3,4x3,5x8,6x12,7x24,8x16, codes in ascending order.
const uint8_t PositionCode[256] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  3,  3,  3,  3,  3,
    3,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  5,  5,  5,  5,
    6,  6,  6,  6,  6,  6,  6,  6,  7,  7,  7,  7,  7,  7,  7,  7,  8,  8,  8,  8,  8,  8,  8,  8,
    9,  9,  9,  9,  9,  9,  9,  9,  10, 10, 10, 10, 10, 10, 10, 10, 11, 11, 11, 11, 11, 11, 11, 11,
    12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17,
    18, 18, 18, 18, 19, 19, 19, 19, 20, 20, 20, 20, 21, 21, 21, 21, 22, 22, 22, 22, 23, 23, 23, 23,
    24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31, 32, 32, 33, 33, 34, 34, 35, 35,
    36, 36, 37, 37, 38, 38, 39, 39, 40, 40, 41, 41, 42, 42, 43, 43, 44, 44, 45, 45, 46, 46, 47, 47,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
};

const uint8_t PositionLength[256] = {
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

namespace {

template <typename T> T* AllocOne(size_t Count) {
    if (LzhTestSeam::FailAllocation > 0 && --LzhTestSeam::FailAllocation == 0) return nullptr;
    return new (std::nothrow) T[Count];
}

} // namespace

namespace LzhCore {

uint8_t* AllocRing() {
    uint8_t* Ring = AllocOne<uint8_t>(RingSize);
    if (!Ring) throw ElzhException(LzhNoMemoryMessage);
    ++LzhTestSeam::LiveTables;
    return Ring;
}

void FreeRing(uint8_t* Ring) {
    delete[] Ring;
    --LzhTestSeam::LiveTables;
}

// The code table's upkeep, out of the decoding loop.

void TCodeTable::Place(const int16_t* Child, int p, int d, unsigned h, int Below) {
    Depth[p] = static_cast<uint8_t>(d < 255 ? d : 255);
    int c = Child[p];
    bool Leaf = c >= NodeCount;
    if (d <= HeapDepth) {
        Heap[p] = static_cast<uint16_t>(h);
        NodeAt[h] = static_cast<uint16_t>(p * 2);
        PlaceUp(h);
        // Under a leaf nothing may name a node: a swap carries these slots along.
        if (Leaf)
            for (int j = 1; j <= HeapDepth - d; j++)
                for (unsigned i = 0; i < 1u << j; i++) {
                    NodeAt[(h << j) + i] = NoNode * 2;
                    PlaceUp((h << j) + i);
                }
    }
    if (d <= CodeBits && (Leaf || d == CodeBits)) {
        int Shift = CodeBits - d;
        uint16_t e = static_cast<uint16_t>(p | d << 10);
        uint16_t* First = Entry + ((h - (1u << d)) << Shift);
        for (int i = 0; i < 1 << Shift; i++)
            First[i] = e;
    }
    if (Leaf || Below == 0) return;
    Place(Child, c, d + 1, h * 2, Below - 1);
    Place(Child, c + 1, d + 1, h * 2 + 1, Below - 1);
}

void TCodeTable::PlaceUp(unsigned h) {
    // The parent's row one step on; the spare last entry takes whatever comes.
    Up[h][0] = NodeAt[h >> 1];
    std::memcpy(&Up[h][1], &Up[h >> 1][0], ClimbSteps * sizeof Up[h][0]);
}

void TCodeTable::Build(const int16_t* Child) {
    NodeAt[0] = SpareNode * 2; // above the root, for the climb's fixed count of steps
    for (uint16_t& u : Up[0])
        u = SpareNode * 2;
    Place(Child, RootNode, 0, 1, NodeCount);
}

unsigned TCodeTable::HeapIndex(const int16_t* Child, const int16_t* Parent, int p) const {
    if (Depth[p] <= HeapDepth) return Heap[p];
    int q = Parent[p];
    return Heap[q] * 2u + static_cast<unsigned>(p - Child[q]);
}

template <int FixedDepth> LZH_INLINE void TCodeTable::SwappedAt(int a, int b, int D) {
    if (FixedDepth >= 0) D = FixedDepth;
    unsigned Ha = Heap[a], Hb = Heap[b];
    int Shift = CodeBits - D;
    uint16_t* A = Entry + ((Ha - (1u << D)) << Shift);
    uint16_t* B = Entry + ((Hb - (1u << D)) << Shift);
    // Two entries at a time. A leaf's entries, all of its node's, name that node, which
    // stays where it was: they turn from a to b on the way, or the other way round.
    const uint32_t Ea = (a | D << 10) * 0x10001u, Eb = (b | D << 10) * 0x10001u;
    const uint32_t FlipA = (0u - (Load32(A) == Ea)) & (Ea ^ Eb);
    const uint32_t FlipB = (0u - (Load32(B) == Eb)) & (Ea ^ Eb);
    for (int i = 0; i < 1 << Shift; i += 2) {
        uint32_t x = Load32(A + i), y = Load32(B + i);
        Store32(A + i, y ^ FlipB);
        Store32(B + i, x ^ FlipA);
    }
    for (int j = 1; j <= HeapDepth - D; j++) {
        unsigned Pa = Ha << j, Pb = Hb << j;
        for (unsigned i = 0; i < 1u << j; i++) {
            uint16_t x = NodeAt[Pa + i], y = NodeAt[Pb + i];
            NodeAt[Pa + i] = y;
            NodeAt[Pb + i] = x;
            ByOffset(Heap, y) = static_cast<uint16_t>(Pa + i);
            ByOffset(Heap, x) = static_cast<uint16_t>(Pb + i);
        }
        // From two levels under a and b on, the rows name moved nodes: made anew, level by
        // level, from the rows above.
        if (j > 1)
            for (unsigned i = 0; i < 1u << j; i++) {
                PlaceUp(Pa + i);
                PlaceUp(Pb + i);
            }
    }
}

void TCodeTable::Swapped(const int16_t* Child, const int16_t* Parent, int a, int b) {
    int D = Depth[a];
    if (LZH_UNLIKELY(D != Depth[b])) return SwappedAcross(Child, Parent, a, b);
    // Nearly every swap is at depth 8 or 7: at a fixed depth the loops unroll and end
    // without a guess.
    if (D == CodeBits - 1)
        SwappedAt<CodeBits - 1>(a, b);
    else if (D == CodeBits - 2)
        SwappedAt<CodeBits - 2>(a, b);
    else if (D < CodeBits)
        SwappedAt(a, b, D);
}

void TCodeTable::SwappedAcross(const int16_t* Child, const int16_t* Parent, int a, int b) {
    int Top = Depth[a] < Depth[b] ? Depth[a] : Depth[b];
    if (Top >= CodeBits) return;
    Place(Child, a, Depth[a], HeapIndex(Child, Parent, a), CodeBits - Top);
    Place(Child, b, Depth[b], HeapIndex(Child, Parent, b), CodeBits - Top);
}

} // namespace LzhCore

using namespace LzhCore;

bool AllocTables(TLzhTables& Tables) {
    Tables.NodeFreq = AllocOne<uint16_t>(NodeCount + 1 + FreqPadding);
    Tables.NodeChild = Tables.NodeFreq ? AllocOne<int16_t>(NodeCount) : nullptr;
    Tables.NodeParent = Tables.NodeChild ? AllocOne<int16_t>(NodeCount + SymbolCount) : nullptr;
    Tables.RingBuffer = Tables.NodeParent ? AllocOne<uint8_t>(RingSize) : nullptr;
    if (!Tables.RingBuffer) {
        delete[] Tables.NodeParent;
        delete[] Tables.NodeChild;
        delete[] Tables.NodeFreq;
        Tables = TLzhTables();
        return false;
    }
    ++LzhTestSeam::LiveTables;
    return true;
}

void FreeTables(TLzhTables& Tables) {
    if (!Tables.NodeFreq) return;
    delete[] Tables.RingBuffer;
    delete[] Tables.NodeParent;
    delete[] Tables.NodeChild;
    delete[] Tables.NodeFreq;
    Tables = TLzhTables();
    --LzhTestSeam::LiveTables;
}

void StartTree(TLzhTables& Tables) {
    uint16_t* Freq = Tables.NodeFreq;
    int16_t* Child = Tables.NodeChild;
    int16_t* Parent = Tables.NodeParent;
    for (int i = 0; i < SymbolCount; i++) {
        Freq[i] = 1;
        Child[i] = static_cast<int16_t>(i + NodeCount);
        Parent[i + NodeCount] = static_cast<int16_t>(i);
    }
    int i = 0;
    for (int j = SymbolCount; j < NodeCount; j++) {
        Freq[j] = static_cast<uint16_t>(Freq[i] + Freq[i + 1]);
        Child[j] = static_cast<int16_t>(i);
        Parent[i] = Parent[i + 1] = static_cast<int16_t>(j);
        i += 2;
    }
    // The sentinel, and the padding after it for the decoder's eight-wide scan.
    for (int p = NodeCount; p <= NodeCount + FreqPadding; p++)
        Freq[p] = 0xFFFF;
    Parent[RootNode] = 0;
}

namespace {

// The leaves, in the order of their nodes, with their frequencies halved rounding up, to the
// first SymbolCount places of ToFreq and ToChild, which may be Freq and Child themselves.
void HalveLeaves(const uint16_t* Freq, const int16_t* Child, uint16_t* ToFreq, int16_t* ToChild) {
    int j = 0;
    for (int i = 0; i < NodeCount; i++) {
        if (Child[i] >= NodeCount) {
            ToFreq[j] = static_cast<uint16_t>((Freq[i] + 1) / 2);
            ToChild[j] = Child[i];
            j++;
        }
    }
}

// Each node's parent, and each leaf's node, from the children.
void SetParents(TLzhTables& Tables) {
    const int16_t* Child = Tables.NodeChild;
    int16_t* Parent = Tables.NodeParent;
    for (int i = 0; i < NodeCount; i++) {
        int k = Child[i];
        Parent[k] = static_cast<int16_t>(i);
        if (k < NodeCount) Parent[k + 1] = static_cast<int16_t>(i);
    }
}

} // namespace

void RebuildTree(TLzhTables& Tables) {
    uint16_t* Freq = Tables.NodeFreq;
    int16_t* Child = Tables.NodeChild;
    HalveLeaves(Freq, Child, Freq, Child);
    int i = 0;
    for (int j = SymbolCount; j < NodeCount; j++) {
        uint16_t f = static_cast<uint16_t>(Freq[i] + Freq[i + 1]);
        Freq[j] = f;
        int k = j - 1;
        while (f < Freq[k])
            k--;
        k++;
        std::memmove(Freq + k + 1, Freq + k, (j - k) * sizeof *Freq);
        std::memmove(Child + k + 1, Child + k, (j - k) * sizeof *Child);
        Freq[k] = f;
        Child[k] = static_cast<int16_t>(i);
        i += 2;
    }
    SetParents(Tables);
}

void UpdateTree(TLzhTables& Tables, int Symbol) {
    uint16_t* Freq = Tables.NodeFreq;
    int16_t* Child = Tables.NodeChild;
    int16_t* Parent = Tables.NodeParent;
    if (Freq[RootNode] == FreqLimit) RebuildTree(Tables);
    int n = Parent[Symbol + NodeCount];
    do {
        uint16_t k = ++Freq[n];
        if (Freq[n + 1] < k) {
            // l: the highest index whose frequency is still below k; the sentinel above the
            // root ends the scan.
            int l = n + 1;
            while (Freq[l] < k)
                l++;
            l--;
            SwapNodes(Freq, Child, Parent, n, l, k);
            n = l;
        }
        n = Parent[n];
    } while (n != 0);
}

// RebuildTree in one pass, for the decoder. The halved leaves are in order, and the new nodes
// are made in order of frequency, each placed after every node whose frequency is equal or
// lower, the leaves not yet paired included: so the table is the merge of the two, a leaf
// first where they are equal, and the pair that makes a node already has its final places.
void LzhCore::RebuildByMerge(TLzhTables& Tables) {
    uint16_t* Freq = Tables.NodeFreq;
    int16_t* Child = Tables.NodeChild;
    uint16_t LeafFreq[SymbolCount], MadeFreq[SymbolCount - 1];
    int16_t LeafChild[SymbolCount], MadeChild[SymbolCount - 1];
    HalveLeaves(Freq, Child, LeafFreq, LeafChild);
    int Leaf = 0, Placed = 0, Made = 0, p = 0;
    // Puts the next node of the merge at p.
    auto PlaceNext = [&] {
        if (Placed < Made && (Leaf == SymbolCount || MadeFreq[Placed] < LeafFreq[Leaf])) {
            Freq[p] = MadeFreq[Placed];
            Child[p] = MadeChild[Placed];
            Placed++;
        } else {
            Freq[p] = LeafFreq[Leaf];
            Child[p] = LeafChild[Leaf];
            Leaf++;
        }
        p++;
    };
    for (int i = 0; Made < SymbolCount - 1; i += 2) {
        while (p <= i + 1)
            PlaceNext();
        MadeFreq[Made] = static_cast<uint16_t>(Freq[i] + Freq[i + 1]);
        MadeChild[Made] = static_cast<int16_t>(i);
        Made++;
    }
    while (p < NodeCount)
        PlaceNext();
    SetParents(Tables);
}

namespace {

// The requests through the procedures that the caller hands over, each with a byte and a
// count of its own.
struct TProcPointers {
    TBlockProc Read;
    TBlockProc Write;
    uint32_t Take() const {
        uint8_t b;
        uint16_t Actual = 0; // should the procedure leave it, the byte counts as not read
        Read(&b, 1, Actual);
        return Actual == 1 ? b : 0;
    }
    void Put(uint8_t b) const {
        uint16_t Actual = 0;
        Write(&b, 1, Actual);
    }
};

} // namespace

void LzhDecode(int32_t Count, TBlockProc ReadProc, TBlockProc WriteProc) {
    LzhDecodeWith(Count, TProcPointers{ReadProc, WriteProc});
}

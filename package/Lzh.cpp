#include "package/Lzh.h"

#include "setup/ProceedFlag.h"

#include <cstddef>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// How many entries the decoder's scan loads at a time.
#ifdef __SSE2__
constexpr int ScanWidth = 16;
#else
constexpr int ScanWidth = 8;
#endif
// NodeFreq entries beyond the sentinel, so that the scan may load its entries from any node
// and find them in order.
constexpr int FreqPadding = ScanWidth + 1;
// Past what the scan loads: a node above the root that the decoder's climb may count freely,
// as its successor stays 0xFFFF.
constexpr int SpareNode = NodeCount + ScanWidth;

template <typename T> T* AllocOne(size_t Count) {
    if (LzhTestSeam::FailAllocation > 0 && --LzhTestSeam::FailAllocation == 0) return nullptr;
    return new (std::nothrow) T[Count];
}

} // namespace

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

namespace {

#if defined(__GNUC__)
#define LZH_INLINE inline __attribute__((always_inline))
#define LZH_NOINLINE __attribute__((noinline))
#define LZH_LIKELY(x) __builtin_expect(!!(x), 1)
#define LZH_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define LZH_UNROLL _Pragma("GCC unroll 16")
// Keeps the compiler from deriving later values of x from earlier ones.
#define LZH_OPAQUE(x) __asm__("" : "+r"(x))
#else
#define LZH_INLINE inline
#define LZH_NOINLINE
#define LZH_LIKELY(x) (x)
#define LZH_UNLIKELY(x) (x)
#define LZH_UNROLL
#define LZH_OPAQUE(x)
#endif

// The highest index from n + 1 on whose frequency is below k, less one: where node n goes when
// its frequency becomes k. The sentinel above the root ends the scan.
LZH_INLINE intptr_t LastBelow(const uint16_t* Freq, intptr_t n, uint16_t k) {
    intptr_t l = n + 1;
#ifdef __SSE2__
    // Sixteen at a time: runs of equal frequencies longer than eight are common enough among
    // the leaves that a second round would often be guessed wrong.
    const __m128i K = _mm_set1_epi16(static_cast<short>(k));
    const __m128i Zero = _mm_setzero_si128();
    for (;;) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Freq + l));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Freq + l + 8));
        // Lanes at k or above, where k - v saturates to 0; one bit each.
        unsigned Stop = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_subs_epu16(K, v0), Zero),
                                              _mm_cmpeq_epi16(_mm_subs_epu16(K, v1), Zero))));
        if (LZH_LIKELY(Stop != 0)) return l + __builtin_ctz(Stop) - 1;
        l += 16;
    }
#else
    // Eight at a time, without a branch on where in the eight the run ends: the entries below
    // k come first, as the frequencies are in order.
    for (;;) {
        unsigned Below = (Freq[l] < k) + (Freq[l + 1] < k) + (Freq[l + 2] < k) + (Freq[l + 3] < k) +
                         (Freq[l + 4] < k) + (Freq[l + 5] < k) + (Freq[l + 6] < k) +
                         (Freq[l + 7] < k);
        if (LZH_LIKELY(Below < 8)) return l + Below - 1;
        l += 8;
    }
#endif
}

// The tree down to depth CodeBits, kept beside the tree so that neither the walk down nor the
// climb up needs a chain of dependent loads there:
// - Entry[x]: the node that the walk reaches by the bits x, where it ends at a leaf or at
//   depth CodeBits, with that depth;
// - Heap[p], for a node above depth CodeBits: its code with a one bit above it,
//   (1 << depth) | code, so that its ancestors are at Heap[p] >> 1, >> 2 ... 1 (the root);
//   NodeAt[h] is twice the node at heap index h (or NoNode where h lies under a leaf): the
//   byte offset of its entry in a table by node, which the climb uses without scaling.
// A swap exchanges the subtrees under two nodes; the two nodes keep their places, depths and
// codes, only what hangs below them moves. So what changes is under the two nodes, and only
// when one of them lies above depth CodeBits. Depth[p] says where that is: exact wherever
// either it or the true depth is at most CodeBits.
constexpr int CodeBits = 9;
constexpr int HeapDepth = CodeBits - 1; // the deepest level with heap indices
constexpr uint16_t NoNode = NodeCount;  // its Heap entry is a scratch slot

LZH_INLINE uint32_t Load32(const uint16_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

LZH_INLINE void Store32(uint16_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// The entry of a table by node at a byte offset, twice the node.
LZH_INLINE uint16_t& ByOffset(uint16_t* Table, uintptr_t Offset) {
    return *reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(Table) + Offset);
}

struct TCodeTable {
    uint16_t Entry[1 << CodeBits];  // node | depth << 10
    uint16_t NodeAt[1 << CodeBits]; // heap indices of depths 0 to HeapDepth, node * 2
    uint16_t Heap[NodeCount + 1];
    uint8_t Depth[NodeCount];

    // Node p now sits at heap index h, depth d; its subtree is seen down to relative depth
    // Below: past that, both its old and its new depths are beyond CodeBits.
    void Place(const int16_t* Child, int p, int d, unsigned h, int Below) {
        Depth[p] = static_cast<uint8_t>(d < 255 ? d : 255);
        int c = Child[p];
        bool Leaf = c >= NodeCount;
        if (d <= HeapDepth) {
            Heap[p] = static_cast<uint16_t>(h);
            NodeAt[h] = static_cast<uint16_t>(p * 2);
            // Under a leaf nothing may name a node: a swap carries these slots along.
            if (Leaf)
                for (int j = 1; j <= HeapDepth - d; j++)
                    for (unsigned i = 0; i < 1u << j; i++)
                        NodeAt[(h << j) + i] = NoNode * 2;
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

    void Build(const int16_t* Child) {
        NodeAt[0] = SpareNode * 2; // above the root, for the climb's fixed count of steps
        Place(Child, RootNode, 0, 1, NodeCount);
    }

    // Node p's heap index, also at depth CodeBits, where it comes from the parent's; deeper
    // it does not matter.
    unsigned HeapIndex(const int16_t* Child, const int16_t* Parent, int p) const {
        if (Depth[p] <= HeapDepth) return Heap[p];
        int q = Parent[p];
        return Heap[q] * 2u + static_cast<unsigned>(p - Child[q]);
    }

    // After nodes a and b exchanged their subtrees.
    LZH_NOINLINE void Swapped(const int16_t* Child, const int16_t* Parent, int a, int b) {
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

    // Nodes a and b at different depths: the subtrees change depth, so what lies above
    // depth CodeBits in them is placed anew. Apart, so that the common case saves fewer
    // registers.
    LZH_NOINLINE void SwappedAcross(const int16_t* Child, const int16_t* Parent, int a, int b) {
        int Top = Depth[a] < Depth[b] ? Depth[a] : Depth[b];
        if (Top >= CodeBits) return;
        Place(Child, a, Depth[a], HeapIndex(Child, Parent, a), CodeBits - Top);
        Place(Child, b, Depth[b], HeapIndex(Child, Parent, b), CodeBits - Top);
    }

    // Nodes a and b at the same depth D: each subtree takes the other's place and keeps its
    // depths, so their table entries trade places whole, and so do their nodes at each level
    // below.
    template <int FixedDepth = -1> LZH_INLINE void SwappedAt(int a, int b, int D = FixedDepth) {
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
        }
    }
};

// Node n, whose frequency is now k, takes the place of node l, the last one still below k:
// the frequencies trade places and the two subtrees trade parents.
LZH_INLINE void SwapNodes(uint16_t* Freq, int16_t* Child, int16_t* Parent, intptr_t n, intptr_t l,
                          uint16_t k) {
    Freq[n] = Freq[l];
    Freq[l] = k;
    int i = Child[n];
    Parent[i] = static_cast<int16_t>(l);
    if (i < NodeCount) Parent[i + 1] = static_cast<int16_t>(l);
    int j = Child[l];
    Child[l] = static_cast<int16_t>(i);
    Parent[j] = static_cast<int16_t>(n);
    if (j < NodeCount) Parent[j + 1] = static_cast<int16_t>(n);
    Child[n] = static_cast<int16_t>(j);
}

// The update as the decoder runs it: the same steps as UpdateTree, which stays the plain
// version of them for the encoder (and so checks this one in every round trip).
struct TTree {
    uint16_t* Freq;
    int16_t* Child;
    int16_t* Parent;
    TCodeTable* Codes;

    // Swaps node n, whose frequency is now k, with node l, the last one still below k.
    LZH_INLINE void Move(intptr_t n, intptr_t l, uint16_t k) const {
        SwapNodes(Freq, Child, Parent, n, l, k);
        Codes->Swapped(Child, Parent, static_cast<int>(n), static_cast<int>(l));
    }

    // Counts the ancestors of the node at heap index h up to the root, as far as no move is
    // needed: 0, or else the heap index of the node that needs one. Seven steps, from depth
    // HeapDepth to depth 1, whatever the depth: past the root the index is 0, at which
    // NodeAt has the spare node, which never needs a move. From depth HeapDepth the root,
    // which never needs a move either, is counted apart: h >> HeapDepth is 1 just there.
    LZH_INLINE uintptr_t ClimbByHeap(uintptr_t h) const {
        const uint16_t* NodeAt = Codes->NodeAt;
        const uintptr_t From = h;
        LZH_UNROLL
        for (int Step = 1; Step < HeapDepth; Step++) {
            // One shift a step: recomputed from the first index, each costs a copy as well.
            LZH_OPAQUE(h);
            h >>= 1;
            uintptr_t a = NodeAt[h];
            uint16_t k = static_cast<uint16_t>(ByOffset(Freq, a) + 1);
            ByOffset(Freq, a) = k;
            if (LZH_UNLIKELY(ByOffset(Freq, a + 2) < k)) return h;
        }
        Freq[RootNode] = static_cast<uint16_t>(Freq[RootNode] + (From >> HeapDepth));
        return 0;
    }

    // Counts the symbol whose leaf is at node n. At the leaf's node a move is about as likely
    // as not, which a branch would guess wrong half the time, so that node always takes the
    // move: with nothing below k after it, l is n and the swap leaves everything as it was.
    LZH_INLINE void CountFromLeaf(intptr_t n) const {
        uint16_t k = static_cast<uint16_t>(Freq[n] + 1);
        intptr_t l = LastBelow(Freq, n, k);
        Freq[n] = Freq[l];
        Freq[l] = k;
        int i = Child[n]; // a leaf, with no second child
        Parent[i] = static_cast<int16_t>(l);
        int j = Child[l];
        Child[l] = static_cast<int16_t>(i);
        Parent[j] = static_cast<int16_t>(n);
        // A leaf has no second child: then its one entry is written twice, without a branch.
        Parent[j < NodeCount ? j + 1 : j] = static_cast<int16_t>(n);
        Child[n] = static_cast<int16_t>(j);
        // Two leaves (or n with itself) leave the table as it was: its entries name nodes,
        // which keep their places. A leaf traded for a subtree is the rare case.
        if (LZH_UNLIKELY(j < NodeCount))
            Codes->Swapped(Child, Parent, static_cast<int>(n), static_cast<int>(l));
        // Above the leaf, moves are rare. Each step up starts from Parent; from a node with a
        // heap index on, the rest of the ancestors come from it.
        for (;;) {
            n = Parent[l];
            k = static_cast<uint16_t>(Freq[n] + 1);
            Freq[n] = k;
            if (LZH_LIKELY(Freq[n + 1] >= k)) {
                if (LZH_UNLIKELY(Codes->Depth[n] > HeapDepth)) {
                    l = n;
                    continue;
                }
                uintptr_t h = ClimbByHeap(Codes->Heap[n]);
                if (h == 0) return;
                n = Codes->NodeAt[h] / 2;
                k = Freq[n];
            }
            l = LastBelow(Freq, n, k);
            Move(n, l, k);
        }
    }
};

} // namespace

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

namespace {

// RebuildTree in one pass, for the decoder. The halved leaves are in order, and the new nodes
// are made in order of frequency, each placed after every node whose frequency is equal or
// lower, the leaves not yet paired included: so the table is the merge of the two, a leaf
// first where they are equal, and the pair that makes a node already has its final places.
void RebuildByMerge(TLzhTables& Tables) {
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

struct TNodeTables {
    uint16_t Freq[NodeCount + 1 + FreqPadding];
    int16_t Child[NodeCount];
    int16_t Parent[NodeCount + SymbolCount];
};

// Releases the ring however the decoding run ends.
struct TRingGuard {
    uint8_t* Ring;
    ~TRingGuard() {
        delete[] Ring;
        --LzhTestSeam::LiveTables;
    }
};

// The bit reader's state, passed by value so that it stays in registers in the decoding loop:
// Count bits from bit 31 down, the bits below them zero.
struct TBits {
    uint32_t Buffer;
    uint32_t Count;
};

// One byte per request.
LZH_INLINE uint32_t ReadByte(TBlockProc ReadProc) {
    uint8_t b;
    uint16_t Actual = 0; // should the procedure leave it, the byte counts as not read
    ReadProc(&b, 1, Actual);
    return Actual == 1 ? b : 0;
}

// Only the first refill, with the reader empty, takes two bytes.
LZH_INLINE TBits Refill(TBlockProc ReadProc, TBits Bits) {
    do {
        Bits.Buffer |= ReadByte(ReadProc) << (24 - Bits.Count);
        Bits.Count += 8;
    } while (LZH_UNLIKELY(Bits.Count <= 8));
    return Bits;
}

// The refill runs before every bit or byte taken, so the input is asked for up to two bytes
// ahead.
LZH_INLINE unsigned TakeBit(TBlockProc ReadProc, TBits& Bits) {
    if (Bits.Count <= 8) Bits = Refill(ReadProc, Bits);
    unsigned Bit = Bits.Buffer >> 31;
    Bits.Buffer <<= 1;
    Bits.Count--;
    return Bit;
}

// A byte, then 1 to 6 bits one at a time, taken in one piece: before its last bit the reader
// has at least nine, so it asks for exactly the bytes that the takes one by one would.
LZH_INLINE unsigned DecodeMatchPosition(TBlockProc ReadProc, TBits& Bits) {
    if (Bits.Count <= 8) Bits = Refill(ReadProc, Bits);
    unsigned First = Bits.Buffer >> 24;
    unsigned Taken = PositionLength[First] + 6; // the byte and the bits after it
    while (Bits.Count < Taken + 8) {
        Bits.Buffer |= ReadByte(ReadProc) << (24 - Bits.Count);
        Bits.Count += 8;
    }
    unsigned Low = Bits.Buffer >> (32 - Taken) & 63;
    Bits.Buffer <<= Taken;
    Bits.Count -= Taken;
    return PositionCode[First] * 64 + Low;
}

} // namespace

void LzhDecode(int32_t Count, TBlockProc ReadProc, TBlockProc WriteProc) {
    uint8_t* const Ring = AllocOne<uint8_t>(RingSize);
    if (!Ring) throw ElzhException(LzhNoMemoryMessage);
    ++LzhTestSeam::LiveTables;
    TRingGuard Guard{Ring};

    // The node tables in this call's frame, beside the code table: the loop reaches them
    // from the frame, with no register of its own, which it needs for its calls' company.
    TNodeTables Nodes;
    TLzhTables Tables{Nodes.Freq, Nodes.Child, Nodes.Parent, Ring};
    StartTree(Tables);
    const int16_t* const Child = Nodes.Child;
    TCodeTable Codes;
    Codes.Build(Child);
    const TTree Tree{Nodes.Freq, Nodes.Child, Nodes.Parent, &Codes};
    for (int i = 0; i < RingStart; i++)
        Ring[i] = ' ';
    // Never set by the format; zero so that a stray match reads something fixed.
    for (int i = RingStart; i < RingSize; i++)
        Ring[i] = 0;
    TBits Bits{0, 0};
    unsigned r = RingStart;
    // Bytes still to hand over; a final match may take it below 0, to -(MaxMatch - 1).
    int32_t Left = Count;
    uint16_t Actual = 0;

    while (Left > 0 && ProceedFlag != 0) {
        // The first bits through the table, taken as the walk takes them: the reader, full
        // enough for all of them at the start, refills before the last one if it would have
        // fewer than nine left then. That byte goes in after the bits it has, before the
        // shift, so that all of them are taken in one.
        if (Bits.Count <= 8) Bits = Refill(ReadProc, Bits);
        unsigned e = Codes.Entry[Bits.Buffer >> (32 - CodeBits)];
        unsigned Taken = e >> 10;
        if (Bits.Count < Taken + 8) {
            Bits.Buffer |= ReadByte(ReadProc) << (24 - Bits.Count);
            Bits.Count += 8;
        }
        Bits.Buffer <<= Taken;
        Bits.Count -= Taken;
        intptr_t Leaf = e & 1023; // the node holding the leaf, once the walk ends
        intptr_t n = Child[Leaf];
        // Codes longer than the table's, bit by bit.
        while (n < NodeCount) {
            Leaf = n + TakeBit(ReadProc, Bits);
            n = Child[Leaf];
        }
        int c = static_cast<int>(n) - NodeCount;
        if (LZH_UNLIKELY(Tree.Freq[RootNode] == FreqLimit)) {
            RebuildByMerge(Tables);
            Codes.Build(Child);
            Leaf = Tree.Parent[n];
        }
        Tree.CountFromLeaf(Leaf);

        // Each byte goes into the ring before the write request: the ring keeps what was
        // decoded, whatever the procedure does with its buffer, and nothing is reloaded after
        // the call.
        if (c < 256) {
            uint8_t b = static_cast<uint8_t>(c);
            Ring[r] = b;
            r = (r + 1) & (RingSize - 1);
            Left--;
            WriteProc(&b, 1, Actual);
        } else {
            int Length = c - 256 + MatchThreshold + 1;
            unsigned Start = (r - DecodeMatchPosition(ReadProc, Bits) - 1) & (RingSize - 1);
            Left -= Length;
            for (int k = 0; k < Length; k++) {
                uint8_t b = Ring[(Start + k) & (RingSize - 1)];
                Ring[r] = b;
                r = (r + 1) & (RingSize - 1);
                WriteProc(&b, 1, Actual);
            }
        }
    }
    // Releasing heap tables cannot fail, so LzhFreeFailedMessage has no path to be raised on.
}

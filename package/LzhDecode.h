#pragma once

#include "package/Lzh.h"
#include "setup/ProceedFlag.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// The decoder's loop over any pair of one-byte requests: Procs.Take() asks for one input byte
// and gives it, or 0 when the request brought none; Procs.Put(b) hands over one output byte.
// LzhDecode makes them through procedure pointers; a caller whose procedures are at hand
// compiles the loop with them, so that their one-byte case is inlined. Both make the same
// requests.
template <typename TProcs> void LzhDecodeWith(int32_t Count, const TProcs& Procs);

namespace LzhCore {

// How many entries the decoder's scan loads at a time, 8 without SSE2. The tables are laid
// out for the wider scan in either case, so that objects built with and without SSE2 agree
// on them.
constexpr int ScanWidth = 16;
// NodeFreq entries beyond the sentinel, so that the scan may load its entries from any node
// and find them in order.
constexpr int FreqPadding = ScanWidth + 1;
// Past what the scan loads: a node above the root that the decoder's climb may count freely.
// Each climb sets its count to 0 and its successor to 0xFFFF, which the climb's few counts
// never reach, so it never needs a move.
constexpr int SpareNode = NodeCount + ScanWidth;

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
    const __m128i Old = _mm_set1_epi16(static_cast<short>(k - 1));
    const __m128i Zero = _mm_setzero_si128();
    for (;;) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Freq + l));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Freq + l + 8));
        // Lanes at k or above, where v - (k - 1) does not saturate to 0; one bit each. v is the
        // one overwritten, so that k needs no copy.
        unsigned Stop = 0xFFFF ^ static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(
                                     _mm_cmpeq_epi16(_mm_subs_epu16(v0, Old), Zero),
                                     _mm_cmpeq_epi16(_mm_subs_epu16(v1, Old), Zero))));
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
//   byte offset of its entry in a table by node, which the climb uses without scaling;
// - Up[h][s], for a heap index h: NodeAt[h >> (s + 1)], its ancestors from the parent up, so
//   that the climb loads each from one row, without a shift before it.
// A swap exchanges the subtrees under two nodes; the two nodes keep their places, depths and
// codes, only what hangs below them moves. So what changes is under the two nodes, and only
// when one of them lies above depth CodeBits. Depth[p] says where that is: exact wherever
// either it or the true depth is at most CodeBits.
constexpr int CodeBits = 9;
constexpr int HeapDepth = CodeBits - 1; // the deepest level with heap indices
constexpr uint16_t NoNode = NodeCount;  // its Heap entry is a scratch slot
// The steps of the climb from depth HeapDepth to depth 1; a row has room for one more, so
// that it is 16 bytes long.
constexpr int ClimbSteps = HeapDepth - 1;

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
    uint16_t Up[1 << CodeBits][ClimbSteps + 1];
    uint16_t Heap[NodeCount + 1];
    uint8_t Depth[NodeCount];

    // Node p now sits at heap index h, depth d; its subtree is seen down to relative depth
    // Below: past that, both its old and its new depths are beyond CodeBits.
    void Place(const int16_t* Child, int p, int d, unsigned h, int Below);
    // Heap index h's row of Up, from its parent's, which must be in place.
    void PlaceUp(unsigned h);
    void Build(const int16_t* Child);
    // Node p's heap index, also at depth CodeBits, where it comes from the parent's; deeper
    // it does not matter.
    unsigned HeapIndex(const int16_t* Child, const int16_t* Parent, int p) const;
    // After nodes a and b exchanged their subtrees.
    LZH_NOINLINE void Swapped(const int16_t* Child, const int16_t* Parent, int a, int b);
    // Nodes a and b at different depths: the subtrees change depth, so what lies above
    // depth CodeBits in them is placed anew. Apart, so that the common case saves fewer
    // registers.
    LZH_NOINLINE void SwappedAcross(const int16_t* Child, const int16_t* Parent, int a, int b);
    // Nodes a and b at the same depth D: each subtree takes the other's place and keeps its
    // depths, so their table entries trade places whole, and so do their nodes at each level
    // below.
    template <int FixedDepth = -1> void SwappedAt(int a, int b, int D = FixedDepth);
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
    // needed: 0, or else the byte offset of the node that needs one, not yet counted (never
    // node 0, whose frequency is the lowest, while a node has more than either child). ClimbSteps
    // steps, from depth HeapDepth to depth 1, whatever the depth, as a branch on the depth
    // would be guessed wrong: past the root the row has the spare node. From depth HeapDepth
    // the root, which never needs a move, is counted apart: h >> HeapDepth is 1 just there.
    LZH_INLINE uintptr_t ClimbByHeap(uintptr_t h) const {
        // The row as a byte offset, kept from the compiler, which would otherwise keep a
        // pointer to it aside instead of reaching it from the frame.
        uintptr_t Row = h * sizeof Codes->Up[0];
        LZH_OPAQUE(Row);
        const uint16_t Spare[2] = {0, 0xFFFF}; // the count, and its successor
        std::memcpy(Freq + SpareNode, Spare, sizeof Spare);
        LZH_UNROLL
        for (int Step = 0; Step < ClimbSteps; Step++) {
            uintptr_t a = ByOffset(Codes->Up[0], Row + Step * sizeof Codes->Up[0][0]);
            // The successor first: no move is needed where it is above the node, which then
            // counts; the node's frequency stays in a register for that, as an add to memory
            // costs more time than the instruction it saves.
            uint16_t f = ByOffset(Freq, a);
            if (LZH_UNLIKELY(ByOffset(Freq, a + 2) <= f)) return a;
            LZH_OPAQUE(a);
            ByOffset(Freq, a) = static_cast<uint16_t>(f + 1);
        }
        Freq[RootNode] = static_cast<uint16_t>(Freq[RootNode] + (h >> HeapDepth));
        return 0;
    }

    // Counts the symbol whose leaf is at node n. At the leaf's node a move is about as likely
    // as not, which a branch would guess wrong half the time, so that node always takes the
    // move: with nothing below k after it, l is n and the swap leaves everything as it was.
    // LZH_OPAQUE on a node between a load and a store keeps the compiler from holding the
    // entry's address in a register in between: with the few registers of the i686 build
    // that costs spills and reloads, where the store can address the entry from the frame.
    LZH_INLINE void CountFromLeaf(intptr_t n) const {
        uint16_t k = static_cast<uint16_t>(Freq[n] + 1);
        intptr_t l = LastBelow(Freq, n, k);
        LZH_OPAQUE(n);
        Freq[n] = Freq[l];
        LZH_OPAQUE(l);
        Freq[l] = k;
        int i = Child[n]; // a leaf, with no second child
        Parent[i] = static_cast<int16_t>(l);
        int j = Child[l];
        LZH_OPAQUE(l);
        Child[l] = static_cast<int16_t>(i);
        Parent[j] = static_cast<int16_t>(n);
        // A leaf has no second child: then its one entry is written twice, without a branch.
        Parent[j < NodeCount ? j + 1 : j] = static_cast<int16_t>(n);
        LZH_OPAQUE(n);
        Child[n] = static_cast<int16_t>(j);
        // Two leaves (or n with itself) leave the table as it was: its entries name nodes,
        // which keep their places. A leaf traded for a subtree is the rare case.
        if (LZH_UNLIKELY(j < NodeCount))
            Codes->Swapped(Child, Parent, static_cast<int>(n), static_cast<int>(l));
        // Above the leaf, moves are rare. Each step up starts from Parent; from a node with a
        // heap index on, the rest of the ancestors come from it.
        for (;;) {
            n = Parent[l];
            uint16_t f = Freq[n];
            if (LZH_LIKELY(Freq[n + 1] > f)) { // as in the climb
                LZH_OPAQUE(n);
                Freq[n] = static_cast<uint16_t>(f + 1);
                if (LZH_UNLIKELY(Codes->Depth[n] > HeapDepth)) {
                    l = n;
                    continue;
                }
                uintptr_t Moving = ClimbByHeap(Codes->Heap[n]);
                if (Moving == 0) return;
                n = Moving / 2;
            }
            LZH_OPAQUE(n); // moves are rare: no address for them is worked out on the way
            k = static_cast<uint16_t>(Freq[n] + 1);
            l = LastBelow(Freq, n, k);
            LZH_OPAQUE(n);
            Move(n, l, k);
        }
    }
};

// RebuildTree in one pass, for the decoder.
void RebuildByMerge(TLzhTables& Tables);

struct TNodeTables {
    uint16_t Freq[NodeCount + 1 + FreqPadding];
    int16_t Child[NodeCount];
    int16_t Parent[NodeCount + SymbolCount];
};

// The ring, from the heap; raises ElzhException with LzhNoMemoryMessage when it cannot be had.
uint8_t* AllocRing();
void FreeRing(uint8_t* Ring);

// Releases the ring however the decoding run ends.
struct TRingGuard {
    uint8_t* Ring;
    ~TRingGuard() { FreeRing(Ring); }
};

// The bit reader's state, passed by value so that it stays in registers in the decoding loop:
// Count bits from bit 31 down, the bits below them zero.
struct TBits {
    uint32_t Buffer;
    uint32_t Count;
};

// Only the first refill, with the reader empty, takes two bytes.
template <typename TProcs> LZH_INLINE TBits Refill(const TProcs& Procs, TBits Bits) {
    do {
        Bits.Buffer |= Procs.Take() << (24 - Bits.Count);
        Bits.Count += 8;
    } while (LZH_UNLIKELY(Bits.Count <= 8));
    return Bits;
}

// The refill runs before every bit or byte taken, so the input is asked for up to two bytes
// ahead.
template <typename TProcs> LZH_INLINE unsigned TakeBit(const TProcs& Procs, TBits& Bits) {
    if (Bits.Count <= 8) Bits = Refill(Procs, Bits);
    unsigned Bit = Bits.Buffer >> 31;
    Bits.Buffer <<= 1;
    Bits.Count--;
    return Bit;
}

// A byte, then 1 to 6 bits one at a time, taken in one piece: before its last bit the reader
// has at least nine, so it asks for exactly the bytes that the takes one by one would.
template <typename TProcs>
LZH_INLINE unsigned DecodeMatchPosition(const TProcs& Procs, TBits& Bits) {
    if (Bits.Count <= 8) Bits = Refill(Procs, Bits);
    unsigned First = Bits.Buffer >> 24;
    unsigned Taken = PositionLength[First] + 6; // the byte and the bits after it
    while (Bits.Count < Taken + 8) {
        Bits.Buffer |= Procs.Take() << (24 - Bits.Count);
        Bits.Count += 8;
    }
    unsigned Low = Bits.Buffer >> (32 - Taken) & 63;
    Bits.Buffer <<= Taken;
    Bits.Count -= Taken;
    return PositionCode[First] * 64 + Low;
}

template <typename TProcs> void DecodeWith(int32_t Count, const TProcs& Procs) {
    uint8_t* const Ring = AllocRing();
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

    while (Left > 0 && ProceedFlag != 0) {
        // The first bits through the table, taken as the walk takes them: the reader, full
        // enough for all of them at the start, refills before the last one if it would have
        // fewer than nine left then. That byte goes in after the bits it has, before the
        // shift, so that all of them are taken in one.
        if (Bits.Count <= 8) Bits = Refill(Procs, Bits);
        unsigned e = Codes.Entry[Bits.Buffer >> (32 - CodeBits)];
        unsigned Taken = e >> 10;
        if (Bits.Count < Taken + 8) {
            Bits.Buffer |= Procs.Take() << (24 - Bits.Count);
            Bits.Count += 8;
        }
        Bits.Buffer <<= Taken;
        Bits.Count -= Taken;
        intptr_t Leaf = e & 1023; // the node holding the leaf, once the walk ends
        intptr_t n = Child[Leaf];
        // Codes longer than the table's, bit by bit.
        while (n < NodeCount) {
            Leaf = n + TakeBit(Procs, Bits);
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
            Procs.Put(b);
        } else {
            int Length = c - 256 + MatchThreshold + 1;
            unsigned Start = (r - DecodeMatchPosition(Procs, Bits) - 1) & (RingSize - 1);
            Left -= Length;
            for (int k = 0; k < Length; k++) {
                uint8_t b = Ring[(Start + k) & (RingSize - 1)];
                Ring[r] = b;
                r = (r + 1) & (RingSize - 1);
                Procs.Put(b);
            }
        }
    }
    // Releasing heap tables cannot fail, so LzhFreeFailedMessage has no path to be raised on.
}

} // namespace LzhCore

template <typename TProcs> inline void LzhDecodeWith(int32_t Count, const TProcs& Procs) {
    LzhCore::DecodeWith(Count, Procs);
}

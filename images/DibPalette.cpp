/*
 * Builds GDI palettes from packed DIBs and reduces RGB rows to palette indices. CreateDibPalette
 * picks a builder by bit depth, and the builders hand their entry lists to MakePalette.
 * True-colour work rests on Octree, which is fed pixel by pixel from a DIB, or by PaletteOf with
 * weighted cells that ColourCount has gathered from RGB triples. In both uses Reduce runs after
 * each insertion, so the tree stays near the colour limit, and Collect reads the palette at the
 * end. ReduceRgbRows adds a last pass that writes one palette index per pixel.
 */
#include "images/DibPalette.h"

#include "images/PackedDib.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "store/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// While this holds its starting value of 0, CreateDibPalette returns null, so the measured size
// has to be stored before a picture palette is wanted. The other builders do not consult it.
int g_nDisplayPaletteSize = 0;

namespace {

// Returns a new GDI palette that the caller must delete, or null for an empty list.
HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries)
{
    if (entries.empty())
        return nullptr;
    // LOGPALETTE already contains one PALETTEENTRY, so the block is one entry larger than the data
    // copied into it.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    // GDI expects this version number in every logical palette.
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(log->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(log);
}

// What the pixel loops need from a DIB header: height is made positive, stride is the byte
// distance between rows, and pixels points into the caller's DIB, so it lasts only as long as that
// does.
struct Geometry {
    int width;
    int height;
    int bits;
    size_t stride;
    const BYTE* pixels;
};

Geometry GeometryOf(const void* pDib)
{
    const BYTE* p = static_cast<const BYTE*>(pDib);
    Geometry g {};
    g.width = DibWidth(p);
    g.bits = DibBitCount(p);
    // A 12-byte core header has 16-bit dimensions, with the height at offset 6; longer headers
    // have a 32-bit height at offset 8.
    g.height = GetLEU32(p) == 12 ? GetLE16(p + 6) : GetLE32(p + 8);
    if (g.height < 0)
        g.height = -g.height;
    // A negative height marks a top-down DIB. The sign is dropped because the callers only gather
    // colours and take rows in memory order.
    g.stride = DibRowBytes(g.width, static_cast<WORD>(g.bits));
    g.pixels = FindDibBits(pDib);
    return g;
}

struct Node {
    bool leaf = false;
    uint64_t count = 0;
    uint64_t red = 0, green = 0, blue = 0;
    Node* child[8] = {};
    Node* next = nullptr;
};

// Colour tree in which each level splits on one bit of red, green and blue, so a node has up to
// eight children. The root owns all nodes; m_reducible merely points at inner nodes, grouped by
// level, so that Reduce can find the deepest one quickly.
class Octree {
public:
    explicit Octree(UINT colourBits)
        : m_bits(colourBits), m_reducible(colourBits + 1, nullptr)
    {
    }
    ~Octree() { Free(m_root); }

    void Add(BYTE r, BYTE g, BYTE b) { AddWeighted(r, g, b, 1, r, g, b); }

    // A colour shown by nCount pixels whose channels sum to the sums given.
    void AddWeighted(BYTE r, BYTE g, BYTE b, uint64_t nCount, uint64_t nRed, uint64_t nGreen, uint64_t nBlue)
    {
        // Working with a pointer to the link lets the same step create the root or a missing child
        // in place.
        Node** node = &m_root;
        for (UINT level = 0;; ++level) {
            if (!*node) {
                *node = new Node;
                // Nodes at depth m_bits are born as leaves; those above go to the front of their
                // level's list as candidates for merging.
                if (level == m_bits) {
                    (*node)->leaf = true;
                    ++m_leaves;
                } else {
                    (*node)->next = m_reducible[level];
                    m_reducible[level] = *node;
                }
            }
            Node* n = *node;
            // A leaf can also be met above the bottom level, where Reduce has merged a branch;
            // later colours in that cube are then added to it.
            if (n->leaf) {
                n->count += nCount;
                n->red += nRed;
                n->green += nGreen;
                n->blue += nBlue;
                return;
            }
            // Takes the channel bits from the top down. For 200, 100, 50, level 0 reads bits 1, 0,
            // 0 and gives child 4; level 1 reads 1, 1, 0 and gives child 6.
            int shift = 7 - static_cast<int>(level);
            int index = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            node = &n->child[index];
        }
    }

    // Merges the children of one inner node into it, and returns false when no inner node is left.
    bool Reduce()
    {
        // Starts from the deepest level that has inner nodes. Everything below such a node is a
        // leaf, so adding up its direct children loses no pixels, and the closest colours merge
        // first.
        int level = static_cast<int>(m_bits) - 1;
        while (level > 0 && !m_reducible[static_cast<size_t>(level)])
            --level;
        Node* n = m_reducible[static_cast<size_t>(level)];
        if (!n)
            return false;
        // The node must leave the list before it becomes a leaf, or it could be picked again.
        m_reducible[static_cast<size_t>(level)] = n->next;
        int merged = 0;
        for (Node*& c : n->child) {
            if (!c)
                continue;
            n->count += c->count;
            n->red += c->red;
            n->green += c->green;
            n->blue += c->blue;
            Free(c);
            c = nullptr;
            ++merged;
        }
        n->leaf = true;
        // The children vanish and the node itself becomes a leaf: three children lower the total
        // by 2. A single child lowers it by 0, which is why callers loop on Reduce rather than
        // call it once.
        m_leaves -= static_cast<UINT>(merged) - 1;
        return true;
    }

    UINT Leaves() const { return m_leaves; }

    void Collect(std::vector<PALETTEENTRY>& out) const { Collect(m_root, out); }

private:
    static void Free(Node* n)
    {
        if (!n)
            return;
        for (Node* c : n->child)
            Free(c);
        delete n;
    }

    // Walks the leaves in child order and emits the mean colour of each, rounded down.
    static void Collect(const Node* n, std::vector<PALETTEENTRY>& out)
    {
        if (!n)
            return;
        if (n->leaf) {
            if (n->count)
                out.push_back({static_cast<BYTE>(n->red / n->count), static_cast<BYTE>(n->green / n->count),
                               static_cast<BYTE>(n->blue / n->count), 0});
            return;
        }
        for (const Node* c : n->child)
            Collect(c, out);
    }

    UINT m_bits;
    std::vector<Node*> m_reducible;
    Node* m_root = nullptr;
    UINT m_leaves = 0;
};

// Position of the lowest set bit, as in 10 for 0x7C00. Zero is answered first because the loop
// would not end without a set bit.
int LowBit(DWORD mask)
{
    if (!mask)
        return 0;
    int n = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

int BitCount(DWORD mask)
{
    int n = 0;
    // Each turn clears the lowest set bit, so 0x03E0 takes five turns.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

} // namespace

int GetDisplayPaletteSize()
{
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return 0;
    CDC* dc = main->GetDC();
    if (!dc)
        return 0;
    int size = 0;
    // SIZEPALETTE is meaningful only when the device reports RC_PALETTE, so the capability is
    // tested first.
    if (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE)
        size = dc->GetDeviceCaps(SIZEPALETTE);
    main->ReleaseDC(dc);
    return size;
}

HPALETTE CreateDibPalette(const void* pDib, CDC*, BOOL bReduce)
{
    if (g_nDisplayPaletteSize == 0 || !pDib)
        return nullptr;
    switch (DibBitCount(pDib)) {
    case 1:
    case 2:
    case 4:
    case 8:
        return bReduce ? CreateReducedPalette(pDib) : CreateColorTablePalette(pDib);
    case 16:
    case 24:
    case 32:
        // With 8 levels a leaf stands for one exact colour until merging starts.
        return CreateOctreePalette(pDib, 236, 8);
    default:
        return nullptr;
    }
}

HPALETTE CreateColorTablePalette(const void* pDib)
{
    if (!pDib)
        return nullptr;
    const BYTE* p = static_cast<const BYTE*>(pDib);
    const DWORD headerSize = GetLEU32(p);
    const bool core = headerSize == 12;
    const int bits = DibBitCount(p);
    // Offset 32 is the colours-used field, which a core header does not have.
    size_t count = core ? 0 : GetLEU32(p + 32);
    // A table whose count the header leaves at 0 has 2^bits entries.
    if (count == 0 && bits <= 8)
        count = size_t(1) << bits;
    std::vector<PALETTEENTRY> entries;
    if (count > 256)
        count = 256;
    if (count) {
        const BYTE* table = p + headerSize;
        // Core headers store 3-byte blue, green, red entries; the others add a fourth byte. The
        // palette wants red first, hence the reversed offsets.
        const int entry = core ? 3 : 4;
        for (size_t i = 0; i < count; ++i)
            entries.push_back({table[i * entry + 2], table[i * entry + 1], table[i * entry], 0});
    } else if (bits == 16 || bits == 24 || bits == 32) {
        // Without a table, a fixed palette of 8 reds, 8 greens and 4 blues is made. Entry 77 gives
        // red 32 * 5 = 160, green 32 * 1 = 32 and blue 64 * 1 = 64.
        for (int i = 0; i < 256; ++i)
            entries.push_back({static_cast<BYTE>(32 * (i % 8)), static_cast<BYTE>(32 * ((i / 8) % 8)),
                               static_cast<BYTE>(64 * (i / 64)), 0});
    }
    return MakePalette(entries);
}

HPALETTE CreateReducedPalette(const void* pDib)
{
    if (!pDib)
        return nullptr;
    const BYTE* p = static_cast<const BYTE*>(pDib);
    const bool core = GetLEU32(p) == 12;
    const int bits = DibBitCount(p);
    size_t n = core ? 0 : GetLEU32(p + 32);
    // Depths of 31 and more are not shifted; 257 simply lands them in the refusal below.
    if (n == 0)
        n = bits < 31 ? size_t(1) << bits : 257;
    if (n > 256)
        return nullptr;
    const BYTE* table = p + GetLEU32(p);
    const int entry = core ? 3 : 4;
    auto colour = [&](size_t i) {
        // PC_RESERVED keeps the entry for palette animation, so GDI does not match other windows'
        // colours to it.
        return PALETTEENTRY {table[i * entry + 2], table[i * entry + 1], table[i * entry], PC_RESERVED};
    };
    std::vector<PALETTEENTRY> entries;
    if (n <= 236) {
        for (size_t i = 0; i < n; ++i)
            entries.push_back(colour(i));
        return MakePalette(entries);
    }
    // An 8-bit picture: drop the least used colours.
    Geometry g = GeometryOf(pDib);
    // Sized for every byte value, not for n, so a pixel beyond the table still has a counter.
    std::vector<uint32_t> counts(256, 0);
    for (int y = 0; y < g.height; ++y) {
        const BYTE* row = g.pixels + static_cast<size_t>(y) * g.stride;
        for (int x = 0; x < g.width; ++x)
            ++counts[row[x]];
    }
    // With a full table of 256 entries, 20 have to go.
    const size_t m = n - 236;
    std::vector<size_t> drop(m);
    std::vector<bool> marked(n, false), displaced(n, false);
    // The drop list begins as the first m entries; marked mirrors its contents.
    for (size_t i = 0; i < m; ++i) {
        drop[i] = i;
        marked[i] = true;
    }
    for (size_t j = 0; j < n; ++j) {
        if (marked[j] || displaced[j])
            continue;
        for (size_t s = 0; s < m; ++s) {
            size_t h = drop[s];
            // A later colour takes the first slot whose colour is used more than itself. Each
            // exchange unmarks one entry and marks another, so m stay marked and 236 survive, in
            // table order.
            if (counts[h] > counts[j]) {
                marked[h] = false;
                displaced[h] = true;
                drop[s] = j;
                marked[j] = true;
                break;
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (!marked[i])
            entries.push_back(colour(i));
    return MakePalette(entries);
}

HPALETTE CreateOctreePalette(const void* pDib, UINT nMaxColours, UINT nColourBits)
{
    // The tree reads one bit of an 8-bit channel per level, so more than 8 levels cannot be
    // served.
    if (!pDib || nColourBits > 8 || nMaxColours == 0)
        return nullptr;
    const BYTE* p = static_cast<const BYTE*>(pDib);
    Geometry g = GeometryOf(pDib);
    // Compression 3 is BI_BITFIELDS: the three channel masks stand at offset 40, straight after
    // the 40 bytes of the basic header.
    const bool bitFields = GetLEU32(p) >= 40 && GetLEU32(p + 16) == 3;
    DWORD masks[3];
    if (g.bits == 16) {
        masks[0] = bitFields ? GetLEU32(p + 40) : 0x7C00;
        masks[1] = bitFields ? GetLEU32(p + 44) : 0x03E0;
        masks[2] = bitFields ? GetLEU32(p + 48) : 0x001F;
    } else if (g.bits == 32) {
        masks[0] = bitFields ? GetLEU32(p + 40) : 0x00FF0000;
        masks[1] = bitFields ? GetLEU32(p + 44) : 0x0000FF00;
        masks[2] = bitFields ? GetLEU32(p + 48) : 0x000000FF;
    } else if (g.bits != 24) {
        return nullptr;
    }
    int right[3] = {}, left[3] = {};
    // The right shift brings a channel down to bit 0 and the left shift widens it to 8 bits. Mask
    // 0x07E0 gives 5 and 2, so a full green of 63 becomes 252.
    for (int k = 0; k < 3 && g.bits != 24; ++k) {
        right[k] = LowBit(masks[k]);
        left[k] = 8 - BitCount(masks[k]);
    }
    Octree tree(nColourBits);
    for (int y = 0; y < g.height; ++y) {
        const BYTE* row = g.pixels + static_cast<size_t>(y) * g.stride;
        for (int x = 0; x < g.width; ++x) {
            BYTE c[3];
            if (g.bits == 24) {
                c[0] = row[3 * x + 2];
                c[1] = row[3 * x + 1];
                c[2] = row[3 * x];
            } else if (g.bits == 16) {
                DWORD v = GetLE16(row + 2 * x);
                for (int k = 0; k < 3; ++k) {
                    DWORD part = (v & masks[k]) >> right[k];
                    c[k] = static_cast<BYTE>(left[k] >= 0 ? part << left[k] : part >> -left[k]);
                }
            } else {
                DWORD v = GetLEU32(row + 4 * x);
                for (int k = 0; k < 3; ++k)
                    c[k] = static_cast<BYTE>((v & masks[k]) >> right[k]);
            }
            tree.Add(c[0], c[1], c[2]);
            // Reducing after every pixel keeps the tree small, whatever the number of colours in
            // the picture.
            while (tree.Leaves() > nMaxColours && tree.Reduce()) {
            }
        }
    }
    if (tree.Leaves() > nMaxColours)
        return nullptr;
    std::vector<PALETTEENTRY> entries;
    tree.Collect(entries);
    return MakePalette(entries);
}

namespace {

// The colours of an RGB picture counted in one pass: exactly while there
// are no more of them than the palette may take, and in cells of 5 bits a
// channel (with the sums of the colours in each, for their mean) always.
class ColourCount {
public:
    static constexpr int kCellBits = 5;
    // 32 steps a channel make 32768 cells.
    static constexpr size_t kCells = size_t {1} << (3 * kCellBits);

    ColourCount(UINT nMaxExact) : m_nMaxExact(nMaxExact), m_cells(kCells) {}

    // Joins the top 5 bits of each channel: 200, 100, 50 become 25, 12, 6, which is cell 25 * 1024
    // + 12 * 32 + 6 = 25990.
    static size_t CellOf(const BYTE* p)
    {
        constexpr int shift = 8 - kCellBits;
        return (static_cast<size_t>(p[0] >> shift) << (2 * kCellBits)) |
               (static_cast<size_t>(p[1] >> shift) << kCellBits) | static_cast<size_t>(p[2] >> shift);
    }
    // Keys fill 24 bits, so 0xFFFFFFFF can serve as a "no colour yet" mark in the loops that
    // compare keys.
    static uint32_t KeyOf(const BYTE* p)
    {
        return (uint32_t {p[0]} << 16) | (uint32_t {p[1]} << 8) | p[2];
    }

    void Add(const BYTE* pRgb, size_t nPixels)
    {
        uint32_t lastKey = 0xFFFFFFFFu;
        for (size_t i = 0; i < nPixels; ++i, pRgb += 3) {
            const uint32_t key = KeyOf(pRgb);
            // Runs of one colour, as most pictures have, are counted at once.
            size_t run = 1;
            while (i + run < nPixels && KeyOf(pRgb + 3 * run) == key)
                ++run;
            Cell& cell = m_cells[CellOf(pRgb)];
            cell.count += run;
            cell.red += uint64_t {pRgb[0]} * run;
            cell.green += uint64_t {pRgb[1]} * run;
            cell.blue += uint64_t {pRgb[2]} * run;
            if (m_bExact && key != lastKey)
                NoteExact(key);
            lastKey = key;
            // The loop header makes the last step itself: for a run of 4, i moves on by 3 here and
            // by 1 there, and pRgb keeps pace.
            i += run - 1;
            pRgb += 3 * (run - 1);
        }
    }

    // The colours the picture shows, when there are no more than the
    // palette takes, in the order first met.
    bool Exact() const { return m_bExact; }
    const std::vector<uint32_t>& ExactColours() const { return m_exact; }
    // The entry of an exact colour.
    int ExactIndex(uint32_t key) const
    {
        // Linear probing that ends at the key or at a free slot, which gives -1. Call it only
        // while Exact() holds and after colours were added, because the slot table is empty
        // otherwise.
        for (size_t slot = Hash(key);; slot = (slot + 1) & (kSlots - 1)) {
            if (m_slots[slot].key == key)
                return m_slots[slot].index;
            if (m_slots[slot].index < 0)
                return -1;
        }
    }

    struct Cell {
        uint64_t count = 0;
        uint64_t red = 0, green = 0, blue = 0;
    };
    const std::vector<Cell>& Cells() const { return m_cells; }

private:
    // A power of two, so the mask can wrap the probing. It is tied to the shift in Hash, which
    // leaves 10 bits, 0 to 1023.
    static constexpr size_t kSlots = 1024;
    // A negative index marks a free slot. The key cannot do so, since 0 is black.
    struct Slot {
        uint32_t key = 0;
        int index = -1;
    };
    static size_t Hash(uint32_t key) { return (key * 2654435761u) >> 22 & (kSlots - 1); }

    // Records a colour once, its index being its position in m_exact.
    void NoteExact(uint32_t key)
    {
        if (m_slots.empty())
            m_slots.resize(kSlots);
        size_t slot = Hash(key);
        for (; m_slots[slot].index >= 0; slot = (slot + 1) & (kSlots - 1))
            if (m_slots[slot].key == key)
                return;
        // One distinct colour too many ends exact counting for good: the lists are emptied and Add
        // stops calling here, while the cells go on counting.
        if (m_exact.size() >= m_nMaxExact) {
            m_bExact = false;
            m_exact.clear();
            m_slots.clear();
            return;
        }
        m_slots[slot].key = key;
        m_slots[slot].index = static_cast<int>(m_exact.size());
        m_exact.push_back(key);
    }

    UINT m_nMaxExact;
    bool m_bExact = true;
    std::vector<uint32_t> m_exact;
    std::vector<Slot> m_slots;
    std::vector<Cell> m_cells;
};

// The palette of counted colours: the exact ones, or an octree's reduction
// of the cells (each put in the tree at its mean, with its weight).
std::vector<BYTE> PaletteOf(const ColourCount& count, UINT nMaxColours)
{
    std::vector<BYTE> colours;
    if (count.Exact()) {
        // This order has to stay that of ExactColours, because ExactIndex returns positions in it.
        for (uint32_t key : count.ExactColours()) {
            colours.push_back(static_cast<BYTE>(key >> 16));
            colours.push_back(static_cast<BYTE>(key >> 8));
            colours.push_back(static_cast<BYTE>(key));
        }
        return colours;
    }
    Octree tree(8);
    for (const ColourCount::Cell& cell : count.Cells()) {
        if (cell.count == 0)
            continue;
        // The mean only chooses the path through the tree. The full sums go along, so a merged
        // leaf averages over pixels and not over cells.
        tree.AddWeighted(static_cast<BYTE>(cell.red / cell.count), static_cast<BYTE>(cell.green / cell.count),
                         static_cast<BYTE>(cell.blue / cell.count), cell.count, cell.red, cell.green, cell.blue);
        while (tree.Leaves() > nMaxColours && tree.Reduce()) {
        }
    }
    std::vector<PALETTEENTRY> entries;
    tree.Collect(entries);
    if (entries.size() > nMaxColours)
        entries.resize(nMaxColours);
    for (const PALETTEENTRY& e : entries) {
        colours.push_back(e.peRed);
        colours.push_back(e.peGreen);
        colours.push_back(e.peBlue);
    }
    return colours;
}

} // namespace

// Counts and reduces without mapping pixels; zero pixels give an empty result.
std::vector<BYTE> OctreeColours(const BYTE* pRgb, size_t nPixels, UINT nMaxColours)
{
    if (!pRgb || nMaxColours == 0)
        return {};
    ColourCount count(nMaxColours);
    count.Add(pRgb, nPixels);
    return PaletteOf(count, nMaxColours);
}

// Counts all pixels, makes the palette, matches occupied cells to entries if needed, then writes
// the rows. Bad arguments return an empty list before rowOut is called.
std::vector<BYTE> ReduceRgbRows(const BYTE* pRgb, int nWidth, int nHeight, UINT nMaxColours,
                                const std::function<BYTE*(int)>& rowOut)
{
    if (!pRgb || nWidth <= 0 || nHeight <= 0 || nMaxColours == 0)
        return {};
    const size_t nPixels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    // Entries are written as bytes, so the limit is cut to 256. PaletteOf must get the same limit.
    ColourCount count(std::min<UINT>(nMaxColours, 256));
    count.Add(pRgb, nPixels);
    const std::vector<BYTE> colours = PaletteOf(count, std::min<UINT>(nMaxColours, 256));
    const int nColours = static_cast<int>(colours.size() / 3);
    // Without exact colours, every cell the picture shows takes the entry
    // nearest to its mean: at most one search a cell, not one a pixel.
    std::vector<BYTE> cellEntry;
    if (!count.Exact()) {
        cellEntry.assign(ColourCount::kCells, 0);
        const std::vector<ColourCount::Cell>& cells = count.Cells();
        for (size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].count == 0)
                continue;
            const long r = static_cast<long>(cells[c].red / cells[c].count);
            const long g = static_cast<long>(cells[c].green / cells[c].count);
            const long b = static_cast<long>(cells[c].blue / cells[c].count);
            // Negative means no entry tried yet. The strict comparison below lets the lower index
            // win a tie.
            long best = -1;
            for (int i = 0; i < nColours; ++i) {
                const long dr = r - colours[3 * static_cast<size_t>(i)];
                const long dg = g - colours[3 * static_cast<size_t>(i) + 1];
                const long db = b - colours[3 * static_cast<size_t>(i) + 2];
                const long d = dr * dr + dg * dg + db * db;
                if (best < 0 || d < best) {
                    best = d;
                    cellEntry[c] = static_cast<BYTE>(i);
                }
            }
        }
    }
    for (int y = 0; y < nHeight; ++y) {
        const BYTE* src = pRgb + static_cast<size_t>(y) * static_cast<size_t>(nWidth) * 3;
        // Called once a row, from 0 upwards; the buffer must hold at least nWidth bytes.
        BYTE* dst = rowOut(y);
        uint32_t lastKey = 0xFFFFFFFFu;
        BYTE lastEntry = 0;
        for (int x = 0; x < nWidth; ++x, src += 3) {
            const uint32_t key = ColourCount::KeyOf(src);
            // The look-up is repeated only where the colour changes, so a run costs one.
            if (key != lastKey) {
                lastKey = key;
                lastEntry = count.Exact() ? static_cast<BYTE>(std::max(count.ExactIndex(key), 0))
                                          : cellEntry[ColourCount::CellOf(src)];
            }
            dst[x] = lastEntry;
        }
    }
    return colours;
}

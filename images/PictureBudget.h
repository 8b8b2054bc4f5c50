// The memory decoded pictures may take. Every picture a page shows is
// decoded into memory and kept while the page shows; a small file can ask
// for hundreds of megabytes. The pictures of one holder (a page's view)
// share one budget and all pictures of the program another; a picture that
// would pass either is refused before its memory is asked for.
#pragma once

#include "platform/core/Types.h"

#include <cstdint>

namespace images {

constexpr uint64_t kPagePictureBytes = 160ull * 1024 * 1024;
constexpr uint64_t kProgramPictureBytes = 384ull * 1024 * 1024;

// Why a picture was refused: its size in pixels as its header gives it
// (0 x 0 when the refusal came before the header was read) and which of
// the program's limits it passes.
// Data: its header claims more than its file can hold (nFileBytes), a
// header that does not match its data, refused before its memory is asked
// for like one too large.
struct PictureRefusal {
    enum class Limit { None, Pixels, Budget, Data };
    Limit limit = Limit::None;
    int64_t nWidth = 0;
    int64_t nHeight = 0;
    uint64_t nFileBytes = 0;
};

// While one lives, the pictures decoded on this thread count for the
// holder (null: the program's budget only). Scopes nest; the innermost
// counts.
class CPictureBudgetScope {
public:
    explicit CPictureBudgetScope(const void* pHolder);
    ~CPictureBudgetScope();
    CPictureBudgetScope(const CPictureBudgetScope&) = delete;
    CPictureBudgetScope& operator=(const CPictureBudgetScope&) = delete;

    // Whether a picture was refused for want of budget meanwhile.
    BOOL Refused() const { return m_bRefused; }
    // The size of the picture refused and the limit it passed.
    PictureRefusal Refusal() const;

private:
    friend BOOL PictureFitsBudget(uint64_t nBytes);
    friend uint64_t PictureBudgetRoom();
    friend void NotePictureRefused();
    friend void NotePictureSize(int64_t nWidth, int64_t nHeight);
    friend void NotePictureOverPixelLimit();
    friend void NotePictureDataShort(int64_t nWidth, int64_t nHeight, uint64_t nFileBytes);
    const void* m_pHolder;
    BOOL m_bRefused = FALSE;
    BOOL m_bOverPixelLimit = FALSE;
    BOOL m_bDataShort = FALSE;
    uint64_t m_nFileBytes = 0;
    int64_t m_nWidth = 0;
    int64_t m_nHeight = 0;
    CPictureBudgetScope* m_pOuter;
};

// Asked by the readers (CheckedDibSize) before a picture's memory is
// allocated: FALSE when nBytes more would pass the budget of the current
// scope's holder or the program's. TRUE outside any scope.
BOOL PictureFitsBudget(uint64_t nBytes);

// Whether the current scope has refused a picture.
BOOL PictureRefusedInScope();

// The most one block of a picture being decoded may take now: what the
// current scope's holder and the program have left, and never more than
// one page's pictures may take. For readers whose library allocates on its
// own, with a limit of its own to set.
uint64_t PictureBudgetRoom();
// Marks the current scope as having refused a picture: such a library
// refused a block past the room it was given.
void NotePictureRefused();

// Whether a decoding may run that takes nBytes at its peak: the picture
// and every block the reader and its library take on the way to it (the
// file's bytes, a whole-picture buffer, tables, rows), counted from the
// header before any of it is asked for. FALSE, with the current scope
// marked as having refused a picture, when that passes PictureBudgetRoom.
BOOL DecodingFitsBudget(uint64_t nBytes);

// The readers say here the size a picture's header gives, and that it
// passes the largest picture the program builds (kMaxPicturePixels and
// kMaxPictureSide of images/PackedDib.h): the current scope is marked as
// having refused it, so that it is told as too large, not as damaged.
void NotePictureSize(int64_t nWidth, int64_t nHeight);
void NotePictureOverPixelLimit();
// A reader whose file cannot hold the picture its header claims (nWidth x
// nHeight pixels, a file of nFileBytes) says so here, before it asks for
// any memory: the current scope is marked as having refused it.
void NotePictureDataShort(int64_t nWidth, int64_t nHeight, uint64_t nFileBytes);

// While one lives, the readers on this thread stop once a picture's header
// is read and its whole decoding has passed the limits and the budget:
// nothing of the picture is decoded or kept, and a reader that got so far
// reports success with no picture. Whether a picture would be refused is
// known at the cost of its header. Probes nest.
class CPictureSizeProbe {
public:
    CPictureSizeProbe();
    ~CPictureSizeProbe();
    CPictureSizeProbe(const CPictureSizeProbe&) = delete;
    CPictureSizeProbe& operator=(const CPictureSizeProbe&) = delete;

private:
    bool m_bOuter;
};
// Whether a probe lives on this thread: a reader stops after its checks.
BOOL ProbingPictureSize();

// A decoded picture kept by a holder, counted until it is refunded.
void ChargePicture(const void* pHolder, uint64_t nBytes);
void RefundPicture(const void* pHolder, uint64_t nBytes);
// The bytes counted for a holder, and for the program.
uint64_t ChargedPictureBytes(const void* pHolder);
uint64_t ChargedPictureBytes();

} // namespace images

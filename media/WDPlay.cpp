/*
 * Finds the sound stream in a film's RIFF chunks, copies all its samples into memory and hands
 * them out block by block to the player base class. OpenStream has ReadStream walk the stream
 * lists for the format and the movie list for the data; playing then runs through OpenSource,
 * ReadSource and CloseSource, which the base class calls. The samples stay in memory after
 * CloseSource, so a replay doesn't read the film again, and another film name takes effect only
 * once OpenStream has run.
 */
#include "media/WDPlay.h"

#include "store/AppFile.h"

#include <algorithm>
#include <cstring>
#include <functional>

CWDPlay::CWDPlay() = default;

CWDPlay::~CWDPlay()
{
    // Stop has to run here and not in the base destructor: it reaches CloseSource and PlayerName,
    // which are pure virtual in the base class. The window goes last because the device reports to
    // it.
    Stop();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CWDPlay::Create(CWnd* pOwner)
{
    m_pOwner = pOwner;
    // The window has no size and is never shown; it exists so that the device has a handle to send
    // MM_WOM_DONE to, without which no buffer would be refilled.
    return CWnd::Create("STATIC", "AVIAUDIO", WS_CHILD, CRect(0, 0, 0, 0), pOwner, 0);
}

namespace {

DWORD Word(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

// A film's RIFF chunks read in place through the program's file access.
class RiffWalker {
public:
    explicit RiffWalker(CAppFile& file) : m_File(file), m_nLength(file.GetLength()) {}

    // Calls fn(id, list type or 0, data offset, data size) for each chunk
    // between the offsets; stops early when fn answers false.
    template <typename Fn>
    void Walk(ULONGLONG nFrom, ULONGLONG nTo, Fn fn)
    {
        nTo = std::min(nTo, m_nLength);
        while (nFrom + 8 <= nTo) {
            BYTE head[12] = {};
            if (!ReadAt(nFrom, head, 8))
                return;
            const DWORD id = Word(head);
            const ULONGLONG nSize = Word(head + 4);
            DWORD type = 0;
            // Only RIFF and LIST chunks carry a type in their first four data bytes, so callers
            // step into them from the data offset plus 4. The type stays 0 for other chunks.
            if ((id == kList || id == kRiff) && nSize >= 4 && ReadAt(nFrom + 8, head + 8, 4))
                type = Word(head + 8);
            if (!fn(id, type, nFrom + 8, std::min<ULONGLONG>(nSize, nTo - nFrom - 8)))
                return;
            // Chunks start at even offsets: one of 5 bytes moves on by 8 + 5 + 1 = 14. The size as
            // stored is used here, not the clipped one, so a chunk that claims too much ends the
            // walk.
            nFrom += 8 + nSize + (nSize & 1);
        }
    }
    bool ReadAt(ULONGLONG nAt, void* pOut, UINT nCount)
    {
        // Nested walks share one file position, so each read seeks first. A short read counts as a
        // failure.
        return nAt <= m_nLength && m_File.Seek(LONG(nAt), CFile::begin) == LONG(nAt) && m_File.Read(pOut, nCount) == nCount;
    }
    ULONGLONG Length() const { return m_nLength; }

    static constexpr DWORD kRiff = mmioFOURCC('R', 'I', 'F', 'F');
    static constexpr DWORD kList = mmioFOURCC('L', 'I', 'S', 'T');

private:
    CAppFile& m_File;
    ULONGLONG m_nLength;
};

} // namespace

BOOL CWDPlay::ReadStream()
{
    m_Samples.clear();
    if (m_strAviFile.IsEmpty() || m_nStreamIndex < 0)
        return FALSE;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    if (!file.OpenFile(m_pStore, m_strAviFile.GetString(), CFile::modeRead))
        return FALSE;
    RiffWalker riff(file);
    ULONGLONG nBody = 0, nBodyEnd = 0;
    riff.Walk(0, riff.Length(), [&](DWORD id, DWORD type, ULONGLONG at, ULONGLONG size) {
        if (id == RiffWalker::kRiff && type == mmioFOURCC('A', 'V', 'I', ' ')) {
            nBody = at + 4;
            nBodyEnd = at + size;
        }
        // Answering false ends the walk after the first chunk, which has to be the AVI RIFF
        // itself.
        return false;
    });
    if (nBodyEnd <= nBody)
        return FALSE;
    // The stream lists in order give the n-th sound stream's number and
    // format; the movie list holds its data chunks.
    std::vector<BYTE> format;
    // nStream is the place among all stream lists, while m_nStreamIndex counts sound streams
    // alone. With video first and sound second, index 0 gives nStream 1.
    int nStream = -1;
    ULONGLONG nMovie = 0, nMovieEnd = 0;
    riff.Walk(nBody, nBodyEnd, [&](DWORD id, DWORD type, ULONGLONG at, ULONGLONG size) {
        if (id == RiffWalker::kList && type == mmioFOURCC('h', 'd', 'r', 'l')) {
            int nList = 0;
            int nSounds = 0;
            riff.Walk(at + 4, at + size, [&](DWORD listId, DWORD listType, ULONGLONG listAt, ULONGLONG listSize) {
                if (listId != RiffWalker::kList || listType != mmioFOURCC('s', 't', 'r', 'l'))
                    return true;
                bool bSound = false;
                riff.Walk(listAt + 4, listAt + listSize, [&](DWORD chunk, DWORD, ULONGLONG chunkAt, ULONGLONG chunkSize) {
                    BYTE kind[4] = {};
                    if (chunk == mmioFOURCC('s', 't', 'r', 'h') && chunkSize >= 4 && riff.ReadAt(chunkAt, kind, 4))
                        bSound = Word(kind) == mmioFOURCC('a', 'u', 'd', 's') && nSounds++ == m_nStreamIndex;
                    if (bSound && chunk == mmioFOURCC('s', 't', 'r', 'f') && chunkSize >= 16 &&
                        chunkSize <= m_Format.size()) {
                        // The buffer keeps the full size of m_Format, zero-filled, so a 16-byte
                        // format reads as having no extra bytes and later calls can go on using
                        // that size as their limit.
                        format.assign(m_Format.size(), 0);
                        if (riff.ReadAt(chunkAt, format.data(), UINT(chunkSize)))
                            nStream = nList;
                    }
                    return true;
                });
                ++nList;
                return nStream < 0;
            });
        } else if (id == RiffWalker::kList && type == mmioFOURCC('m', 'o', 'v', 'i')) {
            nMovie = at + 4;
            nMovieEnd = at + size;
        }
        return true;
    });
    if (nStream < 0 || nMovieEnd <= nMovie)
        return FALSE;
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(format.data());
    if (wfx->nBlockAlign == 0 || wfx->nChannels == 0 || wfx->nSamplesPerSec == 0)
        return FALSE;
    // Data chunks are named by two digits and "wb": stream 1 is "01wb".
    const DWORD data = mmioFOURCC(char('0' + nStream / 10 % 10), char('0' + nStream % 10), 'w', 'b');
    // A std::function, because the lambda calls itself for the "rec " lists that group chunks
    // inside the movie list.
    std::function<void(ULONGLONG, ULONGLONG)> collect = [&](ULONGLONG from, ULONGLONG to) {
        riff.Walk(from, to, [&](DWORD id, DWORD type, ULONGLONG at, ULONGLONG size) {
            if (id == RiffWalker::kList && type == mmioFOURCC('r', 'e', 'c', ' ')) {
                collect(at + 4, at + size);
            } else if (id == data) {
                const size_t before = m_Samples.size();
                m_Samples.resize(before + size_t(size));
                if (!riff.ReadAt(at, m_Samples.data() + before, UINT(size)))
                    m_Samples.resize(before);
            }
            return true;
        });
    };
    collect(nMovie, nMovieEnd);
    m_lSampleSize = wfx->nBlockAlign;
    m_Format = std::move(format);
    // Drops an incomplete block at the end: with blocks of 4 bytes, 10 bytes become 8, or 2
    // samples.
    m_Samples.resize(m_Samples.size() - m_Samples.size() % size_t(m_lSampleSize));
    m_lStreamLength = LONG(m_Samples.size() / size_t(m_lSampleSize));
    m_lEndSample = m_lStreamLength;
    return m_lStreamLength > 0;
}

int CWDPlay::OpenStream()
{
    m_bHasFormat = FALSE;
    if (!ReadStream())
        return 0;
    // A block larger than one buffer could never be handed out: ReadSource would copy nothing and
    // return 0, which means the end.
    if (m_lSampleSize <= 0 || UINT(m_lSampleSize) > GetBufferLength())
        return 0;
    m_bHasFormat = TRUE;
    return 1;
}

BOOL CWDPlay::OpenSource()
{
    if (!m_bStreamOpen) {
        if (m_Samples.empty() && !ReadStream())
            return FALSE;
        m_bStreamOpen = TRUE;
    }
    m_lCurrentSample = 0;
    return TRUE;
}

void CWDPlay::CloseSource()
{
    m_bStreamOpen = FALSE;
}

UINT CWDPlay::ReadSource(char* pBuffer, UINT nMax)
{
    if (m_lSampleSize <= 0 || m_lCurrentSample >= m_lEndSample)
        return 0;
    // Counts whole blocks only: 32768 bytes at 4 bytes a block give up to 8192 samples.
    const LONG count = std::min<LONG>(m_lEndSample - m_lCurrentSample, LONG(nMax) / m_lSampleSize);
    const size_t from = size_t(m_lCurrentSample) * size_t(m_lSampleSize);
    const size_t bytes = size_t(count) * size_t(m_lSampleSize);
    std::memcpy(pBuffer, m_Samples.data() + from, bytes);
    m_lCurrentSample += count;
    return UINT(bytes);
}

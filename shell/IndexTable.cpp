/*
 * Builds, stores and searches a keyword index held as a ternary search tree. Words run along equal
 * links, with low and high links to other characters for the same position; a word ends in a
 * terminator of value 0, whose equal link leads to a binary tree of page numbers made of the same
 * nodes. FillFromBook sends page text through AddText, AddWord and Insert, and ToBytes lays out
 * the result; ReadFromBytes loads such bytes and checks the tree. Nodes name each other by index,
 * so links mean the same in memory and in the stored form.
 */
#include "shell/IndexTable.h"

#include "platform/core/FileException.h"
#include "platform/core/Path.h"
#include "platform/core/StdioFile.h"
#include "platform/richtext/TextLetters.h"
#include "platform/ui/WinApp.h"
#include "store/AppFile.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The value of a character or terminator node as the tree compares it.
inline signed char CharOf(const CIndexNode& node)
{
    // Only the low byte counts, and it is signed: bytes from 0x80 up are negative and sort before
    // the terminator and the ASCII letters. Insert and FindWord must compare alike, or stored
    // words are not found.
    return static_cast<signed char>(node.nValue & 0xFF);
}

BOOL IsAsciiLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// What a character of a word is: letters of the code page and of every
// script held as escapes, digits, the hyphen and apostrophes that join two
// parts of one word, and anything else, which ends a word.
enum class CharKind { Letter, Digit, Joiner, Other };

bool IsHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

// An escape (0x81 and four hex digits) starts at i: its UTF-16 unit, else -1.
int EscapeAt(const std::string& text, size_t i)
{
    // The length is checked first, as the digits are then read without further tests. 0x81
    // followed by "041A" gives 0x041A, which is 1050; after a broken escape the 0x81 counts as a
    // character of one byte.
    if (i + 5 > text.size() || static_cast<unsigned char>(text[i]) != 0x81)
        return -1;
    for (size_t k = 1; k <= 4; ++k)
        if (!IsHexDigit(text[i + k]))
            return -1;
    return static_cast<int>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
}

// Bytes of the character at i: one, or an escape, or a surrogate pair of
// escapes.
size_t CharLength(const std::string& text, size_t i)
{
    const int nUnit = EscapeAt(text, i);
    if (nUnit < 0)
        return 1;
    // A high surrogate is taken together with a low one right after it, so the escapes D83D and
    // DE00 make one character of 10 bytes; alone it counts as 5.
    if (nUnit >= 0xD800 && nUnit <= 0xDBFF) {
        const int nLow = EscapeAt(text, i + 5);
        if (nLow >= 0xDC00 && nLow <= 0xDFFF)
            return 10;
    }
    return 5;
}

// A single byte is classed by range and table. Anything longer is an escape or a pair, for which
// there is only the letter test, so digits held as escapes do not count as Digit.
CharKind KindOf(std::string_view ch)
{
    if (ch.size() == 1) {
        const auto c = static_cast<unsigned char>(ch[0]);
        if (IsAsciiLetter(static_cast<char>(c)))
            return CharKind::Letter;
        if (c >= '0' && c <= '9')
            return CharKind::Digit;
        if (c == '-' || c == '\'' || c == 0x92) // 0x92: the right single quote
            return CharKind::Joiner;
        if (c < 0x80)
            return CharKind::Other;
        // The upper half of the code page, looked up once.
        static const auto upper = [] {
            std::array<bool, 128> letters {};
            for (int b = 0x80; b <= 0xFF; ++b) {
                const char one = static_cast<char>(b);
                letters[static_cast<size_t>(b - 0x80)] = platform::IsAllLetters(std::string_view(&one, 1));
            }
            return letters;
        }();
        return upper[c - 0x80] ? CharKind::Letter : CharKind::Other;
    }
    return platform::IsAllLetters(ch) ? CharKind::Letter : CharKind::Other;
}

// The words of a token, in order: runs of letters and digits; every other
// character parts two words, except a hyphen or an apostrophe between two
// word characters, which stays inside ("e-mail", "don't"). Each word comes
// with whether it holds a digit.
std::vector<std::pair<std::string, bool>> WordsOf(const std::string& token)
{
    // Start offset and kind of each character, so that the scan below steps over whole characters
    // and does not cut an escape in two.
    std::vector<std::pair<size_t, CharKind>> chars;
    for (size_t i = 0; i < token.size();) {
        const size_t n = CharLength(token, i);
        chars.emplace_back(i, KindOf(std::string_view(token).substr(i, n)));
        i += n;
    }
    // False beyond the end, which lets the loop below look one character ahead.
    auto isWordChar = [&](size_t k) {
        return k < chars.size() && (chars[k].second == CharKind::Letter || chars[k].second == CharKind::Digit);
    };
    std::vector<std::pair<std::string, bool>> words;
    size_t k = 0;
    while (k < chars.size()) {
        while (k < chars.size() && !isWordChar(k))
            ++k;
        const size_t first = k;
        bool bDigits = false;
        // A joiner needs a word character on both sides. "covid-19" stays one word with bDigits
        // set, "well--known" gives "well" and "known", and "dogs'" loses its apostrophe.
        while (k < chars.size() &&
               (isWordChar(k) || (chars[k].second == CharKind::Joiner && k > first && isWordChar(k + 1)))) {
            bDigits = bDigits || chars[k].second == CharKind::Digit;
            ++k;
        }
        if (first == k)
            break;
        const size_t nFrom = chars[first].first;
        const size_t nTo = k < chars.size() ? chars[k].first : token.size();
        words.emplace_back(token.substr(nFrom, nTo - nFrom), bDigits);
    }
    return words;
}

// A GUID in text form: 38 characters, braces at both ends, "-" at 9.
BOOL IsGuidText(const std::string& token)
{
    return token.size() == 38 && token.front() == '{' && token.back() == '}' && token[9] == '-';
}

// Visits the page tree under nRoot in ascending order (low, the page, high)
// with each page node; each frame notes how far its visit got.
template <typename Visit>
void WalkPageTree(const CIndexTable& table, int nRoot, Visit visit)
{
    std::vector<std::pair<int, int>> stack {{nRoot, 0}};
    // An explicit stack, because pages added in ascending order form a chain as deep as the word
    // has pages. A chain of n nodes needs n frames and one for the missing link at its end, hence
    // the limit of n + 1; a deeper stack means a loop and ends the walk.
    while (!stack.empty() && stack.size() <= static_cast<size_t>(table.GetNodeCount()) + 1) {
        const int nNode = stack.back().first;
        const int nStage = stack.back().second;
        const CIndexNode* page = table.GetNode(nNode);
        if (!page || nStage == 2) {
            stack.pop_back();
            continue;
        }
        // Stage 0 goes down the low side, stage 1 visits the node and goes down the high side,
        // stage 2 drops the frame. With 5 at the root, 3 low and 8 high, the order is 3, 5, 8.
        if (nStage == 0) {
            stack.back().second = 1;
            stack.push_back({page->nLow, 0});
        } else {
            stack.back().second = 2;
            visit(nNode, *page);
            stack.push_back({page->nHigh, 0});
        }
    }
}

} // namespace

// Both sizes are raised to at least 1: GetNode divides by the block size, and the batch size is
// the step of the read and write loops.
CIndexTable::CIndexTable(BOOL bCreateEmpty, int nBlockSize, int nBatchSize)
    : m_pShared(std::make_shared<Nodes>()), m_nBlockSize(std::max(1, nBlockSize)),
      m_nBatchSize(std::max(1, nBatchSize))
{
    if (!bCreateEmpty)
        AddBlock();
}

// The copy borrows: it shares the nodes, takes the node count of this moment and is refused by
// Insert. Store and exclusion table are not taken over.
CIndexTable::CIndexTable(const CIndexTable& source)
    : m_pShared(source.m_pShared), m_bBorrowed(1), m_nNodeCount(source.m_nNodeCount),
      m_nBlockSize(source.m_nBlockSize), m_nBatchSize(source.m_nBatchSize)
{
}

CIndexTable::~CIndexTable() = default;

const CIndexNode* CIndexTable::GetNode(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nNodeCount)
        return nullptr;
    const Nodes& nodes = *m_pShared;
    if (nIndex < nodes.nFirstBlock)
        return &nodes.blocks[0][static_cast<size_t>(nIndex)];
    // The first block may have a size of its own, that of a loaded index; later ones hold
    // m_nBlockSize nodes. With 5000 loaded nodes and blocks of 1024, node 6100 leaves a rest of
    // 1100 and lies in block 2 at place 76.
    const int nRest = nIndex - nodes.nFirstBlock;
    const size_t nBlock = static_cast<size_t>(nRest / m_nBlockSize) + 1;
    if (nBlock >= nodes.blocks.size())
        return nullptr;
    return &nodes.blocks[nBlock][static_cast<size_t>(nRest % m_nBlockSize)];
}

CIndexNode* CIndexTable::GetNode(int nIndex)
{
    return const_cast<CIndexNode*>(static_cast<const CIndexTable*>(this)->GetNode(nIndex));
}

void CIndexTable::Clear()
{
    // A new node store, not an emptied one, so that borrowing tables keep the old nodes. The
    // highest pages are indexes into the old store and must go with it.
    m_pShared = std::make_shared<Nodes>();
    m_HighestPage.clear();
    m_nNodeCount = 0;
    m_nFreeLeft = 0;
}

void CIndexTable::AddBlock()
{
    // To be called only when no free node is left, since GetNode reckons with full blocks and no
    // gaps between them.
    Nodes& nodes = *m_pShared;
    nodes.blocks.emplace_back(new CIndexNode[static_cast<size_t>(m_nBlockSize)]);
    if (nodes.blocks.size() == 1)
        nodes.nFirstBlock = m_nBlockSize;
    m_nFreeLeft = m_nBlockSize;
}

int CIndexTable::NewNode()
{
    if (m_nFreeLeft == 0)
        AddBlock();
    --m_nFreeLeft;
    const int nIndex = m_nNodeCount++;
    *GetNode(nIndex) = CIndexNode();
    return nIndex;
}

// Returns the new page node for the first page of a word, and -1 for further pages and for one
// already listed.
int CIndexTable::AddPage(int nTerminator, int nPage)
{
    const WORD wPage = static_cast<WORD>(nPage);
    // Pages come in ascending order while a book is indexed: a page above
    // the word's highest goes straight to that node's high link, where the
    // walk from the root would put it too.
    auto highest = m_HighestPage.find(nTerminator);
    if (highest != m_HighestPage.end()) {
        CIndexNode* pTop = GetNode(highest->second);
        // Pages 1, 2 and 3 of a word thus hang on each other's high links without a walk. An equal
        // or lower page falls through to the search below, which drops duplicates.
        if (pTop && pTop->nHigh == -1 && wPage > pTop->nValue) {
            const int nNew = NewNode();
            GetNode(nNew)->nValue = wPage;
            GetNode(highest->second)->nHigh = nNew;
            highest->second = nNew;
            return -1;
        }
    }
    // The link to fill: first the terminator's equal link, then the low or high link of the last
    // page node passed.
    int* pLink = &GetNode(nTerminator)->nEqual;
    const BOOL bFirst = *pLink == -1;
    while (CIndexNode* node = GetNode(*pLink)) {
        if (wPage == node->nValue)
            return -1;
        pLink = wPage < node->nValue ? &node->nLow : &node->nHigh;
    }
    const int nNew = NewNode();
    GetNode(nNew)->nValue = wPage;
    // The link may live in a node of a block made just now; it was taken
    // before, and blocks never move.
    *pLink = nNew;
    // Words of a loaded index that already have pages get no entry here, so they are served by the
    // walk alone.
    if (bFirst)
        m_HighestPage[nTerminator] = nNew;
    else if (highest != m_HighestPage.end() && wPage > GetNode(highest->second)->nValue)
        highest->second = nNew;
    return bFirst ? nNew : -1;
}

// Follows the part of the word the tree already holds, then adds one node a character for the rest
// and a terminator. After "cat" on page 1 the nodes are 0 c, 1 a, 2 t, 3 terminator and 4 the
// page; "cot" then shares node 0, and its o becomes node 5 on the high link of a.
int CIndexTable::Insert(const char* pszWord, int nPage)
{
    if (m_bBorrowed || !pszWord)
        return -1;
    const char* p = pszWord;
    int nParent = -1;
    int* pLink = nullptr; // the link to fill; null: the root itself
    int nNode = m_nNodeCount > 0 ? 0 : -1;
    while (CIndexNode* node = GetNode(nNode)) {
        const signed char c = static_cast<signed char>(*p);
        const signed char v = CharOf(*node);
        if (c == v) {
            if (c == 0)
                return AddPage(nNode, nPage);
            // The parent moves only on a match: it is the character before, not a sibling passed
            // on the way. The a and the o of "cat" and "cot" both have c as parent, and GetWord
            // depends on this.
            nParent = nNode;
            ++p;
            pLink = &node->nEqual;
        } else {
            pLink = c < v ? &node->nLow : &node->nHigh;
        }
        nNode = *pLink;
    }
    for (;;) {
        const int nNew = NewNode();
        CIndexNode* node = GetNode(nNew);
        const signed char c = static_cast<signed char>(*p);
        // Sign-extended to 16 bits: 0xE9 is kept as 0xFFE9, and CharOf takes the low byte back.
        node->nValue = static_cast<WORD>(static_cast<short>(c));
        node->nParent = nParent;
        // With no link to fill, this is node 0 of an empty table, the root where searches start.
        if (pLink)
            *pLink = nNew;
        if (c == 0)
            return AddPage(nNew, nPage);
        nParent = nNew;
        pLink = &node->nEqual;
        ++p;
    }
}

// Returns the terminator of the whole word, or -1. A beginning is not enough: with only "card"
// stored, "car" meets the d with its closing 0, goes low and finds no node.
int CIndexTable::FindWord(CString strWord) const
{
    strWord = platform::ToLowerLetters(strWord.str());
    const char* p = strWord.GetString();
    int nNode = 0;
    while (const CIndexNode* node = GetNode(nNode)) {
        const signed char c = static_cast<signed char>(*p);
        const signed char v = CharOf(*node);
        if (c == v) {
            if (c == 0)
                return nNode;
            ++p;
            nNode = node->nEqual;
        } else {
            nNode = c < v ? node->nLow : node->nHigh;
        }
    }
    return -1;
}

BOOL CIndexTable::Contains(CString strWord) const
{
    return FindWord(strWord) >= 0;
}

BOOL CIndexTable::IsExcluded(const CString& strWord) const
{
    return m_pExclude && m_pExclude->Contains(strWord);
}

void CIndexTable::SetExcludeTable(CIndexTable* pTable)
{
    // Takes ownership of a table made with new; the one held before is released.
    m_pExclude.reset(pTable);
}

void CIndexTable::AddWord(CString strWord, int nPage, BOOL bForce)
{
    // Letters of every script are made small, as the course's text holds
    // them ("Größe", and "Курс" in its escape form).
    strWord = platform::ToLowerLetters(strWord.str());
    // bForce puts a word in even when the exclusion table holds it.
    if (!bForce && IsExcluded(strWord))
        return;
    Insert(strWord.GetString(), nPage);
}

void CIndexTable::AddText(const CString& strText, int nPage)
{
    const char* p = strText.GetString();
    const int n = strText.GetLength();
    int i = 0;
    while (i < n) {
        while (i < n && p[i] == ' ')
            ++i;
        const int nStart = i;
        while (i < n && p[i] != ' ')
            ++i;
        // Only blanks part tokens here, because the GUID test needs the text whole, before WordsOf
        // takes it apart at braces.
        const std::string token(p + nStart, static_cast<size_t>(i - nStart));
        if (token.empty() || IsGuidText(token))
            continue;
        // Punctuation around a word is not part of it ("Deutschland?",
        // "(Paris,") and parts the words it stands between ("Oslo;Bergen",
        // "Q&A"); without numbers a word is letters only, of any script.
        for (const auto& [word, bDigits] : WordsOf(token))
            if (m_bIncludeNumbers || !bDigits)
                AddWord(CString(word.c_str()), nPage, FALSE);
    }
}

CString CIndexTable::SearchWord(const CString& strTyped)
{
    // Split as AddText splits, so that the typed word matches the stored one. Only the first word
    // counts: "(Paris, Oslo" gives "Paris".
    const std::vector<std::pair<std::string, bool>> words = WordsOf(strTyped.GetString());
    return words.empty() ? CString() : CString(words.front().first.c_str());
}

CString CIndexTable::GetWord(int nTerminator) const
{
    std::string word;
    const CIndexNode* node = GetNode(nTerminator);
    int nNode = node ? node->nParent : -1;
    // A checked tree ends every parent chain; the bound keeps an unchecked
    // one from looping.
    for (int nSteps = 0; nSteps < m_nNodeCount; ++nSteps) {
        const CIndexNode* parent = GetNode(nNode);
        if (!parent)
            break;
        // Collected from the last character to the first and reversed below; the terminator itself
        // adds nothing.
        word.push_back(static_cast<char>(parent->nValue & 0xFF));
        nNode = parent->nParent;
    }
    std::reverse(word.begin(), word.end());
    return CString(word.c_str());
}

std::vector<int> CIndexTable::GetPages(int nTerminator) const
{
    std::vector<int> pages;
    if (const CIndexNode* node = GetNode(nTerminator))
        WalkPageTree(*this, node->nEqual, [&](int, const CIndexNode& page) { pages.push_back(page.nValue); });
    return pages;
}

void CIndexTable::ListPages(int nRoot, void* pTarget, void* pParam)
{
    // OnPage overrides find their target and parameter in these members, which are set only during
    // the walk.
    m_pTarget = pTarget;
    m_pParam = pParam;
    WalkPageTree(*this, nRoot, [this](int nNode, const CIndexNode& page) { OnPage(page.nValue, nNode); });
    m_pTarget = nullptr;
    m_pParam = nullptr;
}

void CIndexTable::ListWords(void* pTarget, void* pParam)
{
    // Frames: the node and how far its visit got (0 low, 1 self, 2 high).
    std::vector<std::pair<int, int>> stack {{0, 0}};
    while (!stack.empty() && stack.size() <= static_cast<size_t>(m_nNodeCount) + 1) {
        const int nNode = stack.back().first;
        const int nStage = stack.back().second;
        const CIndexNode* node = GetNode(nNode);
        if (!node || nStage == 3) {
            stack.pop_back();
            continue;
        }
        // Low side, own subtree, then high side gives the words in tree order: "car" comes before
        // "card", because its terminator 0 is lower than d.
        stack.back().second = nStage + 1;
        if (nStage == 0) {
            stack.push_back({node->nLow, 0});
        } else if (nStage == 1) {
            if (CharOf(*node) != 0) {
                stack.push_back({node->nEqual, 0});
            } else {
                m_pTarget = pTarget;
                m_pParam = pParam;
                OnWord(GetWord(nNode), nNode);
            }
        } else {
            stack.push_back({node->nHigh, 0});
        }
    }
    m_pTarget = nullptr;
    m_pParam = nullptr;
}

void CIndexTable::OnPage(WORD, int) {}

void CIndexTable::OnWord(const CString&, int) {}

BOOL CIndexTable::CheckTree() const
{
    if (m_nNodeCount == 0)
        return TRUE;
    enum Kind { CHARACTER, PAGE };
    struct Visit {
        int nNode;
        Kind kind;
        int nExpectedParent;
    };
    // Marks the nodes reached from the root. Nodes that no link reaches are not looked at and do
    // not fail the check.
    std::vector<char> seen(static_cast<size_t>(m_nNodeCount), 0);
    std::vector<Visit> stack {{0, CHARACTER, -1}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        const CIndexNode* node = GetNode(visit.nNode);
        if (!node)
            continue; // a link to no node ends that branch
        // A node met twice: a cycle or two links to one node.
        if (seen[static_cast<size_t>(visit.nNode)])
            return FALSE;
        seen[static_cast<size_t>(visit.nNode)] = 1;
        // Page nodes are followed by their low and high links only, the two that WalkPageTree
        // uses.
        if (visit.kind == PAGE) {
            stack.push_back({node->nLow, PAGE, -1});
            stack.push_back({node->nHigh, PAGE, -1});
            continue;
        }
        // Words are rebuilt through the parents: they must lead back up the
        // path that reached the node.
        if (node->nParent != visit.nExpectedParent)
            return FALSE;
        // Low and high siblings stand at the same position of the word and so expect the same
        // parent; only the equal link goes one character further.
        stack.push_back({node->nLow, CHARACTER, visit.nExpectedParent});
        stack.push_back({node->nHigh, CHARACTER, visit.nExpectedParent});
        if (CharOf(*node) != 0)
            stack.push_back({node->nEqual, CHARACTER, visit.nNode});
        else
            stack.push_back({node->nEqual, PAGE, -1});
    }
    return TRUE;
}

int CIndexTable::ReadFromBytes(const BYTE* pData, size_t nLength)
{
    // A rest shorter than a record is ignored, and data without a whole record gives an empty
    // table and READ_OK.
    const size_t nCount = nLength / INDEX_RECORD_SIZE;
    if (nCount > static_cast<size_t>(0x7FFFFFFF))
        return READ_DAMAGED;
    Clear();
    if (nCount > 0) {
        // All records go into one first block of exactly their number, so node i is record i. No
        // node is left free, and the next NewNode starts a block of the usual size.
        m_pShared->blocks.emplace_back(new CIndexNode[nCount]);
        m_pShared->nFirstBlock = static_cast<int>(nCount);
    }
    m_nNodeCount = static_cast<int>(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        const BYTE* r = pData + i * INDEX_RECORD_SIZE;
        CIndexNode& node = m_pShared->blocks[0][i];
        // A record is the value in two bytes, then parent, low, equal and high in four bytes each;
        // ToBytes must keep the same order. 0xFFFFFFFF comes back as -1, no link.
        node.nValue = GetLE16(r);
        node.nParent = static_cast<int>(GetLE32(r + 2));
        node.nLow = static_cast<int>(GetLE32(r + 6));
        node.nEqual = static_cast<int>(GetLE32(r + 10));
        node.nHigh = static_cast<int>(GetLE32(r + 14));
    }
    if (!CheckTree()) {
        Clear();
        return READ_DAMAGED;
    }
    return READ_OK;
}

int CIndexTable::ReadIndex(const CString& strSubFile)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!m_pStore || !file.OpenFile(m_pStore, strSubFile.GetString(), CFile::modeRead)) {
        // A missing index leaves an empty table with one free block.
        Clear();
        AddBlock();
        return READ_MISSING;
    }
    std::vector<BYTE> bytes;
    try {
        const size_t nLength = file.GetLength();
        // Rounded down to whole records; the same is done below to the bytes really read, should
        // the data end early.
        const size_t nWhole = nLength - nLength % INDEX_RECORD_SIZE;
        bytes.resize(nWhole);
        const size_t nBatch = static_cast<size_t>(m_nBatchSize) * INDEX_RECORD_SIZE;
        size_t nDone = 0;
        while (nDone < nWhole) {
            const UINT nWant = static_cast<UINT>(std::min(nBatch, nWhole - nDone));
            const UINT nGot = file.Read(bytes.data() + nDone, nWant);
            if (nGot == 0)
                break;
            nDone += nGot;
        }
        bytes.resize(nDone - nDone % INDEX_RECORD_SIZE);
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        return READ_DAMAGED;
    }
    return ReadFromBytes(bytes.data(), bytes.size());
}

std::vector<BYTE> CIndexTable::ToBytes() const
{
    std::vector<BYTE> bytes(static_cast<size_t>(m_nNodeCount) * INDEX_RECORD_SIZE);
    for (int i = 0; i < m_nNodeCount; ++i) {
        // Going through GetNode hides the block borders, so records come out in index order and
        // the links stay right.
        const CIndexNode* node = GetNode(i);
        BYTE* r = bytes.data() + static_cast<size_t>(i) * INDEX_RECORD_SIZE;
        PutLE16(r, node->nValue);
        PutLE32(r + 2, static_cast<DWORD>(node->nParent));
        PutLE32(r + 6, static_cast<DWORD>(node->nLow));
        PutLE32(r + 10, static_cast<DWORD>(node->nEqual));
        PutLE32(r + 14, static_cast<DWORD>(node->nHigh));
    }
    return bytes;
}

BOOL CIndexTable::WriteIndex(const CString& strSubFile) const
{
    if (!m_pStore)
        return FALSE;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(m_pStore, strSubFile.GetString(), CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    try {
        const std::vector<BYTE> bytes = ToBytes();
        const size_t nBatch = static_cast<size_t>(m_nBatchSize) * INDEX_RECORD_SIZE;
        // The last batch is the shorter rest; an empty table writes no batch at all.
        for (size_t nDone = 0; nDone < bytes.size(); nDone += nBatch)
            file.Write(bytes.data() + nDone, static_cast<UINT>(std::min(nBatch, bytes.size() - nDone)));
        file.Flush();
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

CString CIndexTable::IndexFileName(const CString& strBookFile)
{
    // The last three characters are replaced without a look for the dot: "course.abc" gives
    // "course.IDX", while "ab" becomes "abIDX".
    if (strBookFile.GetLength() < 3)
        return strBookFile + "IDX";
    return strBookFile.Left(strBookFile.GetLength() - 3) + "IDX";
}

CString CIndexTable::ExcludeListPath()
{
    return platform::UserDataFolder() + "/Veldran/Brevalincoursia/ExcludeList.txt";
}

CString CIndexTable::ProgramExcludeListPath()
{
    // Beside the help file, in the program's folder or its installed data.
    const CWinApp* pApp = AfxGetApp();
    const CString strHelp = pApp && pApp->m_pszHelpFilePath ? CString(pApp->m_pszHelpFilePath) : CString();
    const int nSlash = strHelp.ReverseFind('/');
    // No help file, or one without a folder, gives an empty path, which FillFromBook takes as no
    // program list. "/opt/app/main.hlp" gives "/opt/app/ExcludeList.txt".
    if (nSlash < 0)
        return CString();
    return strHelp.Left(nSlash + 1) + "ExcludeList.txt";
}

CString CIndexTable::ReadTextFile(const CString& strPath)
{
    CString strText;
    CStdioFile file;
    // A file that cannot be opened counts as empty; one that fails halfway keeps the lines read so
    // far.
    if (!file.Open(strPath.GetString(), CFile::modeRead | CFile::typeText))
        return strText;
    try {
        CString strLine;
        while (file.ReadString(strLine)) {
            strLine.TrimRight("\r\n");
            // The blank keeps the last word of a line apart from the first of the next, as AddText
            // parts tokens at blanks.
            strText += strLine + " ";
        }
    } catch (CFileException* e) {
        e->Delete();
    }
    file.Close();
    return strText;
}

void CIndexTable::FillFromBook(CNavObjBase& book, CPmtStore* pStore, BOOL bIncludeNumbers,
                               const CString& strExcludePath)
{
    SetStore(pStore);
    SetIncludeNumbers(bIncludeNumbers);
    // The program's list of words never indexed ("a", "and", "the"), and
    // the words an author excluded.
    const CString strProgramList = ProgramExcludeListPath();
    CString strExcluded = strProgramList.IsEmpty() ? CString() : ReadTextFile(strProgramList);
    if (strExcludePath != strProgramList)
        strExcluded += ReadTextFile(strExcludePath);
    if (!strExcluded.IsEmpty()) {
        // The exclusion list is an index table too, filled through AddText so that its words are
        // split and made small like the book's text. Only the words matter, so the page is 0;
        // release hands the table over to SetExcludeTable.
        auto exclude = std::make_unique<CIndexTable>(FALSE, 1024, 100);
        exclude->AddText(strExcluded, 0);
        SetExcludeTable(exclude.release());
    }
    // Stops at the first index that is no valid page. The index stores pages counted from 1, so
    // entry 0 becomes page 1.
    for (int i = 0; book.IsValidPage(i); ++i) {
        const NavPageEntry& entry = book.GetEntry(i);
        CPage page(nullptr, &book, entry.PageGuid, book.GetPageFileName(i), pStore, entry.nPageId);
        page.LoadEditorsOnly(nullptr);
        AddText(page.GetIndexText(), i + 1);
    }
}

BOOL CIndexTable::BuildBookIndex(CNavObjBase& book, CPmtStore* pStore, BOOL bIncludeNumbers,
                                 const CString& strExcludePath)
{
    CIndexTable table(FALSE, 1024, 100);
    table.FillFromBook(book, pStore, bIncludeNumbers, strExcludePath);
    // The pages are read first and the subfile is written last, so FALSE here means that the write
    // failed.
    return table.WriteIndex(IndexFileName(book.GetFileName()));
}

// The same build as BuildBookIndex, but the records are returned in memory, in the form
// ReadFromBytes takes.
std::vector<BYTE> CIndexTable::CollectBookIndex(CNavObjBase& book, CPmtStore* pStore, BOOL bIncludeNumbers,
                                                const CString& strExcludePath)
{
    CIndexTable table(FALSE, 1024, 100);
    table.FillFromBook(book, pStore, bIncludeNumbers, strExcludePath);
    return table.ToBytes();
}

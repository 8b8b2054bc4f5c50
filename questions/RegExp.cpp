/*
 * Compiles a pattern into a small byte program and runs it over a text to find the leftmost match,
 * its groups and a replacement built from them. The same parser runs twice, first to size the
 * program and then to write it. Search uses hints left by Compile to rule texts out early, then
 * has TryAt start the matcher at one position after another. A step budget and a table of tried
 * pairs hold backtracking down. Compile must succeed before Search can find anything, and
 * BuildReplacement works on a copy of the last hit.
 */
#include "questions/RegExp.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Node codes.
constexpr BYTE RX_END = 0;
constexpr BYTE RX_BOL = 1;
constexpr BYTE RX_EOL = 2;
constexpr BYTE RX_ANY = 3;
constexpr BYTE RX_ANYOF = 4;
constexpr BYTE RX_ANYBUT = 5;
constexpr BYTE RX_BRANCH = 6;
constexpr BYTE RX_BACK = 7;
constexpr BYTE RX_EXACTLY = 8;
constexpr BYTE RX_NOTHING = 9;
constexpr BYTE RX_STAR = 10;
constexpr BYTE RX_PLUS = 11;
// Group n takes the codes 20 + n and 30 + n, counting from 1. Group numbers must stay below 10, or
// the opening codes run into the closing ones.
constexpr BYTE RX_OPEN = 20;
constexpr BYTE RX_CLOSE = 30;

// One code byte and a two-byte link, which counts from the node's own start; 0 means no link.
constexpr int NODE_SIZE = 3;
// The emit functions return this in the sizing pass as well as on failure, so the parser must
// recognise an error by m_bError and not by this value.
constexpr int DUMMY = -1;
// Links are 16-bit distances.
constexpr int MAX_PROGRAM = 32767;

// What the parse learns of a piece of pattern.
constexpr int F_WORST = 0;
constexpr int F_HASWIDTH = 1;  // never matches the empty string
constexpr int F_SIMPLE = 2;    // one character: may sit under a star or plus
constexpr int F_SPSTART = 4;   // starts with a repetition

const char kMeta[] = "^$.[()|?+*\\";

BOOL IsQuantifier(char c)
{
    return c == '*' || c == '+' || c == '?';
}

// Letters of the 8-bit code page fold to one case.
unsigned char FoldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    // In the Latin-1 layout 0xE9 folds to 0xC9. 0xF7 is left alone because it and 0xD7 are
    // arithmetic signs, and 0xFF because 32 less is 0xDF, an unrelated letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    return c;
}

BOOL ContainsNoCase(const char* pszText, const CString& strNeedle)
{
    const int nNeedle = strNeedle.GetLength();
    const int nText = static_cast<int>(strlen(pszText));
    for (int i = 0; i + nNeedle <= nText; ++i) {
        int k = 0;
        while (k < nNeedle
               && FoldCase(static_cast<unsigned char>(pszText[i + k]))
                      == FoldCase(static_cast<unsigned char>(strNeedle[k])))
            ++k;
        if (k == nNeedle)
            return TRUE;
    }
    return FALSE;
}

} // namespace

CRegExp::CRegExp()
{
    // -1 marks a group that took no part in a match; slot 0 is the whole match.
    std::fill(std::begin(m_nStart), std::end(m_nStart), -1);
    std::fill(std::begin(m_nEnd), std::end(m_nEnd), -1);
}

CRegExp::~CRegExp() = default;

// ---------------------------------------------------------------------------
// Compilation

BOOL CRegExp::Fail()
{
    m_bError = TRUE;
    return FALSE;
}

// Returns this object on success, and null for a null or malformed pattern or one whose program
// would exceed MAX_PROGRAM.
CRegExp* CRegExp::Compile(const char* pszPattern)
{
    // Cleared first, so that after a failed compile Search returns -1 even if an older program is
    // still in the buffer.
    m_bCompiled = FALSE;
    m_chFirst = 0;
    m_bAnchored = FALSE;
    m_strRequired.Empty();
    if (pszPattern == nullptr)
        return nullptr;

    // First pass: size the program without writing it.
    m_bEmitting = FALSE;
    m_bError = FALSE;
    m_pParse = pszPattern;
    m_nNextGroup = 1;
    m_nSize = 0;
    int nFlags = 0;
    if (ParseExpression(FALSE, &nFlags) == DUMMY && m_bError)
        return nullptr;
    if (m_bError || m_nSize > MAX_PROGRAM)
        return nullptr;

    // Second pass: emit into a buffer of exactly that size.
    m_Program.assign(static_cast<size_t>(m_nSize), 0);
    m_bEmitting = TRUE;
    m_pParse = pszPattern;
    m_nNextGroup = 1;
    m_nEmit = 0;
    ParseExpression(FALSE, &nFlags);
    m_bEmitting = FALSE;
    if (m_bError) {
        m_Program.clear();
        return nullptr;
    }

    // Hints, when the top level is one alternative.
    const int nFirstBranch = 0;
    // A lone alternative links straight to the end node; with several, the link leads to another
    // branch and no hint is taken.
    const int nAfter = NextNode(nFirstBranch);
    if (nAfter >= 0 && m_Program[static_cast<size_t>(nAfter)] == RX_END) {
        int nScan = nFirstBranch + NODE_SIZE;
        const BYTE code = m_Program[static_cast<size_t>(nScan)];
        if (code == RX_EXACTLY)
            m_chFirst = static_cast<char>(m_Program[static_cast<size_t>(nScan + NODE_SIZE)]);
        else if (code == RX_BOL)
            m_bAnchored = TRUE;
        // A pattern that starts with a repetition gets no first-character hint, so the longest
        // literal on its top-level chain serves instead: x*abc needs abc somewhere in the text.
        // Literals inside groups or alternatives are not on that chain and are not demanded.
        if (nFlags & F_SPSTART) {
            const char* pLongest = nullptr;
            size_t nLongest = 0;
            for (; nScan >= 0; nScan = NextNode(nScan)) {
                if (m_Program[static_cast<size_t>(nScan)] != RX_EXACTLY)
                    continue;
                const char* pOperand = reinterpret_cast<const char*>(&m_Program[static_cast<size_t>(nScan + NODE_SIZE)]);
                const size_t n = strlen(pOperand);
                if (n >= nLongest) {
                    pLongest = pOperand;
                    nLongest = n;
                }
            }
            if (pLongest != nullptr)
                m_strRequired = CString(pLongest);
        }
    }
    IndexNodes();
    m_bCompiled = TRUE;
    return this;
}

// Numbers the nodes without gaps, so the table of tried pairs needs a row for each node and not
// for each byte. For ab the nodes at 0, 3 and 9 get 0, 1 and 2.
void CRegExp::IndexNodes()
{
    // The nodes lie one after the other: code, link, then an operand for
    // literals and sets.
    m_NodeIndex.assign(m_Program.size(), 0);
    m_nNodes = 0;
    for (size_t nAt = 0; nAt + NODE_SIZE <= m_Program.size();) {
        m_NodeIndex[nAt] = m_nNodes++;
        const BYTE code = m_Program[nAt];
        nAt += NODE_SIZE;
        if (code == RX_EXACTLY || code == RX_ANYOF || code == RX_ANYBUT) {
            while (nAt < m_Program.size() && m_Program[nAt] != 0)
                ++nAt;
            ++nAt;
        }
    }
}

// Chains the alternatives through their branch nodes to one closing node and returns the first
// node. A group is wrapped in an open and a close node; the top level ends in RX_END and must use
// up the whole pattern.
int CRegExp::ParseExpression(BOOL bGroup, int* pFlags)
{
    *pFlags = F_HASWIDTH;
    int nGroup = 0;
    int nStart = DUMMY;
    BOOL bHaveStart = FALSE;
    if (bGroup) {
        if (m_nNextGroup >= MAX_GROUPS)
            return Fail(), DUMMY;
        nGroup = m_nNextGroup++;
        nStart = EmitNode(static_cast<BYTE>(RX_OPEN + nGroup));
        bHaveStart = TRUE;
    }

    int nBranchFlags = 0;
    int nBranch = ParseBranch(&nBranchFlags);
    if (m_bError)
        return DUMMY;
    if (bHaveStart)
        LinkTail(nStart, nBranch);
    else
        nStart = nBranch;
    // The whole has width only if each alternative has: a|b* may match nothing.
    if (!(nBranchFlags & F_HASWIDTH))
        *pFlags &= ~F_HASWIDTH;
    *pFlags |= nBranchFlags & F_SPSTART;

    while (*m_pParse == '|') {
        ++m_pParse;
        nBranch = ParseBranch(&nBranchFlags);
        if (m_bError)
            return DUMMY;
        LinkTail(nStart, nBranch);
        if (!(nBranchFlags & F_HASWIDTH))
            *pFlags &= ~F_HASWIDTH;
    }

    const int nEnder = EmitNode(bGroup ? static_cast<BYTE>(RX_CLOSE + nGroup) : RX_END);
    LinkTail(nStart, nEnder);
    // Each alternative's own chain must also run on to the closing node, or a match would stop at
    // the end of that alternative.
    if (m_bEmitting)
        for (int n = nStart; n >= 0; n = NextNode(n))
            LinkBranchTail(n, nEnder);

    if (bGroup) {
        if (*m_pParse++ != ')')
            return Fail(), DUMMY;
    } else if (*m_pParse != '\0') {
        return Fail(), DUMMY; // a ")" without its "(", or junk
    }
    return nStart;
}

// Parses pieces up to the next |, ) or the end of the pattern and links each to the one after it.
// The first piece lies directly behind the branch node, whose own link is left free for the caller
// to use.
int CRegExp::ParseBranch(int* pFlags)
{
    *pFlags = F_WORST;
    const int nBranch = EmitNode(RX_BRANCH);
    int nChain = DUMMY;
    BOOL bAny = FALSE;
    while (*m_pParse != '\0' && *m_pParse != '|' && *m_pParse != ')') {
        int nPieceFlags = 0;
        const int nPiece = ParsePiece(&nPieceFlags);
        if (m_bError)
            return DUMMY;
        *pFlags |= nPieceFlags & F_HASWIDTH;
        if (!bAny)
            *pFlags |= nPieceFlags & F_SPSTART;
        else
            LinkTail(nChain, nPiece);
        nChain = nPiece;
        bAny = TRUE;
    }
    if (!bAny)
        EmitNode(RX_NOTHING);
    return nBranch;
}

// Parses one atom and the quantifier that may follow it. A one-character atom under * or + becomes
// a counted run, while a group is built out of branches and back links. An inserted node takes the
// atom's place, so the returned offset still starts the piece.
int CRegExp::ParsePiece(int* pFlags)
{
    int nAtomFlags = 0;
    const int nAtom = ParseAtom(&nAtomFlags);
    if (m_bError)
        return DUMMY;
    const char op = *m_pParse;
    if (!IsQuantifier(op)) {
        *pFlags = nAtomFlags;
        return nAtom;
    }
    // Refusing (a*)* keeps the loop from going round without taking text; ? is exempt because it
    // runs the atom at most once.
    if (!(nAtomFlags & F_HASWIDTH) && op != '?')
        return Fail(), DUMMY; // the repeated atom could match nothing
    if (op == '*')
        *pFlags = F_WORST | F_SPSTART;
    else if (op == '+')
        *pFlags = F_HASWIDTH | F_SPSTART;
    else
        *pFlags = F_WORST;

    if (op == '*' && (nAtomFlags & F_SIMPLE)) {
        InsertNode(RX_STAR, nAtom);
    } else if (op == '*') {
        // x* becomes (x back-link | empty).
        InsertNode(RX_BRANCH, nAtom);
        // The order matters: the first call puts the back node at the end of the atom's chain, and
        // only then can the second find it there and link it to the branch.
        LinkBranchTail(nAtom, EmitNode(RX_BACK));
        LinkBranchTail(nAtom, nAtom);
        LinkTail(nAtom, EmitNode(RX_BRANCH));
        LinkTail(nAtom, EmitNode(RX_NOTHING));
    } else if (op == '+' && (nAtomFlags & F_SIMPLE)) {
        InsertNode(RX_PLUS, nAtom);
    } else if (op == '+') {
        // x+ becomes x (back-link | empty).
        const int nNext = EmitNode(RX_BRANCH);
        // The atom stands ahead of the choice, so it has to match once before the program may go
        // back or go on.
        LinkTail(nAtom, nNext);
        LinkTail(EmitNode(RX_BACK), nAtom);
        LinkTail(nNext, EmitNode(RX_BRANCH));
        LinkTail(nAtom, EmitNode(RX_NOTHING));
    } else {
        // x? becomes (x | empty).
        InsertNode(RX_BRANCH, nAtom);
        LinkTail(nAtom, EmitNode(RX_BRANCH));
        const int nNothing = EmitNode(RX_NOTHING);
        LinkTail(nAtom, nNothing);
        LinkBranchTail(nAtom, nNothing);
    }
    ++m_pParse;
    if (IsQuantifier(*m_pParse))
        return Fail(), DUMMY; // a quantifier on a quantifier
    return nAtom;
}

// Reads one atom and sets F_SIMPLE where it takes exactly one character, the condition for star
// and plus nodes. A group does not pass that flag on, so (a)* keeps its group marks.
int CRegExp::ParseAtom(int* pFlags)
{
    *pFlags = F_WORST;
    int nNode = DUMMY;
    const char c = *m_pParse++;
    switch (c) {
    case '^':
        nNode = EmitNode(RX_BOL);
        break;
    case '$':
        nNode = EmitNode(RX_EOL);
        break;
    case '.':
        nNode = EmitNode(RX_ANY);
        *pFlags |= F_HASWIDTH | F_SIMPLE;
        break;
    case '[': {
        if (*m_pParse == '^') {
            nNode = EmitNode(RX_ANYBUT);
            ++m_pParse;
        } else {
            nNode = EmitNode(RX_ANYOF);
        }
        // A ] or - in first place is a member, not the end or a range: []a] holds ] and a.
        if (*m_pParse == ']' || *m_pParse == '-')
            EmitByte(static_cast<BYTE>(*m_pParse++));
        while (*m_pParse != '\0' && *m_pParse != ']') {
            if (*m_pParse == '-') {
                ++m_pParse;
                if (*m_pParse == ']' || *m_pParse == '\0') {
                    EmitByte('-');
                } else {
                    // Characters compare as signed bytes.
                    int nFrom = static_cast<signed char>(m_pParse[-2]) + 1;
                    const int nTo = static_cast<signed char>(m_pParse[0]);
                    // The character before the hyphen is already emitted, so the range starts one
                    // past it: a-d adds b, c and d. b-b compares c with c, passes and adds
                    // nothing; c-a compares d with b and fails.
                    if (nFrom > nTo + 1)
                        return Fail(), DUMMY;
                    for (; nFrom <= nTo; ++nFrom)
                        EmitByte(static_cast<BYTE>(nFrom));
                    ++m_pParse;
                }
            } else {
                EmitByte(static_cast<BYTE>(*m_pParse++));
            }
        }
        EmitByte(0);
        if (*m_pParse != ']')
            return Fail(), DUMMY;
        ++m_pParse;
        *pFlags |= F_HASWIDTH | F_SIMPLE;
        break;
    }
    case '(': {
        int nFlags = 0;
        nNode = ParseExpression(TRUE, &nFlags);
        if (m_bError)
            return DUMMY;
        *pFlags |= nFlags & (F_HASWIDTH | F_SPSTART);
        break;
    }
    case '\0':
    case '|':
    case ')':
        // The branch loop stops before these.
        --m_pParse;
        return Fail(), DUMMY;
    case '?':
    case '+':
    case '*':
        return Fail(), DUMMY; // nothing to repeat
    case '\\':
        if (*m_pParse == '\0')
            return Fail(), DUMMY;
        nNode = EmitNode(RX_EXACTLY);
        EmitByte(static_cast<BYTE>(*m_pParse++));
        EmitByte(0);
        *pFlags |= F_HASWIDTH | F_SIMPLE;
        break;
    default: {
        // The first character belongs to the run and is put back before measuring. In abc* the run
        // is cut to ab, and c becomes the next atom, under the star.
        --m_pParse;
        int nLength = static_cast<int>(strcspn(m_pParse, kMeta));
        if (nLength <= 0)
            return Fail(), DUMMY;
        // Before a quantifier the run's last character is an atom of its own.
        if (nLength > 1 && IsQuantifier(m_pParse[nLength]))
            --nLength;
        *pFlags |= F_HASWIDTH;
        if (nLength == 1)
            *pFlags |= F_SIMPLE;
        nNode = EmitNode(RX_EXACTLY);
        while (nLength-- > 0)
            EmitByte(static_cast<BYTE>(*m_pParse++));
        EmitByte(0);
        break;
    }
    }
    return nNode;
}

// Only counts in the sizing pass; in the emitting pass it writes a node without a link and returns
// its offset. Running out of the sized buffer sets m_bError instead of writing past it.
int CRegExp::EmitNode(BYTE code)
{
    if (!m_bEmitting) {
        m_nSize += NODE_SIZE;
        return DUMMY;
    }
    const int nNode = m_nEmit;
    if (m_nEmit + NODE_SIZE > static_cast<int>(m_Program.size())) {
        m_bError = TRUE;
        return DUMMY;
    }
    m_Program[static_cast<size_t>(m_nEmit)] = code;
    m_Program[static_cast<size_t>(m_nEmit + 1)] = 0;
    m_Program[static_cast<size_t>(m_nEmit + 2)] = 0;
    m_nEmit += NODE_SIZE;
    return nNode;
}

void CRegExp::EmitByte(BYTE b)
{
    if (!m_bEmitting) {
        ++m_nSize;
        return;
    }
    if (m_nEmit >= static_cast<int>(m_Program.size())) {
        m_bError = TRUE;
        return;
    }
    m_Program[static_cast<size_t>(m_nEmit++)] = b;
}

// Opens a gap before an atom already written. Links are relative, so those inside the atom survive
// the move, and nothing outside points at it yet because ParseBranch links a piece only once it is
// complete.
void CRegExp::InsertNode(BYTE code, int nAt)
{
    if (!m_bEmitting || nAt < 0) {
        m_nSize += NODE_SIZE;
        return;
    }
    if (m_nEmit + NODE_SIZE > static_cast<int>(m_Program.size())) {
        m_bError = TRUE;
        return;
    }
    // The atom's bytes move three places on.
    memmove(&m_Program[static_cast<size_t>(nAt + NODE_SIZE)], &m_Program[static_cast<size_t>(nAt)],
            static_cast<size_t>(m_nEmit - nAt));
    m_nEmit += NODE_SIZE;
    m_Program[static_cast<size_t>(nAt)] = code;
    m_Program[static_cast<size_t>(nAt + 1)] = 0;
    m_Program[static_cast<size_t>(nAt + 2)] = 0;
}

// Follows a link forward, or backward from RX_BACK, whose distance is also stored as a positive
// number. Returns DUMMY for a missing link and for a node or target outside the program. In ab the
// branch at 0 holds 9 and leads to the end node.
int CRegExp::NextNode(int nNode) const
{
    if (nNode < 0 || nNode + NODE_SIZE > static_cast<int>(m_Program.size()))
        return DUMMY;
    int16_t nLink = 0;
    memcpy(&nLink, &m_Program[static_cast<size_t>(nNode + 1)], sizeof nLink);
    if (nLink == 0)
        return DUMMY;
    const int nNext = m_Program[static_cast<size_t>(nNode)] == RX_BACK ? nNode - nLink : nNode + nLink;
    if (nNext < 0 || nNext >= static_cast<int>(m_Program.size()))
        return DUMMY;
    return nNext;
}

// Walks to the last node of the chain and links that one, leaving earlier links as they are. The
// chain must not loop yet, or the walk would not end.
void CRegExp::LinkTail(int nNode, int nTarget)
{
    if (!m_bEmitting || nNode < 0 || nTarget < 0)
        return;
    int nScan = nNode;
    for (int nNext = NextNode(nScan); nNext >= 0; nNext = NextNode(nScan))
        nScan = nNext;
    const int nDistance = m_Program[static_cast<size_t>(nScan)] == RX_BACK ? nScan - nTarget : nTarget - nScan;
    const int16_t nLink = static_cast<int16_t>(nDistance);
    memcpy(&m_Program[static_cast<size_t>(nScan + 1)], &nLink, sizeof nLink);
}

// Links the chain behind a branch, not the branch itself. Other nodes are passed over, which lets
// ParseExpression call it for a whole chain.
void CRegExp::LinkBranchTail(int nNode, int nTarget)
{
    if (!m_bEmitting || nNode < 0 || m_Program[static_cast<size_t>(nNode)] != RX_BRANCH)
        return;
    LinkTail(nNode + NODE_SIZE, nTarget);
}

// ---------------------------------------------------------------------------
// Searching

int CRegExp::Search(const char* pszText)
{
    // The last result goes first, so BuildReplacement returns null after a search that finds
    // nothing.
    m_pFound.reset();
    m_bCut = FALSE;
    if (pszText == nullptr || !m_bCompiled || m_Program.empty())
        return -1;

    if (!m_strRequired.IsEmpty()) {
        const BOOL bHas = m_bMatchCase ? strstr(pszText, m_strRequired) != nullptr
                                       : ContainsNoCase(pszText, m_strRequired);
        if (!bHas)
            return -1;
    }

    m_pText = pszText;
    m_nTextLength = static_cast<int>(strlen(pszText));
    m_nStepsLeft = m_nStepBudget;
    // One bit per (node, position): tried pairs are shared by every start.
    const size_t nBits = static_cast<size_t>(m_nNodes) * (static_cast<size_t>(m_nTextLength) + 1);
    if (nBits <= MAX_VISITED_BITS)
        m_Visited.assign((nBits + 63) / 64, 0);
    else
        m_Visited.clear(); // too large to keep: the step budget alone bounds the search
    int nHit = -1;
    if (m_bAnchored) {
        if (TryAt(0))
            nHit = 0;
    } else if (m_chFirst != 0) {
        for (int nPos = 0; nPos <= m_nTextLength && !m_bCut; ++nPos) {
            if (nPos > 0 && pszText[nPos] != m_chFirst)
                continue;
            if (TryAt(nPos)) {
                nHit = nPos;
                break;
            }
        }
    } else {
        // The end of the text counts as a start too: $ on ab hits at 2 with length 0.
        for (int nPos = 0; nPos <= m_nTextLength && !m_bCut; ++nPos)
            if (TryAt(nPos)) {
                nHit = nPos;
                break;
            }
    }
    // A search that ran out of steps returns -1 like a miss; m_bCut tells the two apart.
    if (m_bCut || nHit < 0) {
        std::fill(std::begin(m_nStart), std::end(m_nStart), -1);
        std::fill(std::begin(m_nEnd), std::end(m_nEnd), -1);
        return -1;
    }
    const int nLength = GetMatchLength();
    m_pFound = std::make_unique<char[]>(static_cast<size_t>(nLength) + 1);
    memcpy(m_pFound.get(), pszText + nHit, static_cast<size_t>(nLength));
    m_pFound[static_cast<size_t>(nLength)] = '\0';
    return nHit;
}

// Makes one attempt from a fixed start. Groups are filled in only when the end node is reached, so
// a failed attempt leaves them at -1.
BOOL CRegExp::TryAt(int nPos)
{
    std::fill(std::begin(m_nStart), std::end(m_nStart), -1);
    std::fill(std::begin(m_nEnd), std::end(m_nEnd), -1);
    m_nInput = nPos;
    if (MatchFrom(0)) {
        m_nStart[0] = nPos;
        m_nEnd[0] = m_nInput;
        return TRUE;
    }
    return FALSE;
}

// The budget is set once for a search and shared by its starts. The first refusal sets m_bCut,
// which ends both the matcher and the loops over starts.
BOOL CRegExp::SpendStep()
{
    if (m_nStepsLeft <= 0) {
        m_bCut = TRUE;
        return FALSE;
    }
    --m_nStepsLeft;
    return TRUE;
}

BOOL CRegExp::LiteralAt(const char* pszLiteral, int nPos, int* pnLength) const
{
    const int nLength = static_cast<int>(strlen(pszLiteral));
    *pnLength = nLength;
    if (nPos + nLength > m_nTextLength)
        return FALSE;
    const char* pText = m_pText + nPos;
    if (m_bMatchCase)
        return pszLiteral[0] == pText[0] && memcmp(pszLiteral, pText, static_cast<size_t>(nLength)) == 0;
    for (int i = 0; i < nLength; ++i)
        if (FoldCase(static_cast<unsigned char>(pszLiteral[i])) != FoldCase(static_cast<unsigned char>(pText[i])))
            return FALSE;
    return TRUE;
}

// Counts how often a one-character atom matches in a row and moves the input past the run.
// MatchFrom then sets the input again from the run length it settles on.
int CRegExp::CountRepeats(int nNode)
{
    const BYTE code = m_Program[static_cast<size_t>(nNode)];
    const char* pOperand = reinterpret_cast<const char*>(&m_Program[static_cast<size_t>(nNode + NODE_SIZE)]);
    int nCount = 0;
    int nPos = m_nInput;
    switch (code) {
    case RX_ANY:
        nCount = m_nTextLength - nPos;
        break;
    case RX_EXACTLY:
        while (nPos + nCount < m_nTextLength && m_pText[nPos + nCount] == pOperand[0])
            ++nCount;
        break;
    case RX_ANYOF:
        // The length test comes first because strchr also finds the terminating zero.
        while (nPos + nCount < m_nTextLength && strchr(pOperand, m_pText[nPos + nCount]) != nullptr)
            ++nCount;
        break;
    case RX_ANYBUT:
        while (nPos + nCount < m_nTextLength && strchr(pOperand, m_pText[nPos + nCount]) == nullptr)
            ++nCount;
        break;
    default:
        break;
    }
    m_nStepsLeft -= nCount / 16; // a long run costs a little
    m_nInput = nPos + nCount;
    return nCount;
}

// Marks a node and position as tried, and returns FALSE if they already were. Node 2 at position 3
// in a text of 4 characters is bit 2 * 5 + 3 = 13.
BOOL CRegExp::Visit(int nNode, int nPos)
{
    if (m_Visited.empty())
        return TRUE;
    const size_t nBit = static_cast<size_t>(m_NodeIndex[static_cast<size_t>(nNode)]) * static_cast<size_t>(m_nTextLength + 1)
                        + static_cast<size_t>(nPos);
    const uint64_t nMask = uint64_t {1} << (nBit % 64);
    uint64_t& word = m_Visited[nBit / 64];
    if (word & nMask)
        return FALSE;
    word |= nMask;
    return TRUE;
}

// Gives the longest run, from choice.nCount down, that the first character of a following literal
// allows, or -1. For a*ab on aab the star counts 2; position 2 holds b, so 2 is dropped, and 1 is
// returned because position 1 holds a.
int CRegExp::NextRepeat(const Choice& choice)
{
    const int nMin = m_Program[static_cast<size_t>(choice.nNode)] == RX_STAR ? 0 : 1;
    const int nNext = NextNode(choice.nNode);
    char chNext = 0;
    if (nNext >= 0 && m_Program[static_cast<size_t>(nNext)] == RX_EXACTLY)
        chNext = static_cast<char>(m_Program[static_cast<size_t>(nNext + NODE_SIZE)]);
    for (int nCount = choice.nCount; nCount >= nMin; --nCount) {
        const int nPos = choice.nInput + nCount;
        if (chNext == 0 || (nPos < m_nTextLength && m_pText[nPos] == chNext))
            return nCount;
        if (!SpendStep())
            return -1;
    }
    return -1;
}

// Returns TRUE with m_nInput at the end of the match, or FALSE when no choice is left or the
// budget is spent. The first path to succeed wins, not the longest: a|ab on ab matches a.
BOOL CRegExp::MatchFrom(int nNode)
{
    // Backtracking with an explicit stack of choice points, so that the
    // length of the text never turns into depth of the machine's stack.
    // Whether the program matches from a node at a position does not depend
    // on how it got there, so a (node, position) pair that was reached once
    // and is reached again can only fail: it is not tried twice.
    m_Choices.clear();
    m_Trail.clear();
    int nScan = nNode;
    for (;;) {
        BOOL bFail = FALSE;
        if (!SpendStep())
            return FALSE;
        if (nScan < 0 || !Visit(nScan, m_nInput)) {
            bFail = TRUE; // a chain that ends without its end node, or a pair already tried
        } else {
            int nNext = NextNode(nScan);
            const BYTE code = m_Program[static_cast<size_t>(nScan)];
            const char* pOperand = reinterpret_cast<const char*>(&m_Program[static_cast<size_t>(nScan + NODE_SIZE)]);
            switch (code) {
            case RX_BOL:
                bFail = m_nInput != 0;
                break;
            case RX_EOL:
                bFail = m_nInput != m_nTextLength;
                break;
            case RX_ANY:
                bFail = m_nInput >= m_nTextLength;
                if (!bFail)
                    ++m_nInput;
                break;
            case RX_EXACTLY: {
                int nLength = 0;
                bFail = !LiteralAt(pOperand, m_nInput, &nLength);
                if (!bFail)
                    m_nInput += nLength;
                break;
            }
            case RX_ANYOF:
            case RX_ANYBUT: {
                const BOOL bIn = m_nInput < m_nTextLength && strchr(pOperand, m_pText[m_nInput]) != nullptr;
                // At the end of the text both kinds of set fail, as even an excluding set needs a
                // character.
                bFail = m_nInput >= m_nTextLength || (code == RX_ANYOF) != (bIn != FALSE);
                if (!bFail)
                    ++m_nInput;
                break;
            }
            case RX_NOTHING:
            case RX_BACK:
                break;
            case RX_BRANCH:
                // A run of alternatives: try this one, keep the next for later.
                if (nNext >= 0 && m_Program[static_cast<size_t>(nNext)] == RX_BRANCH)
                    m_Choices.push_back({nNext, m_nInput, static_cast<int>(m_Trail.size()), -1});
                nNext = nScan + NODE_SIZE;
                break;
            case RX_STAR:
            case RX_PLUS: {
                // Greedy: the longest run first, then shorter ones.
                Choice choice {nScan, m_nInput, static_cast<int>(m_Trail.size()), 0};
                choice.nCount = CountRepeats(nScan + NODE_SIZE);
                const int nCount = NextRepeat(choice);
                if (nCount < 0) {
                    bFail = TRUE;
                    break;
                }
                // The stack keeps the next shorter run: after taking 3 characters, 2 is left to
                // try.
                choice.nCount = nCount - 1;
                m_Choices.push_back(choice);
                m_nInput = choice.nInput + nCount;
                break;
            }
            case RX_END:
                // Success: the groups take the positions of the path, the
                // last repetition of a group winning.
                for (const Mark& mark : m_Trail)
                    (mark.bClose ? m_nEnd : m_nStart)[mark.nGroup] = mark.nPos;
                return TRUE;
            default:
                // Marks go on a trail and not straight into the group arrays, so that backtracking
                // can undo them by cutting it to its earlier length.
                if (code > RX_OPEN && code < RX_OPEN + MAX_GROUPS)
                    m_Trail.push_back({code - RX_OPEN, m_nInput, FALSE});
                else if (code > RX_CLOSE && code < RX_CLOSE + MAX_GROUPS)
                    m_Trail.push_back({code - RX_CLOSE, m_nInput, TRUE});
                else
                    bFail = TRUE; // not a node code
                break;
            }
            nScan = nNext;
        }
        while (bFail) {
            if (m_bCut || m_Choices.empty())
                return FALSE;
            Choice choice = m_Choices.back();
            m_Choices.pop_back();
            m_Trail.resize(static_cast<size_t>(choice.nTrail));
            if (choice.nCount < 0) {
                // The next alternative of a run.
                m_nInput = choice.nInput;
                const int nAfter = NextNode(choice.nNode);
                if (nAfter >= 0 && m_Program[static_cast<size_t>(nAfter)] == RX_BRANCH)
                    m_Choices.push_back({nAfter, m_nInput, choice.nTrail, -1});
                nScan = choice.nNode + NODE_SIZE;
                bFail = FALSE;
            } else {
                // A shorter run of a star or plus.
                const int nCount = NextRepeat(choice);
                if (nCount < 0)
                    continue;
                m_nInput = choice.nInput + nCount;
                choice.nCount = nCount - 1;
                m_Choices.push_back(choice);
                // Goes straight to what follows the repetition, since entering its node again
                // would count the run anew.
                nScan = NextNode(choice.nNode);
                bFail = FALSE;
            }
        }
    }
}

int CRegExp::GetMatchLength() const
{
    if (m_nStart[0] < 0 || m_nEnd[0] < 0)
        return 0;
    return m_nEnd[0] - m_nStart[0];
}

std::unique_ptr<char[]> CRegExp::BuildReplacement(const char* pszTemplate) const
{
    if (pszTemplate == nullptr || !m_pFound)
        return nullptr;
    const int nFound = static_cast<int>(strlen(m_pFound.get()));
    // The group's text inside the found text, or none.
    auto groupText = [&](int n, int* pnLength) -> const char* {
        *pnLength = 0;
        if (m_nStart[n] < 0 || m_nEnd[n] < 0 || m_nEnd[n] <= m_nStart[n])
            return nullptr;
        // Group positions count from the start of the text, the copy from the start of the match.
        // For b(c) on abcd the group starts at 2 and the match at 1, so its text is at 1 in the
        // copy.
        const int nFrom = m_nStart[n] - m_nStart[0];
        const int nLength = m_nEnd[n] - m_nStart[n];
        if (nFrom < 0 || nFrom + nLength > nFound)
            return nullptr;
        *pnLength = nLength;
        return m_pFound.get() + nFrom;
    };
    // First pass counts, the second writes.
    std::unique_ptr<char[]> result;
    size_t nTotal = 0;
    for (int nPass = 0; nPass < 2; ++nPass) {
        size_t nOut = 0;
        for (const char* p = pszTemplate; *p != '\0';) {
            const char c = *p++;
            int nGroup = -1;
            if (c == '&')
                nGroup = 0;
            else if (c == '\\' && *p >= '0' && *p <= '9')
                nGroup = *p++ - '0';
            if (nGroup < 0) {
                char chOut = c;
                if (c == '\\' && (*p == '\\' || *p == '&'))
                    chOut = *p++;
                if (nPass == 1)
                    result[nOut] = chOut;
                ++nOut;
            } else {
                int nLength = 0;
                const char* pGroup = groupText(nGroup, &nLength);
                if (pGroup != nullptr) {
                    if (nPass == 1)
                        memcpy(&result[nOut], pGroup, static_cast<size_t>(nLength));
                    nOut += static_cast<size_t>(nLength);
                }
            }
        }
        if (nPass == 0) {
            nTotal = nOut;
            // With c in group 1, the template [\1] counts 3 characters and gets 4 bytes, the last
            // for the terminating zero.
            result = std::make_unique<char[]>(nTotal + 1);
        } else {
            result[nOut] = '\0';
        }
    }
    return result;
}

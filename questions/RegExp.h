// CRegExp: the answer checker's regular expressions. A pattern is compiled
// into a compact program of nodes (one code byte, a 16-bit link to the next
// node of the chain, then a NUL-terminated operand for literals and sets)
// and texts are searched with it by recursive backtracking.
//
// Syntax: ^ $ . [set] [^set] (group) a|b and the quantifiers * + ? on one
// atom; a backslash makes the next character ordinary. Groups are numbered
// 1 to 9. Literal runs compare without regard to case unless SetMatchCase
// is given a non-zero value; sets always compare bytes exactly.
//
// Typed answers and stored patterns are outside input, so every search
// runs under a fixed budget of matching steps: a pattern that would
// backtrack for ages simply finds nothing. The matcher keeps its choice
// points on the heap and tries each (node, position) pair at most once, so
// answers as long as an edit box holds are decided well within the budget.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRegExp {
public:
    static constexpr int MAX_GROUPS = 10;
    // Matching steps one search may take before it gives up with no hit.
    static constexpr long DEFAULT_STEP_BUDGET = 2000000;
    // Largest table of tried (node, position) pairs one search keeps.
    static constexpr size_t MAX_VISITED_BITS = size_t {1} << 26;

    CRegExp();
    ~CRegExp();
    CRegExp(const CRegExp&) = delete;
    CRegExp& operator=(const CRegExp&) = delete;

    // This object on success; null on a syntax error or a null pattern (the
    // object is then not compiled and every search gives -1).
    CRegExp* Compile(const char* pszPattern);
    // The position of the first hit, or -1.
    int Search(const char* pszText);
    // End minus start of the whole hit; 0 when unset.
    int GetMatchLength() const;
    // The template with "&" and "\n" replaced by the hit and its groups;
    // null without a template or a hit.
    std::unique_ptr<char[]> BuildReplacement(const char* pszTemplate) const;
    void SetMatchCase(int bMatchCase) { m_bMatchCase = bMatchCase; }

    BOOL IsCompiled() const { return m_bCompiled; }
    // The text of the last hit (null when none).
    const char* GetFoundText() const { return m_pFound ? m_pFound.get() : nullptr; }
    // Positions of slot n in the searched text; -1 when unset.
    int GetStart(int n) const { return n >= 0 && n < MAX_GROUPS ? m_nStart[n] : -1; }
    int GetEnd(int n) const { return n >= 0 && n < MAX_GROUPS ? m_nEnd[n] : -1; }
    // TRUE when the last search gave up on its step budget.
    BOOL WasSearchCut() const { return m_bCut; }
    void SetStepBudget(long nSteps) { m_nStepBudget = nSteps; }
    // The compiled program (tests and the benchmark look at its size).
    const std::vector<BYTE>& GetProgram() const { return m_Program; }

private:
    // ---- compilation ----
    int ParseExpression(BOOL bGroup, int* pFlags);
    int ParseBranch(int* pFlags);
    int ParsePiece(int* pFlags);
    int ParseAtom(int* pFlags);
    int EmitNode(BYTE code);
    void EmitByte(BYTE b);
    void InsertNode(BYTE code, int nAt);
    void LinkTail(int nNode, int nTarget);
    void LinkBranchTail(int nNode, int nTarget);
    int NextNode(int nNode) const;
    BOOL Fail();

    // ---- matching ----
    // A point to come back to: the next alternative of a run (nCount -1),
    // or the longest run of a star or plus still to try (nCount).
    struct Choice {
        int nNode;
        int nInput;
        int nTrail;
        int nCount;
    };
    // A group boundary passed on the way.
    struct Mark {
        int nGroup;
        int nPos;
        BOOL bClose;
    };
    void IndexNodes();
    BOOL TryAt(int nPos);
    BOOL MatchFrom(int nNode);
    BOOL Visit(int nNode, int nPos);
    int NextRepeat(const Choice& choice);
    int CountRepeats(int nNode);
    BOOL LiteralAt(const char* pszLiteral, int nPos, int* pnLength) const;
    BOOL SpendStep();

    int m_bMatchCase = 0;
    BOOL m_bCompiled = FALSE;
    std::vector<BYTE> m_Program;
    std::unique_ptr<char[]> m_pFound;
    int m_nStart[MAX_GROUPS];
    int m_nEnd[MAX_GROUPS];

    // Search hints.
    char m_chFirst = 0;
    BOOL m_bAnchored = FALSE;
    CString m_strRequired;

    // Compilation state.
    const char* m_pParse = nullptr;
    int m_nNextGroup = 1;
    int m_nEmit = 0;
    int m_nSize = 0;
    BOOL m_bEmitting = FALSE;
    BOOL m_bError = FALSE;
    BYTE m_Dummy[3] = {9, 0, 0};

    // Search state.
    const char* m_pText = nullptr;
    int m_nTextLength = 0;
    int m_nInput = 0;
    long m_nStepBudget = DEFAULT_STEP_BUDGET;
    long m_nStepsLeft = 0;
    BOOL m_bCut = FALSE;
    std::vector<Choice> m_Choices;
    std::vector<Mark> m_Trail;
    std::vector<int> m_NodeIndex; // program offset -> node number
    int m_nNodes = 0;
    std::vector<uint64_t> m_Visited;
};

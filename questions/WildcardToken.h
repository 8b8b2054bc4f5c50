// CWildcardToken: one piece of a simple wildcard pattern as the answer check
// reads it: the wildcard that starts it ("*", "?", "~" or none for the text
// before the first wildcard), the wildcard that starts the next piece (none
// for the last) and the literal text between them.
#pragma once

#include "platform/core/String.h"

#include <memory>
#include <vector>

class CWildcardToken {
public:
    CWildcardToken() = default;
    CWildcardToken(char chKind, char chNextKind, const CString& strText)
        : m_chKind(chKind), m_chNextKind(chNextKind), m_strText(strText)
    {
    }

    // The pattern as its list of tokens: n wildcards give n + 1 tokens, the
    // first of kind none.
    static std::vector<std::unique_ptr<CWildcardToken>> Tokenize(const CString& strPattern);

    char m_chKind = 0;
    char m_chNextKind = 0;
    CString m_strText;
};

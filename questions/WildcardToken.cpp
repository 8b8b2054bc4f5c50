/*
 * Cuts a wildcard pattern into tokens in one pass, closing the current token whenever the next
 * wildcard turns up.
 */
#include "questions/WildcardToken.h"

// For "a*b?" the tokens are (none, '*', "a"), ('*', '?', "b") and ('?', none, ""); an empty
// pattern still gives one empty token.
std::vector<std::unique_ptr<CWildcardToken>> CWildcardToken::Tokenize(const CString& strPattern)
{
    std::vector<std::unique_ptr<CWildcardToken>> tokens;
    auto current = std::make_unique<CWildcardToken>();
    CString strBuffer;
    for (int i = 0; i < strPattern.GetLength(); ++i) {
        const char c = strPattern[i];
        if (c == '*' || c == '?' || c == '~') {
            current->m_chNextKind = c;
            current->m_strText = strBuffer;
            tokens.push_back(std::move(current));
            current = std::make_unique<CWildcardToken>(c, 0, CString());
            strBuffer.Empty();
        } else {
            strBuffer += c;
        }
    }
    current->m_strText = strBuffer;
    tokens.push_back(std::move(current));
    return tokens;
}

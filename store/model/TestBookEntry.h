// One book's line of a test configuration: whether the book takes part, how
// many of its questions are asked and in which order.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

enum TestOrder {
    TEST_ORDER_FORWARD = 0,
    TEST_ORDER_RANDOM = 1,
    TEST_ORDER_USER_DRIVEN = 2,
};

class CTestBookEntry {
public:
    enum { kNameSize = 257 };

    CTestBookEntry();
    CTestBookEntry(const CTestBookEntry&) = default;
    CTestBookEntry& operator=(const CTestBookEntry&) = default;
    virtual ~CTestBookEntry() = default;

    int GetInclude() const { return m_bInclude; }
    const char* GetBookFile() const { return m_szBookFile; }
    const char* GetBookName() const { return m_szBookName; }
    int GetQuestionTotal() const { return m_nQuestionTotal; }
    int GetQuestionsToAsk() const { return m_nToAsk; }
    int GetOrder() const { return m_nOrder; }

    void SetInclude(int bInclude) { m_bInclude = bInclude; }
    // Names longer than 256 characters are cut.
    void SetBookFile(const char* pszFile);
    void SetBookName(const char* pszName);
    void SetQuestionTotal(int n) { m_nQuestionTotal = n; }
    void SetQuestionsToAsk(int n) { m_nToAsk = n; }
    void SetOrder(int nOrder) { m_nOrder = nOrder; }

    int m_bInclude;
    char m_szBookFile[kNameSize];
    char m_szBookName[kNameSize];
    int m_nQuestionTotal;
    int m_nToAsk;
    int m_nOrder;
};

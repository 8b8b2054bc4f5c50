// What the question window tests share: a view window with a page host over
// it, the question kinds registered, and question elements made as the page
// makes them.
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"
#include "questions/QuestionElement.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Stands in for the page that owns the elements. The client rectangle it reports has the size of
// the view that SetUp creates, and m_bReader is public so that a test can switch mode while an
// element is alive.
class QuestionTestHost : public CPageHost {
public:
    explicit QuestionTestHost(CWnd* pView) : m_pView(pView) {}
    BOOL HasWindow() const override { return TRUE; }
    CWnd* GetViewWindow() const override { return m_pView; }
    BOOL IsReaderMode() const override { return m_bReader; }
    CRect GetClientRect() const override { return CRect(0, 0, 800, 600); }
    BOOL m_bReader = FALSE;

private:
    CWnd* m_pView;
};

// Host must be constructible from a CWnd*, because m_host is built from the address of m_view.
template <class Host = QuestionTestHost>
class QuestionElementFixture : public ::testing::Test {
protected:
    explicit QuestionElementFixture(CRect rcCreate = CRect(0, 0, 400, 200)) : m_rcCreate(rcCreate) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_view.CreateEx(0, nullptr, "View", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr));
        m_registrations = CQuestionElement::RegisterKinds();
    }
    // The view goes last: elements held as locals in a test body are already gone by now.
    void TearDown() override { m_view.DestroyWindow(); }

    // A question element made as the page makes it, loaded from a record.
    std::unique_ptr<CPageElement> Make(const char* pszName, int nKind, const CDataChunk& record)
    {
        PageElementContext context;
        context.pHost = &m_host;
        context.nQuestionKind = nKind;
        context.nBookId = 3;
        context.rcCreate = m_rcCreate;
        context.nChildId = 1000;
        std::unique_ptr<CPageElement> element = CElementFactory::Create(pszName, context);
        // The book goes in before the record, since loading already uses it: the score is bound to
        // it and tagged jumps are looked up in it then. The cast holds only for names that make a
        // question element. When the factory gives back nothing, the caller gets null.
        if (element) {
            static_cast<CQuestionElement&>(*element).GetHolder().m_pBook = &m_book;
            element->TakeRecord(record);
        }
        return element;
    }
    static CQuestionHolder& Holder(CPageElement& element) { return static_cast<CQuestionElement&>(element).GetHolder(); }

    CRect m_rcCreate;
    CWnd m_view;
    Host m_host{&m_view};
    CNavObjBase m_book;
    std::vector<std::unique_ptr<CElementKindRegistration>> m_registrations;
};

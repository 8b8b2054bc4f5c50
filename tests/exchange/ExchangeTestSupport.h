// Helpers shared by the interchange tests: a course store in a temporary
// folder, records read back from a page file, the text dump of records
// framed as a book with one page, a deep comparison of records, and a
// parser whose builders only note what they are given.
#pragma once

#include "exchange/CourseBuildSink.h"
#include "exchange/TextCourseParser.h"
#include "platform/core/MemFile.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace exchangetest {

// A course store of its own, with a helper that writes a sub-file.
struct TestStore : storetest::ScratchCourse {
    TestStore() : ScratchCourse(4096, 512) {}
    void Put(const char* name, const std::string& bytes) { storetest::WriteSubFile(store, name, bytes); }
};

// The records of a page file, in file order.
inline std::vector<std::unique_ptr<CDataChunk>> Records(const std::string& bytes)
{
    std::vector<std::unique_ptr<CDataChunk>> records;
    size_t offset = 0;
    while (offset < bytes.size()) {
        auto record = std::make_unique<CDataChunk>();
        int nTotal = 0;
        const BYTE* p = reinterpret_cast<const BYTE*>(bytes.data()) + offset;
        if (!record->LoadFromBlock(p, static_cast<int>(bytes.size() - offset), &nTotal) || nTotal <= 0)
            break;
        offset += static_cast<size_t>(nTotal);
        records.push_back(std::move(record));
    }
    return records;
}

inline std::string DumpRecord(CDataChunk& record, unsigned nIndent = 8)
{
    CMemFile mem;
    record.DumpText(mem, TRUE, TRUE, nIndent, 0);
    std::string text(static_cast<size_t>(mem.GetLength()), '\0');
    mem.SeekToBegin();
    if (!text.empty())
        mem.Read(text.data(), static_cast<UINT>(text.size()));
    return text;
}

// A book with one page holding the records, laid out as the book and page
// dumps lay them out.
template <typename Records>
std::string PageText(Records& records)
{
    std::string text = "  OBJECT:BOOK\n    {\n      OBJECT:PAGE\n      {\n";
    for (auto& record : records)
        text += DumpRecord(*record);
    text += "      };\n\n  };\n";
    return text;
}

// Same name and the same variables in the same order, sub-records compared
// the same way (their stored headers may differ in capacity and CRC).
inline ::testing::AssertionResult SameRecord(CDataChunk& a, CDataChunk& b)
{
    if (a.GetName() != b.GetName())
        return ::testing::AssertionFailure() << "names " << a.GetName().GetString() << " / " << b.GetName().GetString();
    for (int i = 0;; ++i) {
        DC_VARIABLE* va = a.GetVariableAt(i);
        DC_VARIABLE* vb = b.GetVariableAt(i);
        if (!va || !vb) {
            if (va || vb)
                return ::testing::AssertionFailure() << a.GetName().GetString() << ": variable count differs at " << i;
            return ::testing::AssertionSuccess();
        }
        if (va->GetId() != vb->GetId() || va->GetType() != vb->GetType())
            return ::testing::AssertionFailure() << a.GetName().GetString() << ": variable " << i << " id/type "
                                                 << va->GetId() << "/" << vb->GetId();
        if (va->GetType() == DC_DATA_SUBCHUNK) {
            std::unique_ptr<CDataChunk> sa(a.GetSubChunk(va->GetId()));
            std::unique_ptr<CDataChunk> sb(b.GetSubChunk(vb->GetId()));
            if (!sa || !sb)
                return ::testing::AssertionFailure() << "sub-record " << va->GetId() << " missing";
            auto nested = SameRecord(*sa, *sb);
            if (!nested)
                return nested;
            continue;
        }
        if (va->GetDataLength() != vb->GetDataLength() ||
            std::memcmp(va->GetData(), vb->GetData(), static_cast<size_t>(va->GetDataLength())) != 0)
            return ::testing::AssertionFailure() << a.GetName().GetString() << ": value of " << va->GetId();
    }
}

// A builder that notes every call in a shared list.
class NotingSink : public CCourseBuildSink {
public:
    NotingSink(std::vector<std::string>& events, std::string name) : m_events(events), m_name(std::move(name))
    {
        m_events.push_back("open " + m_name);
    }
    ~NotingSink() override { m_events.push_back("close " + m_name); }
    BOOL WriteData(int nId, CString c, const BYTE* p, int n) override
    {
        return Note(nId, c, "bytes:" + std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
    }
    BOOL WriteData(int nId, CString c, double d) override { return Note(nId, c, "double:" + std::to_string(d)); }
    BOOL WriteData(int nId, CString c, int n) override { return Note(nId, c, "int:" + std::to_string(n)); }
    BOOL WriteData(int nId, CString c, CString s) override { return Note(nId, c, std::string("pch:") + s.GetString()); }
    BOOL Finish(BOOL bStore) override
    {
        m_events.push_back((bStore ? "store " : "drop ") + m_name);
        return TRUE;
    }

private:
    BOOL Note(int nId, const CString& c, const std::string& value)
    {
        m_events.push_back(m_name + " " + std::to_string(nId) + " " + c.GetString() + " " + value);
        return TRUE;
    }
    std::vector<std::string>& m_events;
    std::string m_name;
};

// The list is a base so that it outlives the parser's own destructor, which
// still closes (and so notes) the sinks left open.
struct NotedEvents {
    std::vector<std::string> events;
};

class NotingParser : public NotedEvents, public CTextCourseParser {
public:
    BOOL noPages = FALSE;
    CCourseBuildSink* CreateCourseSink() override { return new NotingSink(events, "course"); }
    CCourseBuildSink* CreateBookSink(CCourseBuildSink*) override { return new NotingSink(events, "book"); }
    CCourseBuildSink* CreatePageSink(CCourseBuildSink*) override
    {
        return noPages ? nullptr : new NotingSink(events, "page");
    }
    CCourseBuildSink* CreateObjectSink(CCourseBuildSink*, const CString& t) override
    {
        return new NotingSink(events, std::string("object ") + t.GetString());
    }
    CCourseBuildSink* CreateSubObjectSink(CCourseBuildSink*, const CString& t) override
    {
        return new NotingSink(events, std::string("sub ") + t.GetString());
    }
};

struct ReadResult {
    int error = 0;
    int line = 0;
    std::vector<std::string> events;
    bool operator==(const ReadResult& o) const { return error == o.error && line == o.line && events == o.events; }
};

// Feeds the text in the given pieces, as the file reader does: a line feed
// after a last line without one, and an unexpected end when an object is
// still open. The parser is destroyed at the end, so its events include
// what it drops.
inline ReadResult ReadInPieces(const std::string& text, const std::vector<size_t>& cuts, BOOL noPages = FALSE)
{
    ReadResult r;
    {
        NotingParser parser;
        parser.noPages = noPages;
        size_t start = 0;
        TextParseError error = TPE_OK;
        std::vector<size_t> ends = cuts;
        ends.push_back(text.size());
        for (size_t end : ends) {
            if (end < start)
                continue;
            error = parser.Feed(text.data() + start, static_cast<int>(end - start));
            start = end;
            if (error != TPE_OK)
                break;
        }
        if (error == TPE_OK && !text.empty() && text.back() != '\n')
            error = parser.LexChar('\n');
        if (error == TPE_OK && !parser.IsAtStart())
            error = TPE_UNEXPECTED_EOF;
        r.error = error;
        r.line = parser.GetLine();
        parser.Reset();
        r.events = parser.events;
    }
    return r;
}

} // namespace exchangetest

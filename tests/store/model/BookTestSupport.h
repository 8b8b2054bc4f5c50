// Shared pieces of the book tests: a course store in a temporary folder, a
// recorder of message boxes, and fake page services.
#pragma once

#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/model/ModelServices.h"
#include "store/model/NavObjBase.h"
#include "store/PmtStore.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace booktest {

// Records every message box and answers it with its default button.
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_modalHook.emplace([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.push_back(step.text.GetString());
                return platform::DefaultMessageBoxAnswer(step.type);
            }
            if (step.kind == platform::ModalKind::Dialog && dialogAnswer)
                return dialogAnswer;
            return std::nullopt;
        });
    }

    std::vector<std::string> messages;
    std::optional<int> dialogAnswer;

private:
    std::optional<testsupport::ScopedModalHook> m_modalHook;
};

// A fresh course file, open and writable.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("course.qxc");
        ASSERT_TRUE(m_store.CreateFile(m_path.c_str(), 512, 4096, 512));
        ASSERT_TRUE(m_store.Open(m_path.c_str(), TRUE));
        ASSERT_TRUE(m_store.LoadTables());
    }
    void TearDown() override { m_store.Close(); }

    void WriteSubFile(const char* name, const std::string& bytes) { storetest::WriteSubFile(m_store, name, bytes); }

    std::string ReadSubFile(const char* name) { return storetest::ReadSubFile(m_store, name); }

    testsupport::TempDir m_dir;
    std::string m_path;
    CPmtStore m_store;
};

// Stands in for the page object: the questions of each page are listed by
// book id and page index as (question number, kind) pairs.
class FakePages {
public:
    FakePages()
    {
        ModelServices services = GetModelServices();
        services.collectQuestions = [this](CNavObjBase& book, int index) {
            auto it = questions.find({book.GetBookId(), index});
            if (it == questions.end())
                return 0;
            for (int q : it->second) {
                CGuidValue guid;
                guid.SetDWords(static_cast<DWORD>(q), 7, 7, 7);
                book.AddQuestionScore(book.GetPageId(index), book.GetPageGuid(index), 1000, guid, "", 1, 0);
            }
            return static_cast<int>(it->second.size());
        };
        services.dumpPage = [](CNavObjBase& book, int index, CFile& out, unsigned indent, BOOL) {
            std::string line = std::string(indent, ' ') + "PAGE " + std::to_string(index) + "\n";
            out.Write(line.data(), static_cast<UINT>(line.size()));
            return TRUE;
        };
        m_services.emplace(services);
    }

    std::map<std::pair<int, int>, std::vector<int>> questions;

private:
    std::optional<ModelServicesInstaller> m_services;
};

} // namespace booktest

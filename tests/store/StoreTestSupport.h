// Helpers shared by the store tests: a recorder that answers every message
// box and keeps its texts, small file and sub-file helpers, a course file of
// a test's own and the stored bytes of a record.
#pragma once

#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/DataChunk.h"
#include "store/PmtStore.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace storetest {

class MessageRecorder {
public:
    explicit MessageRecorder(int nAnswer = -1)
    {
        m_modalHook.emplace([this, nAnswer](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::MessageBox)
                return std::nullopt;
            texts.push_back(step.text.GetString());
            return nAnswer >= 0 ? nAnswer : platform::DefaultMessageBoxAnswer(step.type);
        });
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    bool Saw(const std::string& text) const
    {
        for (const std::string& t : texts)
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> texts;

private:
    std::optional<testsupport::ScopedModalHook> m_modalHook;
};

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A sub-file's bytes; `missing` when the course has no such sub-file.
inline std::string ReadSubFile(CPmtStore& store, const char* name, const std::string& missing = std::string())
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(&store, name, CFile::modeRead))
        return missing;
    std::string bytes(file.GetLength(), '\0');
    if (!bytes.empty())
        bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    file.Close();
    return bytes;
}

// Makes (or replaces) a sub-file holding the bytes.
inline void WriteSubFile(CPmtStore& store, const char* name, const std::string& bytes)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    ASSERT_TRUE(file.OpenFile(&store, name, CFile::modeCreate | CFile::modeWrite));
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

// A new course file in a temporary folder of its own, open for writing,
// with 64 directory slots and the given sectors.
struct ScratchCourse {
    ScratchCourse(int nSectors, int nSectorSize) : path(dir.file("c.qxc"))
    {
        EXPECT_TRUE(store.CreateFile(path.c_str(), 64, nSectors, nSectorSize));
        EXPECT_TRUE(store.Open(path.c_str(), TRUE));
        EXPECT_TRUE(store.LoadTables());
    }
    // The sub-file's bytes; "<missing>" when there is none.
    std::string Sub(const char* name) { return ReadSubFile(store, name, "<missing>"); }

    testsupport::TempDir dir;
    std::string path;
    CPmtStore store;
};

// The bytes a record writes into a file.
inline std::vector<unsigned char> StoredRecord(CDataChunk& record)
{
    CMemFile mem;
    EXPECT_TRUE(record.WriteToFile(mem));
    const ULONGLONG n = mem.GetLength();
    std::vector<unsigned char> bytes(static_cast<size_t>(n));
    mem.SeekToBegin();
    mem.Read(bytes.data(), static_cast<UINT>(n));
    return bytes;
}

inline uint32_t Le32(const std::vector<unsigned char>& b, size_t off)
{
    return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
           (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}

inline void PutLe32(std::vector<unsigned char>& b, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace storetest

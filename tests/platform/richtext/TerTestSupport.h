// A kit window on a host window for the rich-text tests, with short ways to
// put a document in, take it out and look at lines and character styles.
#pragma once

#include "platform/core/GlobalMemory.h"
#include "platform/gdi/GuiInit.h"
#include "platform/richtext/TerKit.h"
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace tertest {

// Gives each test a new kit window inside a host window, and carries documents in and out as RTF
// in global memory blocks. The kit is started once per suite, before the first window is made.
// Lines are read without touching the selection, but FontAt and CheckAt move it to the place they
// ask about, so a test that needs its own selection must set it again afterwards.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        ASSERT_TRUE(TerStaticInit(nullptr, 0, 0));
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr));
        ASSERT_TRUE(MakeWindow(ter, 100));
        host.ShowWindow(SW_SHOW);
    }
    // The window becomes a child of host, which must therefore exist already; tests can call this
    // for a second window with another id.
    bool MakeWindow(CWnd& w, UINT id)
    {
        TerInit();
        return w.Create(TER_CLASS, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &host, id) != FALSE;
    }
    HWND h() const { return ter.GetSafeHwnd(); }

    static BOOL SetRtf(HWND hWnd, const std::string& rtf)
    {
        // An empty document still gets a block of one byte, while the length handed to the kit
        // stays 0.
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, rtf.size() ? rtf.size() : 1);
        if (!rtf.empty())
            std::memcpy(GlobalLock(g), rtf.data(), rtf.size());
        GlobalUnlock(g);
        return SetTerBuffer(hWnd, g, static_cast<DWORD>(rtf.size()), nullptr, TRUE);
    }
    static std::string GetRtf(HWND hWnd)
    {
        DWORD n = 0;
        HGLOBAL g = GetTerBuffer(hWnd, &n);
        if (!g)
            return std::string();
        // Built from the returned length rather than up to a terminator. The block is the caller's
        // to free, which is done once the text has been copied.
        std::string s(static_cast<const char*>(GlobalLock(g)), n);
        GlobalUnlock(g);
        GlobalFree(g);
        return s;
    }
    BOOL SetRtf(const std::string& rtf) { return SetRtf(h(), rtf); }
    std::string GetRtf() { return GetRtf(h()); }

    std::string Line(int line)
    {
        char buf[512];
        int n = GetTerLine(h(), line, buf, sizeof buf);
        return n < 0 ? std::string("<none>") : std::string(buf, static_cast<size_t>(n));
    }
    int LineCount()
    {
        // Only the sign of the result matters here, so a tiny buffer is enough; the first line
        // number refused equals the count.
        char buf[8];
        int n = 0;
        while (GetTerLine(h(), n, buf, sizeof buf) >= 0)
            ++n;
        return n;
    }
    // The font of the character at (line, column).
    struct Font {
        CString face;
        int size = 0;
        UINT style = 0;
        COLORREF text = 0, background = 0;
    };
    Font FontAt(int line, int column)
    {
        // The font is asked of the current selection, so exactly one character is selected: column
        // 1 means columns 1 to 2.
        SelectTerRange(h(), line, column, line, column + 1, FALSE);
        Font f;
        int id = GetTerCurFont(h());
        GetTerFontParams(h(), id, f.face, &f.size, &f.style);
        GetTerFontColors(h(), id, &f.text, &f.background);
        return f;
    }
    // The column where text first occurs in line, or -1.
    int Find(int line, const std::string& text)
    {
        size_t at = Line(line).find(text);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    // The first line holding text, or -1.
    int FindLine(const std::string& text)
    {
        for (int i = 0, n = LineCount(); i < n; ++i)
            if (Line(i).find(text) != std::string::npos)
                return i;
        return -1;
    }
    // Command checks at the start of a line.
    int CheckAt(int line, UINT command)
    {
        // The selection is collapsed before the caret is placed, so the check reflects this line
        // and not a range left by an earlier call.
        SelectTerRange(h(), line, 0, line, 0, FALSE);
        SetTerCaret(h(), TerLineColToPos(h(), line, 0), -1, FALSE);
        return GetTerCommandCheck(h(), command);
    }

    CWnd host;
    CWnd ter;
};

} // namespace tertest

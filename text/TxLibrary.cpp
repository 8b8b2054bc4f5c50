/*
 * Answers for a pair of libraries that are never loaded. Each query first runs the one-time load
 * step of the library it concerns, which only marks the attempt as made, and then returns the
 * fixed answer for a missing library.
 */
#include "text/TxLibrary.h"

namespace {

constexpr WORD kNoErrorCode = 0xFFFF;

} // namespace

CTxLibrary& CTxLibrary::Get()
{
    static CTxLibrary holder;
    return holder;
}

CTxLibrary::~CTxLibrary()
{
    // Nothing was loaded, so nothing is freed.
    m_hText = nullptr;
    m_hTools = nullptr;
}

void CTxLibrary::LoadTextLibrary()
{
    // The flag, not the handle, stops repeated attempts, because the handle stays null after one.
    if (m_bTextTried)
        return;
    // This platform loads no outside code by name: the library stays missing.
    m_bTextTried = TRUE;
}

void CTxLibrary::LoadToolsLibrary()
{
    if (m_bToolsTried)
        return;
    m_bToolsTried = TRUE;
}

WORD CTxLibrary::GetVersion()
{
    LoadTextLibrary();
    return 0;
}

WORD CTxLibrary::GetToolsVersion()
{
    LoadToolsLibrary();
    return 0;
}

WORD CTxLibrary::GetErrorCode()
{
    LoadTextLibrary();
    return kNoErrorCode;
}

HWND CTxLibrary::CreateTextControl(CWnd*, UINT, const RECT&)
{
    LoadTextLibrary();
    return nullptr;
}

HWND CTxLibrary::CreateRulerControl(CWnd*, UINT, const RECT&)
{
    LoadToolsLibrary();
    return nullptr;
}

HWND CTxLibrary::CreateButtonBarControl(CWnd*, UINT, const RECT&)
{
    LoadToolsLibrary();
    return nullptr;
}

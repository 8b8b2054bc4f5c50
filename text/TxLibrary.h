// CTxLibrary: the per-process holder of the outside text-control library
// ("TX32.DLL") and its tools library ("TXTLS32.DLL"), each looked for on
// first use. No such library exists for this platform, so the holder finds
// neither: the version queries give 0, the error query 0xFFFF and every
// control creation 0, as they do wherever a library or entry point is
// missing. Nothing in the program asks the holder for a control.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CWnd;

class CTxLibrary {
public:
    // The holder, made on first use and destroyed at exit.
    static CTxLibrary& Get();
    ~CTxLibrary();
    CTxLibrary(const CTxLibrary&) = delete;
    CTxLibrary& operator=(const CTxLibrary&) = delete;

    // The low 16 bits of the library's version; 0 when it is missing.
    WORD GetVersion();
    WORD GetToolsVersion();
    // The library's last error; 0xFFFF when it cannot be asked.
    WORD GetErrorCode();
    // A control of the library as a child of pParent; null when missing.
    HWND CreateTextControl(CWnd* pParent, UINT nID, const RECT& rect);
    HWND CreateRulerControl(CWnd* pParent, UINT nID, const RECT& rect);
    HWND CreateButtonBarControl(CWnd* pParent, UINT nID, const RECT& rect);

    BOOL IsTextLibraryLoaded() const { return m_hText != nullptr; }
    BOOL IsToolsLibraryLoaded() const { return m_hTools != nullptr; }

private:
    CTxLibrary() = default;
    void LoadTextLibrary();
    void LoadToolsLibrary();

    HMODULE m_hText = nullptr;
    HMODULE m_hTools = nullptr;
    BOOL m_bTextTried = FALSE;
    BOOL m_bToolsTried = FALSE;
};

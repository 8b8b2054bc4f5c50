#include "text/Editor.h"

#include "platform/core/GlobalMemory.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CEditor, CTer)

namespace {

constexpr int kTypeId = 1400;
constexpr int kVarText = 1401;
constexpr int kVarToolbar = 15001;
constexpr int kVarStatusRibbon = 15002;
constexpr int kVarRuler = 15003;
constexpr int kVarBackground = 15004;
constexpr int kVarTransparent = 15005;
constexpr UINT kCmdRuler = 680;
constexpr UINT kCmdToolbar = 681;
constexpr UINT kCmdStatusRibbon = 682;

} // namespace

CEditor::CEditor()
{
    m_DataChunk.SetName("TERTEXT");
    m_DataChunk.SetTypeId(kTypeId);
    UpdateDataChunk(1, TRUE);
}

CEditor::~CEditor() = default;

void CEditor::ShowBar(UINT nCommand, BOOL bShow)
{
    if (IsCommandChecked(nCommand) != (bShow != FALSE))
        Command(nCommand);
}

void CEditor::UpdateDataChunk(int nDirection, BOOL bWithoutText)
{
    if (nDirection == 1) {
        if (GetSafeHwnd()) {
            CRect rc;
            GetWindowRect(&rc);
            if (CWnd* parent = GetParent())
                parent->ScreenToClient(&rc);
            m_x = rc.left;
            m_y = rc.top;
            m_cx = rc.Width();
            m_cy = rc.Height();
        }
        m_DataChunk.SetName("TERTEXT");
        m_DataChunk.SetInt(0, m_x);
        m_DataChunk.SetInt(1, m_y);
        m_DataChunk.SetInt(2, m_cx);
        m_DataChunk.SetInt(3, m_cy);
        m_DataChunk.SetInt(kVarToolbar, m_bToolbar);
        m_DataChunk.SetInt(kVarStatusRibbon, m_bStatusRibbon);
        m_DataChunk.SetInt(kVarRuler, m_bRuler);
        m_DataChunk.SetInt(kVarBackground, static_cast<int>(m_crBackground));
        m_DataChunk.SetInt(kVarTransparent, m_bTransparent);
        if (!bWithoutText && GetSafeHwnd()) {
            DWORD size = GetBuffer();
            if (size && GetTextHandle()) {
                if (const void* p = GlobalLock(GetTextHandle())) {
                    m_DataChunk.SetCharArray(kVarText, static_cast<int>(size), p);
                    GlobalUnlock(GetTextHandle());
                }
            }
        }
        return;
    }

    // Missing variables leave the members as they are.
    m_DataChunk.GetInt(0, m_x);
    m_DataChunk.GetInt(1, m_y);
    m_DataChunk.GetInt(2, m_cx);
    m_DataChunk.GetInt(3, m_cy);
    m_DataChunk.GetInt(kVarToolbar, m_bToolbar);
    m_DataChunk.GetInt(kVarStatusRibbon, m_bStatusRibbon);
    m_DataChunk.GetInt(kVarRuler, m_bRuler);
    int background = static_cast<int>(m_crBackground);
    if (m_DataChunk.GetInt(kVarBackground, background))
        m_crBackground = static_cast<COLORREF>(background);
    m_DataChunk.GetInt(kVarTransparent, m_bTransparent);
    if (!GetSafeHwnd())
        return;
    if (!m_bReaderMode) {
        ShowBar(kCmdRuler, m_bRuler);
        ShowBar(kCmdToolbar, m_bToolbar);
        ShowBar(kCmdStatusRibbon, m_bStatusRibbon);
    }
    TERFIELD field{};
    field.size = sizeof field;
    if (GetTerField(m_hWnd, &field)) {
        field.bkColor = m_crBackground;
        field.linkStyle = 0x4203;
        field.linkColor = 0x00FF00;
        field.member680 = 0;
        field.member684 = 0;
        field.member912 = 0;
        SetTerField(m_hWnd, &field);
    }
    int length = 0;
    const void* bytes = nullptr;
    if (m_DataChunk.GetCharArray(kVarText, &length, &bytes) && bytes && length > 0) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(length));
        if (h) {
            if (void* p = GlobalLock(h)) {
                std::memcpy(p, bytes, static_cast<size_t>(length));
                GlobalUnlock(h);
            }
            SetBuffer(h, static_cast<DWORD>(length), nullptr, FALSE);
            GlobalFree(h);
        }
    }
    SetWindowPos(&wndTop, m_x, m_y, m_cx, m_cy, SWP_NOACTIVATE);
}

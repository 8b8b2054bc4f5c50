#include "shell/PageHtmlWriter.h"

#include "foundation/HtmlHelpers.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "platform/core/MemFile.h"
#include "platform/core/Path.h"
#include "store/model/HtmlExportLinks.h"
#include "store/model/Page.h"
#include "store/model/PageElement.h"
#include "images/DibUtil.h"
#include "platform/core/GlobalMemory.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WindowCapture.h"

#include <string>

namespace {

// The exported kinds in the order they stack (later ones on top), the
// letter their element names start with, and what the author is told an
// element of the kind with no HTML form and no text is (none for text
// boxes: an empty one loses nothing).
struct ExportedTable {
    PageSlotTable table;
    const char* pszPrefix;
    const char* pszOne;
    const char* pszMany;
};
constexpr ExportedTable kTables[] = {
    {PageSlotTable::Images, "I", "picture", "pictures"},
    {PageSlotTable::Videos, "V", "video or sound clip", "videos or sound clips"},
    {PageSlotTable::Editors, "T", nullptr, nullptr},
    {PageSlotTable::Buttons, "B", "button", "buttons"},
    {PageSlotTable::Questions, "Q", "question or other element of a kind with no HTML form",
     "questions or other elements of kinds with no HTML form"},
};

CString Text(const CMemFile& file)
{
    return CString(reinterpret_cast<const char*>(file.GetBufferPtr()), static_cast<int>(file.GetLength()));
}

void Put(CFile& out, const CString& text)
{
    out.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

// An element's text as page content: escaped, its line breaks kept (the
// block keeps them as they are written).
CString TextBlock(const CString& strText)
{
    CString out;
    const CString escaped = foundation::HtmlEscape(strText.GetString());
    for (int i = 0; i < escaped.GetLength(); ++i) {
        const char c = escaped[i];
        if (c != '\r')
            out += c;
    }
    return out;
}

CString ColourText(COLORREF cr)
{
    CString s;
    s.Format("#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return s;
}

// The background picture as the page shows it, written as a BMP file.
BOOL SaveElementPicture(CPageElement& element, const CString& strPath)
{
    CWnd* pWnd = element.GetElementWindow();
    const CRect rc = element.GetRect();
    if (!pWnd || !pWnd->GetSafeHwnd() || rc.Width() <= 0 || rc.Height() <= 0)
        return FALSE;
    CClientDC screen(pWnd);
    CDC memory;
    CBitmap picture;
    if (!memory.CreateCompatibleDC(&screen) || !picture.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height()))
        return FALSE;
    CBitmap* pOld = memory.SelectObject(&picture);
    const BOOL bDrawn = RenderWindowInto(pWnd, &memory, 0, 0);
    memory.SelectObject(pOld);
    if (!bDrawn)
        return FALSE;
    HGLOBAL hDib = BitmapToDib(static_cast<HBITMAP>(picture.GetSafeHandle()), nullptr);
    if (!hDib)
        return FALSE;
    const BOOL bSaved = SaveDibAsBmp(strPath.GetString(), hDib);
    GlobalFree(hDib);
    return bSaved;
}

} // namespace

CPageHtmlWriter::CPageHtmlWriter(CPage& page) : m_Page(page)
{
    m_strTitle = page.GetPageName();
}

std::string CPageHtmlWriter::Head()
{
    return "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n"
           "<TITLE>";
}

CString CPageHtmlWriter::Compose()
{
    CMemFile body;
    CMemFile script;
    const CHtmlExportLinks none;
    const CHtmlExportLinks& links = m_pLinks ? *m_pLinks : none;
    m_leftOut.clear();
    for (const ExportedTable& t : kTables) {
        const int nCount = m_Page.GetCount(t.table);
        int nWithout = 0;
        for (int i = 0; i < nCount; ++i) {
            CPageElement* pElement = m_Page.GetSlot(t.table, i);
            if (!pElement)
                continue;
            CString strName;
            strName.Format("%s%d", t.pszPrefix, i + 1);
            if (pElement->WriteHtml(body, script, strName, links)) {
                const CString strLost = pElement->HtmlLeavesOut();
                if (!strLost.IsEmpty())
                    m_leftOut.push_back(strLost);
                continue;
            }
            const CString strText = pElement->GetText();
            if (strText.IsEmpty()) {
                ++nWithout;
                continue;
            }
            const CRect rc = pElement->GetRect();
            // The text follows the DIV's tag at once: a line break there
            // would be the first line of the text and push it out of sight.
            CString strDiv = FormatHtmlDiv(0, rc.left, rc.top, rc.Width(), rc.Height(), 1, strName.GetString(), FALSE,
                                           "white-space:pre-wrap;overflow:hidden");
            strDiv.TrimRight("\r\n");
            Put(body, strDiv);
            Put(body, TextBlock(strText));
            Put(body, "\r\n</DIV>\r\n\r\n");
        }
        if (nWithout > 0 && t.pszOne) {
            CString strItem;
            strItem.Format("%d %s", nWithout, nWithout == 1 ? t.pszOne : t.pszMany);
            m_leftOut.push_back(strItem);
        }
    }

    CString html;
    html += Head().c_str();
    html += foundation::HtmlEscape(m_strTitle.GetString()) + "</TITLE>\r\n";
    const CString strScript = Text(script);
    if (!strScript.IsEmpty()) {
        html += "<SCRIPT LANGUAGE=\"JavaScript\">\r\n";
        html += strScript;
        html += "</SCRIPT>\r\n";
    }
    html += "</HEAD>\r\n";
    CString bodyLine;
    bodyLine.Format("<BODY BGCOLOR=\"%s\" STYLE=\"margin:0\">\r\n", ColourText(m_crBackground).GetString());
    html += bodyLine;
    // The page's own area, so that it keeps its size whatever stands on it.
    html += FormatHtmlDiv(0, 0, 0, m_size.cx, m_size.cy, 0, "", FALSE, "");
    html += "</DIV>\r\n";
    if (!m_strBackgroundFile.IsEmpty()) {
        CString strImg;
        strImg.Format("<IMG SRC=\"%s\" ALT=\"\" STYLE=\"position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;"
                      "z-index:0\">\r\n",
                      foundation::HtmlEscape(m_strBackgroundFile.GetString()).GetString(), m_rcBackground.left,
                      m_rcBackground.top, m_rcBackground.Width(), m_rcBackground.Height());
        html += strImg;
    }
    html += Text(body);
    html += "</BODY>\r\n</HTML>\r\n";
    return html;
}

BOOL CPageHtmlWriter::Write(const CString& strPath)
{
    const std::string native = platform::NativePath(strPath.GetString());
    if (native.empty())
        return FALSE;
    // The background picture (or colour gradient) goes beside the page as
    // the page draws it, under the page's file name, so that pages written
    // into one folder keep their own.
    m_strBackgroundFile.Empty();
    m_picturesWritten.clear();
    CPageElement* pBackground = m_Page.GetBackgroundImage();
    if (!pBackground)
        pBackground = m_Page.GetGradient();
    if (pBackground) {
        CString strPicture = strPath;
        const int nSlash = strPicture.ReverseFind('\\') > strPicture.ReverseFind('/') ? strPicture.ReverseFind('\\')
                                                                                     : strPicture.ReverseFind('/');
        const int nDot = strPicture.ReverseFind('.');
        if (nDot > nSlash)
            strPicture = strPicture.Left(nDot);
        strPicture += "_background.bmp";
        if (SaveElementPicture(*pBackground, strPicture)) {
            m_strBackgroundFile = strPicture.Mid(nSlash + 1);
            m_rcBackground = pBackground->GetRect();
            m_picturesWritten.push_back(strPicture);
        }
    }
    CString html;
    try {
        html = Compose();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    if (!platform::WriteFileAtomically(native, std::string_view(html.GetString(), html.GetLength())))
        return FALSE;
    // What the markup refers to goes beside the page.
    const size_t nSlash = native.find_last_of('/');
    const CString strFolder =
        nSlash == std::string::npos ? CString(".") : platform::ProgramPath(native.substr(0, nSlash == 0 ? 1 : nSlash));
    for (const ExportedTable& t : kTables) {
        const int nCount = m_Page.GetCount(t.table);
        for (int i = 0; i < nCount; ++i) {
            if (CPageElement* pElement = m_Page.GetSlot(t.table, i))
                pElement->WriteHtmlFiles(strFolder);
        }
    }
    return TRUE;
}

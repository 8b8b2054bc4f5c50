// CFunctionAction in an exported page: the script function that carries the
// action out in a browser and the hidden box a popup text shows in.
#include "text/FunctionAction.h"

#include "foundation/HtmlHelpers.h"
#include "platform/richtext/TerKit.h"
#include "store/model/HtmlExportLinks.h"
#include "text/ActionPopupText.h"

namespace {

// The action's rich text as plain text.
CString PlainText(const CMemoryBuffer& text)
{
    // An action without rich text gives an empty string, so the converter is only handed a buffer
    // with at least one byte.
    if (!text.GetData() || text.GetSize() == 0)
        return CString();
    return TerBufferToText(text.GetData(), text.GetSize());
}

// Plain text as page content: escaped, its line breaks kept.
CString HtmlLines(const CString& strText)
{
    // Escaping comes first. Done after the loop, it would also escape the "<br>" tags, and they
    // would show as text.
    const CString escaped = foundation::HtmlEscape(strText.GetString());
    CString out;
    for (int i = 0; i < escaped.GetLength(); ++i) {
        const char c = escaped[i];
        // Only the line feed makes a break, so "a\r\nb" becomes "a<br>\r\nb" with one break and
        // not two.
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "<br>\r\n";
        else
            out += c;
    }
    return out;
}

CString BoxId(const CString& strName)
{
    // HtmlPagePart puts this id on the box and HtmlScriptFunction passes it to BrevalPopup, so
    // both must be called with the same strName or the script finds no box.
    return foundation::HtmlSafeName(strName.GetString()) + "Box";
}

} // namespace

BOOL CFunctionAction::IsPageJump() const
{
    // A code added here also makes CFunctionButtonElement leave the button out of the page when
    // PageLink returns an empty address for it.
    switch (m_nFunction) {
    case FA_JUMP:
    case FA_JUMP_RETURN:
    case FA_FIRST_PAGE:
    case FA_PREV_PAGE:
    case FA_NEXT_PAGE:
    case FA_LAST_PAGE:
        return TRUE;
    default:
        return FALSE;
    }
}

CString CFunctionAction::HtmlScriptFunction(const CString& strName, const CHtmlExportLinks& links,
                                            BOOL bButton) const
{
    const int nNow = bButton ? 1 : 0;
    CString strBody;
    if (m_nFunction == FA_POPUP_TEXT) {
        strBody.Format("  BrevalPopup('%s', %d, %d);\r\n", BoxId(strName).GetString(), m_nDuration, nNow);
    } else if (m_nFunction == FA_EXTENDED_TEXT) {
        // The text ends up between single quotes in the script, hence the escaping. It goes in as
        // an argument of Format, so a percent sign in it is not read as a format.
        const CString strText = foundation::JsStringEscape(PlainText(m_RichText).GetString());
        strBody.Format("  BrevalSay('%s', %d);\r\n", strText.GetString(), nNow);
    } else if (IsPageJump()) {
        const CString strLink = links.PageLink(m_nFunction, m_nJumpBookId, m_JumpPageGuid);
        if (!strLink.IsEmpty())
            strBody.Format("  BrevalGo('%s', %d);\r\n", foundation::JsStringEscape(strLink.GetString()).GetString(),
                           nNow);
    }
    CString strOut;
    // The function is written even when strBody is empty, because the button's markup calls it by
    // this name in any case.
    strOut.Format("function %s()\r\n{\r\n%s};\r\n\r\n", foundation::HtmlSafeName(strName.GetString()).GetString(),
                  strBody.GetString());
    return strOut;
}

CString CFunctionAction::HtmlPagePart(const CString& strName) const
{
    if (m_nFunction != FA_POPUP_TEXT)
        return CString();
    // This gives only the opening tag; the text and the closing tag follow below. The box is shown
    // and hidden later through its visibility style.
    CString strOut = FormatHtmlDiv(0, POPUP_TEXT_LEFT, POPUP_TEXT_TOP, POPUP_TEXT_WIDTH, POPUP_TEXT_HEIGHT, 100,
                                   BoxId(strName).GetString(), TRUE,
                                   "box-sizing:border-box;border:1px solid black;background-color:white;"
                                   "color:black;padding:4px;overflow:auto");
    strOut += HtmlLines(PlainText(m_RichText));
    strOut += "\r\n</DIV>\r\n\r\n";
    return strOut;
}

CString CFunctionAction::HtmlActionScript()
{
    // CFunctionButtonElement::WriteHtml writes this block once for each exported button. Each
    // definition therefore keeps an existing one ("x = x || ..."), so a later copy does not reset
    // the open box or the queue.
    CString s;
    s += "// The popup text shown now, and what waits for it to close.\r\n";
    s += "window.brevalActions = window.brevalActions || { open: null, timer: 0, waiting: [] };\r\n";
    s += "window.BrevalHide = window.BrevalHide || function()\r\n";
    s += "{ var a = window.brevalActions;\r\n";
    // The timer is cleared when a box is closed early; otherwise it would still fire and close
    // whichever box is open by then.
    s += "  if(a.timer) { clearTimeout(a.timer); a.timer = 0; };\r\n";
    s += "  if(a.open) { a.open.style.visibility = 'hidden'; a.open = null; };\r\n";
    // Waiting functions run in order until one opens a box. With an alert, a popup and a jump
    // queued, the alert and the popup run now and the jump waits until that popup closes.
    s += "  while(!a.open && a.waiting.length > 0) { a.waiting.shift()(); };\r\n";
    s += "};\r\n";
    s += "// A button's action runs at once (now 1); an answer's waits for the popup\r\n";
    s += "// text shown before it.\r\n";
    s += "window.BrevalRun = window.BrevalRun || function(fn, now)\r\n";
    s += "{ var a = window.brevalActions;\r\n";
    s += "  if(a.open && !now) { a.waiting.push(fn); } else { fn(); };\r\n";
    s += "};\r\n";
    s += "// Shows a popup text's box for its seconds (below 0: until it is closed);\r\n";
    s += "// a button's second click closes it.\r\n";
    s += "window.BrevalPopup = window.BrevalPopup || function(id, seconds, now)\r\n";
    s += "{ var a = window.brevalActions;\r\n";
    s += "  var box = document.getElementById(id);\r\n";
    s += "  if(!box) { return; };\r\n";
    s += "  if(a.open == box) { if(now) { BrevalHide(); }; return; };\r\n";
    s += "  BrevalRun(function()\r\n";
    // Reached with another box open when now is 1. That box is hidden directly and not through
    // BrevalHide, which would start the waiting functions; they now wait for the new box.
    s += "  { if(a.timer) { clearTimeout(a.timer); a.timer = 0; };\r\n";
    s += "    if(a.open) { a.open.style.visibility = 'hidden'; };\r\n";
    s += "    box.style.visibility = 'visible'; a.open = box;\r\n";
    // 5 seconds give 5000 ms and 0 is raised to 1000 ms. With -1 no timer is set and the box stays
    // until a click or another popup closes it.
    s += "    if(seconds >= 0) { a.timer = setTimeout(BrevalHide, Math.max(seconds, 1) * 1000); };\r\n";
    s += "  }, now);\r\n";
    s += "};\r\n";
    s += "window.BrevalSay = window.BrevalSay || function(text, now)\r\n";
    s += "{ BrevalRun(function() { alert(text); }, now); };\r\n";
    s += "window.BrevalGo = window.BrevalGo || function(address, now)\r\n";
    s += "{ BrevalRun(function() { window.location.href = address; }, now); };\r\n\r\n";
    return s;
}

/*
 * Runs the rich text box of a course page on top of a text editing kit: it sets up the window,
 * moves text, settings and links to and from the element's data chunk, and turns text command
 * codes into kit commands. Kit events come back through static callbacks that find the editor by
 * the window's user data, so Create has to store it first. Authors edit the text with its bars;
 * readers get a read-only window where a click runs a link's action. One link at a time is tracked
 * as running, and timer ticks and media notifications go to it.
 */
#include "text/Editor.h"

#include "platform/core/Codepage.h"
#include "platform/core/GlobalMemory.h"
#include "platform/core/Modal.h"
#include "platform/profile/Profile.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "foundation/ui/WindowHelpers.h"
#include "store/AppFile.h"
#include "store/model/PageHost.h"
#include "text/EditHypertextDlg.h"
#include "text/FunctionAction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_DYNCREATE(CEditor, CTer)

namespace {

// From here to kVarFirstLink stand the keys of the chunk's values, next to 0 to 3 for position and
// size. With a changed key a stored value is no longer found, and loading silently keeps the
// member's present value.
constexpr int kTypeId = 1400;
constexpr int kVarText = 1401;
constexpr int kVarToolbar = 15001;
constexpr int kVarStatusRibbon = 15002;
constexpr int kVarRuler = 15003;
constexpr int kVarBackground = 15004;
constexpr int kVarTransparent = 15005;
constexpr int kVarLinkCount = 15006;
constexpr int kVarFirstLink = 15500;
constexpr UINT kCmdRuler = 680;
constexpr UINT kCmdToolbar = 681;
constexpr UINT kCmdStatusRibbon = 682;
constexpr UINT kCmdFont = 655;
constexpr UINT kCmdViewOption = 710;
constexpr UINT_PTR kLinkTimer = 1;
constexpr UINT kMenuMain = 136;
// Compared with the menu resource's string exactly, ampersand included; if the two differ,
// OnContextMenu shows nothing.
constexpr const char* kTextPopup = "&Text";

// How a code's command is enabled and checked.
enum class En { Kit, Always, Never, Special };
enum class Ck { None, Kit, Special };
// One row of kCommands, where the index is the text command code, so the rows must stay in code
// order. A row missing at the end would be filled with zeros without a compile error. For example,
// code 2 holds 629: its state comes from IsCommandAvailable(629), and running it sends
// Command(629).
struct TextCommand {
    UINT kit; // 0: none, or an action of the editor's own
    En enable;
    Ck check;
};

// clang-format off
constexpr TextCommand kCommands[TEXT_COMMAND_COUNT] = {
    {0, En::Always, Ck::None},     // 0 background colour of the editor
    {0, En::Never, Ck::None},      // 1 bookmark
    {629, En::Kit, Ck::None},      // 2 copy
    {628, En::Kit, Ck::None},      // 3 cut
    {630, En::Kit, Ck::None},      // 4 paste
    {0, En::Never, Ck::None},      // 5 edit section
    {625, En::Kit, Ck::Kit},       // 6 select all
    {730, En::Always, Ck::None},   // 7 edit style
    {711, En::Kit, Ck::Kit},       // 8 background colour (font)
    {648, En::Kit, Ck::Kit},       // 9 bold
    {725, En::Always, Ck::Kit},    // 10 boxed
    {688, En::Kit, Ck::Kit},       // 11 double underline
    {0, En::Special, Ck::None},    // 12 fonts
    {650, En::Always, Ck::Kit},    // 13 italic
    {647, En::Kit, Ck::Kit},       // 14 normal (font)
    {651, En::Kit, Ck::Kit},       // 15 strikethrough
    {731, En::Always, Ck::Kit},    // 16 style (font)
    {653, En::Kit, Ck::Kit},       // 17 subscript
    {652, En::Kit, Ck::Kit},       // 18 superscript
    {654, En::Kit, Ck::Kit},       // 19 text colour
    {649, En::Kit, Ck::Kit},       // 20 underline
    {718, En::Kit, Ck::Kit},       // 21 frame
    {632, En::Kit, Ck::Kit},       // 22 picture
    {749, En::Never, Ck::None},    // 23 background colour (paragraph)
    {691, En::Always, Ck::Kit},    // 24 border shading
    {729, En::Always, Ck::Kit},    // 25 bullet
    {657, En::Always, Ck::Kit},    // 26 center
    {661, En::Kit, Ck::Kit},       // 27 double space
    {662, En::Always, Ck::Kit},    // 28 hanging indent
    {659, En::Always, Ck::Kit},    // 29 indent left
    {660, En::Always, Ck::Kit},    // 30 indent right
    {663, En::Kit, Ck::Kit},       // 31 justify both
    {723, En::Kit, Ck::Kit},       // 32 keep together / with next
    {0, En::Never, Ck::None},      // 33 widow / orphan control
    {656, En::Kit, Ck::Kit},       // 34 normal (paragraph)
    {748, En::Kit, Ck::Kit},       // 35 numbering
    {720, En::Kit, Ck::Kit},       // 36 paragraph spacing
    {658, En::Kit, Ck::Kit},       // 37 right justify
    {732, En::Kit, Ck::Kit},       // 38 style (paragraph)
    {666, En::Kit, Ck::Kit},       // 39 clear tab
    {667, En::Kit, Ck::Kit},       // 40 clear all tabs
    {734, En::Kit, Ck::Kit},       // 41 set tab
    {635, En::Kit, Ck::Kit},       // 42 search backward
    {0, En::Never, Ck::None},      // 43 background picture
    {634, En::Kit, Ck::Kit},       // 44 search forward
    {646, En::Kit, Ck::Kit},       // 45 jump
    {690, En::Kit, Ck::Kit},       // 46 protection lock
    {636, En::Kit, Ck::Kit},       // 47 replace
    {633, En::Kit, Ck::Kit},       // 48 search
    {0, En::Never, Ck::None},      // 49 snap to grid
    {701, En::Kit, Ck::Kit},       // 50 cell border
    {702, En::Kit, Ck::Kit},       // 51 cell shading
    {750, En::Kit, Ck::Kit},       // 52 cell vertical align
    {698, En::Kit, Ck::Kit},       // 53 delete cells
    {694, En::Kit, Ck::Kit},       // 54 insert table
    {695, En::Kit, Ck::Kit},       // 55 insert row
    {697, En::Kit, Ck::Kit},       // 56 merge cells
    {703, En::Kit, Ck::Kit},       // 57 row height
    {700, En::Kit, Ck::Kit},       // 58 row position
    {751, En::Kit, Ck::Kit},       // 59 select current column
    {699, En::Kit, Ck::Kit},       // 60 show guidelines
    {696, En::Kit, Ck::Kit},       // 61 split cell
    {692, En::Kit, Ck::Kit},       // 62 paragraph marker
    {kCmdRuler, En::Always, Ck::Kit},        // 63 ruler
    {kCmdStatusRibbon, En::Always, Ck::Kit}, // 64 status ribbon
    {kCmdToolbar, En::Always, Ck::Kit},      // 65 toolbar
    {0, En::Special, Ck::None},    // 66 next bookmark
    {753, En::Kit, Ck::Kit},       // 67 insert bookmark
    {0, En::Always, Ck::None},     // 68 insert hypertext
    {0, En::Always, Ck::Special},  // 69 transparent background
    {686, En::Always, Ck::Kit},    // 70 view hidden text
};
// clang-format on

BOOL ValidCode(int nCode)
{
    return nCode >= 0 && nCode < TEXT_COMMAND_COUNT;
}

} // namespace

CEditor::CEditor()
{
    m_DataChunk.SetName("TERTEXT");
    m_DataChunk.SetTypeId(kTypeId);
    UpdateDataChunk(1, TRUE);
}

CEditor::~CEditor()
{
    if (m_nTimer && GetSafeHwnd())
        KillTimer(m_nTimer);
}

BOOL CEditor::IsReaderMode() const
{
    // The host's mode wins whenever there is a host; m_bReaderMode counts only for an editor
    // without one.
    return m_pHost ? m_pHost->IsReaderMode() : m_bReaderMode;
}

BOOL CEditor::PreTranslateMessage(MSG* pMsg)
{
    return CTer::PreTranslateMessage(pMsg);
}

// While the count is above zero, NotifyProc ignores the kit's modified events, so that loading a
// text does not mark the course as changed. A counter instead of a flag lets scopes nest.
CEditor::QuietScope::QuietScope(CEditor& editor) : m_editor(editor)
{
    ++m_editor.m_nQuiet;
}

CEditor::QuietScope::~QuietScope()
{
    // Only the outermost scope clears the kit's modified flag: with two nested scopes the count
    // goes 2, 1, 0 and the reset happens at 0. Before the window exists, as in the constructor,
    // there is no flag to clear.
    if (--m_editor.m_nQuiet == 0 && m_editor.GetSafeHwnd())
        SetTerModified(m_editor.m_hWnd, FALSE);
}

// Returns 1 for an event it handled, otherwise 0. The user data is tested for null in each branch
// because Create registers this callback one step before it stores the editor.
int CEditor::NotifyProc(HWND hWnd, UINT message, WPARAM, void* data)
{
    if (message == TER_MODIFIED) {
        auto* pEditor = static_cast<CEditor*>(GetTerUserData(hWnd));
        if (!pEditor || pEditor->m_nQuiet > 0)
            return 0;
        // Every change of the author's marks the course; the kit is made
        // ready to tell the next one.
        SetTerModified(hWnd, FALSE);
        if (!pEditor->IsReaderMode() && pEditor->m_pHost)
            pEditor->m_pHost->ElementChanged();
        return 1;
    }
    if (message == TER_PICTURES_LEFT_OUT) {
        auto* pEditor = static_cast<CEditor*>(GetTerUserData(hWnd));
        if (!pEditor || !pEditor->m_pHost)
            return 0;
        pEditor->m_pHost->TellTextPicturesLeftOut(data ? CString(static_cast<const char*>(data)) : CString());
        return 1;
    }
    if (message != TER_LINK_CLICKED || !data)
        return 0;
    auto* pEditor = static_cast<CEditor*>(GetTerUserData(hWnd));
    if (!pEditor)
        return 0;
    pEditor->OnHypertextClick(*static_cast<const TERLINKCLICK*>(data));
    return 1;
}


// TRUE lets the picture in. The host answers the opposite question, whether it is too large, hence
// the negation; without a host there is no budget and every picture passes.
BOOL CEditor::PictureCheckProc(HWND hWnd, int width, int height, unsigned long long heldBytes)
{
    // A picture in a text box takes memory as one on the page does: the
    // page's budget decides, with what the box holds already.
    auto* pEditor = static_cast<CEditor*>(GetTerUserData(hWnd));
    if (!pEditor || !pEditor->m_pHost)
        return TRUE;
    return !pEditor->m_pHost->IsTextPictureTooLarge(width, height, heldBytes);
}

namespace {

// The kit's own word check: every word is accepted.
int AcceptEveryWord(HWND, LPCSTR, int, void*)
{
    return 1;
}

} // namespace

// The order matters: options given with a null window apply to windows created afterwards, so they
// come before CTer::Create, and whatever needs m_hWnd comes after it. The quiet scope keeps the
// setup from counting as an author's change. A failed creation returns before a callback or timer
// is installed.
BOOL CEditor::Create(DWORD, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    QuietScope quiet(*this);
    m_pParentWnd = pParentWnd;
    if (platform::GetProfileInt("TechSupport", "TerNoPrinters", 1) != 0)
        SetTerOptions(nullptr, TRUE, 0x100000);
    if (platform::GetProfileInt("TechSupport", "TerNoOle", 1) != 0)
        SetTerOptions(nullptr, TRUE, 0x10000000);
    const BOOL bReader = IsReaderMode();
    SetTerOptions2(nullptr, ShowsTransparent(), TEROPT2_TRANSPARENT);
    DWORD dwStyle = 0x44002401;
    if (!bReader)
        dwStyle |= 0x838 | 0x00C40000;
    BOOL bCreated = CTer::Create(dwStyle, rect, pParentWnd, nID);
    // Later windows (popups) decide their own background.
    SetTerOptions2(nullptr, FALSE, TEROPT2_TRANSPARENT);
    if (!bCreated)
        return FALSE;

    SetTerNotify(m_hWnd, &CEditor::NotifyProc);
    SetTerUserData(m_hWnd, this);
    SetTerPictureCheck(m_hWnd, &CEditor::PictureCheckProc);
    SetTerSpellHook(&AcceptEveryWord);
    SetTerViewMode(m_hWnd, 0);
    SetTerOptions(m_hWnd, TRUE, 0x10000 | 0x8000);
    CString face = platform::GetProfileString("Editor", "DefaultFont", "Arial");
    if (face.GetLength() > 79)
        face = face.Left(79);
    int nSize = static_cast<int>(platform::GetProfileInt("Editor", "DefaultFontSize", 12));
    SetTerDefaultFont(m_hWnd, face, nSize, 0, 0, 0);
    Command(kCmdViewOption);
    TERFIELD field{};
    field.size = sizeof field;
    if (GetTerField(m_hWnd, &field)) {
        field.linkColor = 0x0000FF;
        field.bkColor = 0xC0C0C0;
        SetTerField(m_hWnd, &field);
    }
    if (bReader && !m_nTimer)
        m_nTimer = SetTimer(kLinkTimer, 1000, nullptr);
    ReadWriteModeChanged();
    return TRUE;
}

// The member keeps the author's choice even where it cannot be shown: with m_bTransparent set and
// a palette of 256 colours this returns FALSE, yet the setting is still saved.
BOOL CEditor::ShowsTransparent() const
{
    // A transparent background needs a display without a palette.
    const int nPalette = m_pHost ? m_pHost->GetDisplayPaletteSize() : 0;
    return m_bTransparent && nPalette == 0;
}

// WindowProc asks this at each hit test. The kit needs the point in client coordinates, the host
// gets it in screen coordinates. Both have to agree: a blank spot with no element beneath still
// belongs to the text box.
BOOL CEditor::LetsMouseThrough(CPoint ptScreen)
{
    // What shows through the text where it has none of its own is what the
    // author or learner points at there.
    if (!GetSafeHwnd() || !m_pHost || !ShowsTransparent())
        return FALSE;
    CPoint ptClient = ptScreen;
    ScreenToClient(&ptClient);
    return IsTerBlankAt(m_hWnd, ptClient) && m_pHost->HasElementBeneath(this, ptScreen);
}

void CEditor::ApplyTransparency()
{
    if (!GetSafeHwnd())
        return;
    SetTerOptions2(m_hWnd, ShowsTransparent(), TEROPT2_TRANSPARENT);
    Invalidate(TRUE);
}

void CEditor::ShowBar(UINT nCommand, BOOL bShow)
{
    // The bar commands are toggles, so one is sent only when the present state differs from the
    // wanted one. Sent to a ruler that is rightly shown, it would hide it.
    if (IsCommandChecked(nCommand) != (bShow != FALSE))
        Command(nCommand);
}

void CEditor::ApplyBorder()
{
    // Values 0 to 2 go to the kit as border styles, 3 is done with window styles here. Any other
    // value, say 7, is replaced by 2 in the profile too, so that the message does not return with
    // the next editor.
    int nBorder = static_cast<int>(platform::GetProfileInt("TechSupport", "WriterEditorBorder", 2));
    if (nBorder < 0 || nBorder > 3) {
        platform::WriteProfileInt("TechSupport", "WriterEditorBorder", 2);
        AfxMessageBox("INVALID BORDER VALUE", MB_OK | MB_ICONSTOP);
        nBorder = 2;
    }
    if (nBorder == 3) {
        // A sizing frame without a caption.
        ModifyStyle(0x00C00000, 0x00040000, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    SetTerBorderStyle(m_hWnd, nBorder);
}

// Reader mode hides the bars without touching m_bRuler, m_bToolbar and m_bStatusRibbon, so the
// author's choice survives and comes back with author mode.
void CEditor::ReadWriteModeChanged()
{
    if (!GetSafeHwnd())
        return;
    if (IsReaderMode()) {
        ShowBar(kCmdRuler, FALSE);
        ShowBar(kCmdToolbar, FALSE);
        ShowBar(kCmdStatusRibbon, FALSE);
        SetTerBorderStyle(m_hWnd, 0);
        SetReadOnly(TRUE);
    } else {
        ShowBar(kCmdRuler, m_bRuler);
        ShowBar(kCmdToolbar, m_bToolbar);
        ShowBar(kCmdStatusRibbon, m_bStatusRibbon);
        ApplyBorder();
        SetReadOnly(FALSE);
    }
    SetTerViewMode(m_hWnd, 0);
}

// Direction 1 writes members, text and links into the chunk; any other value reads them back.
// bWithoutText matters only for writing, where it leaves out both text and links. Reading replaces
// the window's text, which without the quiet scope would be reported as an edit.
void CEditor::UpdateDataChunk(int nDirection, BOOL bWithoutText)
{
    QuietScope quiet(*this);
    if (nDirection == 1) {
        if (GetSafeHwnd()) {
            const CRect rc = WindowRectInParent(*this);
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
                if (const auto* p = static_cast<const char*>(GlobalLock(GetTextHandle()))) {
                    // An untouched document keeps the bytes it was read with,
                    // so a block this program reads only in part is not
                    // replaced by what it could show of it.
                    const bool bUnchanged = m_bHasLoadedForm && m_LoadedForm.size() == size &&
                                            std::memcmp(m_LoadedForm.data(), p, size) == 0;
                    if (!bUnchanged)
                        m_DataChunk.SetCharArray(kVarText, static_cast<int>(size), p);
                    GlobalUnlock(GetTextHandle());
                }
            }
        }
        if (!bWithoutText)
            m_Links.UpdateDataChunk(TRUE, kVarFirstLink, kVarLinkCount, &m_DataChunk);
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
    // Kept so that the window is redrawn only on a real change; the comparison below uses != 0
    // because any nonzero stored number means on.
    const BOOL bWasTransparent = m_bTransparent;
    m_DataChunk.GetInt(kVarTransparent, m_bTransparent);
    if (!GetSafeHwnd()) {
        // Without a window only settings and links are taken over; the text stays in the chunk
        // until a load that has a window. The running pointer is dropped first because the list
        // owns the actions and may replace them while loading.
        m_pRunningLink = nullptr;
        m_Links.UpdateDataChunk(FALSE, kVarFirstLink, kVarLinkCount, &m_DataChunk);
        return;
    }
    if (!IsReaderMode()) {
        ShowBar(kCmdRuler, m_bRuler);
        ShowBar(kCmdToolbar, m_bToolbar);
        ShowBar(kCmdStatusRibbon, m_bStatusRibbon);
    }
    if ((m_bTransparent != 0) != (bWasTransparent != 0))
        ApplyTransparency();
    TERFIELD field{};
    field.size = sizeof field;
    // Only the background comes from the chunk. The look of links is set to the same fixed values
    // at each load, replacing the link colour set in Create.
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
            SetTerModified(m_hWnd, FALSE);
            // The kit may write a document differently from the bytes it was given, so the form
            // kept for comparison is what GetBuffer returns right after loading. If 500 stored
            // bytes come back as 620, the 620 are kept. Clearing the flag first leaves it FALSE
            // when no form can be had.
            m_bHasLoadedForm = FALSE;
            if (DWORD size = GetBuffer(); size && GetTextHandle()) {
                if (const auto* p = static_cast<const char*>(GlobalLock(GetTextHandle()))) {
                    m_LoadedForm.assign(p, size);
                    m_bHasLoadedForm = TRUE;
                    GlobalUnlock(GetTextHandle());
                }
            }
        }
    }
    SetWindowPos(&wndTop, m_x, m_y, m_cx, m_cy, SWP_NOACTIVATE);
    m_pRunningLink = nullptr;
    m_Links.UpdateDataChunk(FALSE, kVarFirstLink, kVarLinkCount, &m_DataChunk);
}

// ---------------------------------------------------------------------------
// Text commands

BOOL CEditor::IsTextCommandEnabled(int nCode)
{
    if (!ValidCode(nCode) || !GetSafeHwnd())
        return FALSE;
    const TextCommand& c = kCommands[nCode];
    // Two rows are special. Fonts asks about kit command 655, which the table leaves out because
    // the editor shows its own dialog. Next bookmark is enabled when the bookmark count, asked for
    // with index -1, is above zero.
    switch (c.enable) {
    case En::Kit: return IsCommandAvailable(c.kit);
    case En::Always: return TRUE;
    case En::Never: return FALSE;
    case En::Special:
        if (nCode == TEXTCMD_FONTS)
            return IsCommandAvailable(kCmdFont);
        return GetTerBookmark(m_hWnd, -1, nullptr) > 0; // next bookmark
    }
    return FALSE;
}

BOOL CEditor::IsTextCommandChecked(int nCode)
{
    if (!ValidCode(nCode) || !GetSafeHwnd())
        return FALSE;
    const TextCommand& c = kCommands[nCode];
    switch (c.check) {
    case Ck::None: return FALSE;
    case Ck::Kit: return IsCommandChecked(c.kit);
    case Ck::Special: return m_bTransparent; // transparent background
    }
    return FALSE;
}

BOOL CEditor::HasCheckState(int nCode)
{
    return ValidCode(nCode) && kCommands[nCode].check != Ck::None;
}

void CEditor::UpdateCommandUI(int nCode, CCmdUI* pCmdUI)
{
    if (!pCmdUI)
        return;
    pCmdUI->Enable(IsTextCommandEnabled(nCode));
    if (HasCheckState(nCode))
        pCmdUI->SetCheck(IsTextCommandChecked(nCode) ? 1 : 0);
}

// Returns 0 on every path, so the result says nothing about success. The editor's own commands
// have a case each; the rest go to the kit by their table number, and a row with number 0 and no
// case does nothing.
int CEditor::ExecuteCommand(int nCode)
{
    if (!ValidCode(nCode) || !GetSafeHwnd())
        return 0;
    switch (nCode) {
    case TEXTCMD_BACKGROUND_COLOR: ChooseBackground(); return 0;
    case TEXTCMD_FONTS: FontDialog(); return 0;
    case TEXTCMD_NEXT_BOOKMARK: NextBookmark(); return 0;
    case TEXTCMD_INSERT_HYPERTEXT: return 0; // the view calls InsertHypertext itself
    case TEXTCMD_TRANSPARENT:
        m_bTransparent = !m_bTransparent;
        ApplyTransparency();
        return 0;
    case TEXTCMD_RULER:
        // The state is read back from the kit instead of being flipped here, so the member that is
        // saved and later restored matches what is really shown. The other two bars work the same
        // way.
        Command(kCmdRuler);
        m_bRuler = IsCommandChecked(kCmdRuler);
        return 0;
    case TEXTCMD_STATUS_RIBBON:
        Command(kCmdStatusRibbon);
        m_bStatusRibbon = IsCommandChecked(kCmdStatusRibbon);
        return 0;
    case TEXTCMD_TOOLBAR:
        Command(kCmdToolbar);
        m_bToolbar = IsCommandChecked(kCmdToolbar);
        return 0;
    default:
        if (kCommands[nCode].kit)
            Command(kCommands[nCode].kit);
        return 0;
    }
}

void CEditor::ChooseBackground()
{
    TERFIELD field{};
    field.size = sizeof field;
    if (!GetTerField(m_hWnd, &field))
        return;
    COLORREF chosen = ChooseColorValue(field.bkColor, TRUE);
    if (chosen == field.bkColor)
        return;
    field.bkColor = chosen;
    m_crBackground = chosen;
    SetTerField(m_hWnd, &field);
}

void CEditor::FontDialog()
{
    CString face;
    int nPoints = 12;
    UINT style = 0;
    COLORREF crText = 0, crBack = 0xFFFFFF;
    const int nFont = GetTerCurFont(m_hWnd);
    GetTerFontParams(m_hWnd, nFont, face, &nPoints, &style);
    GetTerFontColors(m_hWnd, nFont, &crText, &crBack);

    LOGFONT lf{};
    // Points to pixels at 96 dpi, 96/72 being 4/3: 12 points become 16 pixels.
    lf.lfHeight = nPoints * 4 / 3;
    lf.lfWidth = nPoints * 4 / 3;
    lf.lfWeight = (style & TERSTYLE_BOLD) ? 700 : 400;
    lf.lfItalic = (style & TERSTYLE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (style & TERSTYLE_ULINE) ? 1 : 0;
    lf.lfStrikeOut = (style & TERSTYLE_STRIKE) ? 1 : 0;
    std::strncpy(lf.lfFaceName, face.GetString(), sizeof lf.lfFaceName - 1);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    dlg.m_cf.rgbColors = crText;
    if (dlg.DoModal() != IDOK)
        return;
    SetTerCharStyle(m_hWnd, TERSTYLE_BOLD, dlg.IsBold(), FALSE);
    SetTerCharStyle(m_hWnd, TERSTYLE_STRIKE, dlg.IsStrikeOut(), FALSE);
    SetTerCharStyle(m_hWnd, TERSTYLE_ULINE, dlg.IsUnderline(), FALSE);
    SetTerCharStyle(m_hWnd, TERSTYLE_ITALIC, dlg.IsItalic(), FALSE);
    CString chosenFace = dlg.GetFaceName();
    if (!chosenFace.IsEmpty())
        SetTerTypeface(m_hWnd, chosenFace, FALSE);
    SetTerTextColor(m_hWnd, dlg.GetColor(), FALSE);
    // The height comes back in pixels at 96 dpi, negative or positive as
    // the dialog chose; the size is its magnitude in points.
    int nHeight = static_cast<int>(dlg.m_lf.lfHeight);
    // Reverses the conversion above: -16 gives 16 * 3 / 4 = 12 points. A height of 0 or 1 gives 0
    // and leaves the size as it was.
    int nNewPoints = std::abs(nHeight) * 3 / 4;
    if (nNewPoints > 0)
        SetTerPointSize(m_hWnd, nNewPoints, TRUE);
}

void CEditor::NextBookmark()
{
    // Counted anew at each call, as bookmarks may have come or gone. With three of them the index
    // runs 0, 1, 2, and then 3 > 2 wraps to 0; the same test catches an index left over from a
    // longer list.
    m_nBookmarkCount = GetTerBookmark(m_hWnd, -1, nullptr);
    if (m_nBookmarkCount <= 0)
        return;
    if (m_nNextBookmark > m_nBookmarkCount - 1)
        m_nNextBookmark = 0;
    CString name;
    GetTerBookmark(m_hWnd, m_nNextBookmark, &name);
    std::strncpy(m_szBookmarkName, name.GetString(), sizeof m_szBookmarkName - 1);
    GoTerBookmark(m_hWnd, m_szBookmarkName, TRUE);
    ++m_nNextBookmark;
}

// ---------------------------------------------------------------------------
// Links

int CEditor::InsertHypertext()
{
    long nStart = 0, nEnd = 0;
    if (!GetSelection(nStart, nEnd))
        return 0;
    if (nStart == nEnd) {
        AfxMessageBox("You must first select some text to convert to a hyperlink", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // The action is owned here until the properties are confirmed, so Cancel destroys it and
    // leaves both list and text unchanged.
    auto action = std::make_unique<CFunctionAction>();
    action->m_pView = m_pHost;
    action->m_pParentWnd = this;
    action->m_pPageStore = m_pPmtStore;
    if (action->EditProperties(0, 0, 0, 1, 1, 0, 1, 1, 1, 1) != IDOK)
        return 0;
    // Taken before the move, as action is null afterwards. The code ties text and list together:
    // MakeLink hides it in the text, and OnHypertextClick finds the action by it.
    const CString code = CHyperTextList::LinkCode(*action);
    m_Links.Add(std::move(action));
    return MakeLink(code);
}

void CEditor::OnHypertextClick(const TERLINKCLICK& click)
{
    // One byte longer than the kit's field and zeroed, so the code is terminated even when the
    // field is completely full.
    char hidden[sizeof click.hidden + 1] = {};
    std::memcpy(hidden, click.hidden, sizeof click.hidden);
    const CString code(hidden);
    // A link action that still runs holds further clicks back, but for a
    // popup text, which only stands on the page: a click on its own link
    // closes it, a click on another link closes it and acts.
    if (m_pRunningLink && m_pRunningLink->IsRunning()) {
        if (!IsReaderMode() || m_pRunningLink->m_nFunction != FA_POPUP_TEXT)
            return;
        CFunctionAction* pPopupLink = m_pRunningLink;
        pPopupLink->Stop();
        if (m_Links.Find(code) == pPopupLink)
            return;
    }
    // Cleared before the lookup, so that a click whose code has no action leaves no earlier action
    // behind as the running one.
    m_pRunningLink = nullptr;
    CFunctionAction* action = m_Links.Find(code);
    if (!action)
        return;
    // Set before Execute, so that ticks and media notifications arriving while the action starts
    // already find it. View, window and store are set at each click because an action read from
    // the chunk has not been through InsertHypertext.
    m_pRunningLink = action;
    action->m_pView = m_pHost;
    action->m_pParentWnd = this;
    action->m_pPageStore = m_pPmtStore;
    if (IsReaderMode()) {
        action->Execute();
        return;
    }
    char visible[sizeof click.visible + 1] = {};
    std::memcpy(visible, click.visible, sizeof click.visible);
    CEditHypertextDlg dlg;
    dlg.m_strLinkText = visible;
    dlg.m_pAction = action;
    // Delete and plain Cancel both end with IDCANCEL, so the flag tells them apart. The link goes
    // only after the dialog has closed, since the dialog points to its action.
    if (dlg.DoModal() == IDCANCEL && dlg.m_bDelete)
        DeleteLink(action);
}

BOOL CEditor::DeleteLink(CFunctionAction* pAction)
{
    if (!GetSafeHwnd())
        return FALSE;
    // The link is protected text: the protection is lifted for this only.
    SetTerOptions(m_hWnd, TRUE, TEROPT_DELETE_PROTECTED);
    BOOL bDeleted = DeleteTerLink(m_hWnd, -1, -1, TRUE);
    SetTerOptions(m_hWnd, FALSE, TEROPT_DELETE_PROTECTED);
    // Cleared before the list gives up the action it owns, or a later tick would call an object
    // that is gone. Callers must not use pAction afterwards either.
    if (m_pRunningLink == pAction)
        m_pRunningLink = nullptr;
    m_Links.Remove(pAction);
    return bDeleted;
}

void CEditor::OnMciNotify()
{
    if (m_pRunningLink)
        m_pRunningLink->OnMciNotify();
}

BOOL CEditor::MakeLink(const CString& strCode)
{
    long nStart = 0, nEnd = 0;
    if (!GetSelection(nStart, nEnd) || nStart == nEnd || strCode.IsEmpty())
        return FALSE;
    // The link style goes on first, while the author's selection still stands. With positions 10
    // to 15 selected and a code of 8 characters, the code is inserted at 15, and then 15 to 23 is
    // selected and hidden. The end is converted to line and column only after the insertion, when
    // that text exists.
    SetTerCharStyle(m_hWnd, TERSTYLE_LINK | TERSTYLE_PROTECT | TERSTYLE_BOLD | TERSTYLE_ULINE, TRUE, FALSE);
    // The code goes right after the visible text, as hidden protected text.
    int line = 0, col = 0;
    TerPosToLineCol(m_hWnd, nEnd, &line, &col);
    SelectTerRange(m_hWnd, 0, 0, 0, 0, FALSE);
    SetTerCaret(m_hWnd, nEnd, -1, FALSE);
    InsertTerText(m_hWnd, strCode, -1, -1, FALSE);
    int endLine = 0, endCol = 0;
    TerPosToLineCol(m_hWnd, nEnd + strCode.GetLength(), &endLine, &endCol);
    SelectTerRange(m_hWnd, line, col, endLine, endCol, FALSE);
    // Takes the look of the visible link off the code before hiding it. The protection set next is
    // what DeleteLink has to lift to remove the link.
    SetTerCharStyle(m_hWnd, TERSTYLE_LINK | TERSTYLE_BOLD | TERSTYLE_ULINE, FALSE, FALSE);
    SetTerCharStyle(m_hWnd, TERSTYLE_HIDDEN | TERSTYLE_PROTECT, TRUE, TRUE);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Text, import and files

void CEditor::GetText(CString& strText)
{
    strText.Empty();
    DWORD size = GetBuffer();
    if (!size || !GetTextHandle())
        return;
    if (const void* p = GlobalLock(GetTextHandle())) {
        strText = TerBufferToText(p, size);
        GlobalUnlock(GetTextHandle());
    }
}

void CEditor::MarkIndexBookmarks(const CString& strWord, COLORREF crText, COLORREF crBackground)
{
    if (!GetSafeHwnd() || strWord.IsEmpty())
        return;
    // The word as the index holds it, found in the text in either letter
    // case and in any script ("Größe", "Курс"). Its colours and bookmarks
    // belong to the window: the author's text keeps its own colours, Find
    // leaves nothing to save, and a later Find replaces the colours.
    ClearTerMarks(m_hWnd, FALSE);
    unsigned nMark = 0;
    int line = 0;
    int col = 0;
    int length = 0;
    // Each hit updates line and col, and the next search starts there. Adding the length steps
    // past the hit: a word of 5 characters at column 4 continues at column 9. Without this step
    // the same hit would come back endlessly, and a hit of length 0 ends the loop for that reason.
    while (FindTerText(m_hWnd, strWord, &line, &col, &length) && length > 0) {
        MarkTerRange(m_hWnd, line, col, line, col + length, crText, crBackground, FALSE);
        CString name;
        name.Format("IndexBookMark:%u", nMark++);
        InsertTerWindowBookmark(m_hWnd, line, col, name);
        col += length;
    }
    SelectTerRange(m_hWnd, 0, 0, 0, 0, TRUE);
}

BOOL CEditor::ImportFile(const CString& strPath)
{
    CString path = strPath;
    CString ext;
    if (path.IsEmpty()) {
        // Both kinds are listed at first; the single kinds follow.
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY,
                        "Text and Rich Text Files (*.txt;*.rtf)|*.txt;*.rtf|Text Files (*.txt)|*.txt|"
                        "Rich Text Format (*.rtf)|*.rtf||",
                        this);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        path = dlg.GetPathName();
        ext = dlg.GetFileExt();
    } else {
        // A dot counts only behind the last slash: "/texts/part.rtf" gives "rtf", while
        // "/old.rtf/part" has its dot in a folder name, gives no extension and is not imported.
        int dot = path.ReverseFind('.');
        int slash = path.ReverseFind('/');
        if (dot > slash)
            ext = path.Mid(dot + 1);
    }
    ext.MakeUpper();
    CWaitCursor wait;
    if (ext == "RTF")
        return ImportRtfFile(path, -1, -1, TRUE);
    if (ext == "TXT")
        return ImportTextFile(path, TRUE);
    return FALSE;
}

BOOL CEditor::ImportRtfFile(const CString& strPath, int nLine, int nColumn, BOOL bRepaint)
{
    if (!GetSafeHwnd())
        return FALSE;
    BOOL ok = InsertTerRtfFile(m_hWnd, strPath, nLine, nColumn, bRepaint);
    if (!ok) {
        CString text;
        text.Format("Error: Can't import %s", strPath.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
    return ok;
}

BOOL CEditor::ImportTextFile(const CString& strPath, BOOL bRepaint)
{
    if (!GetSafeHwnd())
        return FALSE;
    std::vector<char> bytes;
    try {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
            return FALSE;
        const auto length = static_cast<size_t>(file.GetLength());
        // One byte more than the file leaves room for the ending zero: 5 bytes go into a buffer of
        // 6. The zero is put after the bytes really read. As strlen then measures the text, a zero
        // byte inside the file ends it there.
        bytes.resize(length + 1, 0);
        size_t got = length ? file.Read(bytes.data(), static_cast<UINT>(length)) : 0;
        bytes[got] = 0;
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    // Files written today are mostly UTF-8; older ones are in the course's
    // code page.
    const CString text = platform::FromTextFileBytes(std::string_view(bytes.data(), std::strlen(bytes.data())));
    return InsertTerText(m_hWnd, text, -1, -1, bRepaint);
}

BOOL CEditor::SaveTextFile(const CString& strPath)
{
    return GetSafeHwnd() ? SaveTerFile(m_hWnd, strPath) : FALSE;
}

BOOL CEditor::LoadTextFile(const CString& strPath)
{
    return GetSafeHwnd() ? ReadTerFile(m_hWnd, strPath) : FALSE;
}

BOOL CEditor::SaveTextToStore(const CString& strName, int nFileMode)
{
    if (!m_pPmtStore || strName.IsEmpty() || !GetSafeHwnd())
        return FALSE;
    DWORD size = GetBuffer();
    CAppFile file;
    file.SetMode(nFileMode);
    BOOL bOpened = FALSE;
    try {
        bOpened = file.OpenFile(m_pPmtStore, strName, CFile::modeCreate | CFile::modeReadWrite);
        if (!bOpened)
            return FALSE;
        if (size && GetTextHandle()) {
            const void* p = GlobalLock(GetTextHandle());
            if (p)
                file.Write(p, size);
            GlobalUnlock(GetTextHandle());
        }
        // Closed inside the try block, because a failing Close has to reach Abort as well; success
        // is reported only once the file is complete.
        file.Close();
    } catch (CException* e) {
        e->Delete();
        // The store puts a file in place only when it is closed whole.
        file.Abort();
        return FALSE;
    }
    return bOpened;
}

BOOL CEditor::LoadTextFromStore(LPCSTR lpszName)
{
    if (!m_pPmtStore || !lpszName || !*lpszName || !GetSafeHwnd())
        return FALSE;
    m_strTextFileName = lpszName;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE_OR_DISK);
    std::vector<BYTE> bytes;
    try {
        if (!file.OpenFile(m_pPmtStore, lpszName, CFile::modeRead))
            return FALSE;
        const DWORD length = file.GetLength();
        bytes.resize(length);
        UINT got = length ? file.Read(bytes.data(), length) : 0;
        file.Close();
        // A short read counts as failure, so SetBuffer gets either the whole file or nothing and
        // the present text stays until then.
        if (got != length)
            return FALSE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!h)
        return FALSE;
    if (void* p = GlobalLock(h)) {
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return SetBuffer(h, static_cast<DWORD>(bytes.size()), nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT CEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == EDITOR_MCI_NOTIFY) {
        OnMciNotify();
        return 0;
    }
    // The point is in screen coordinates and signed, since a monitor left of or above the main one
    // gives negative values. HTTRANSPARENT makes Windows go on to the window of the same thread
    // beneath, which then gets the click.
    if (message == WM_NCHITTEST && LetsMouseThrough(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        return HTTRANSPARENT;
    return CTer::WindowProc(message, wParam, lParam);
}

void CEditor::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kLinkTimer) {
        CTer::OnTimer(nIDEvent);
        return;
    }
    // The depth count prevents re-entry: if an action's tick runs a message loop, as a modal
    // dialog does, the next timer message would otherwise start a second tick inside the first.
    if (m_nTimerDepth > 0 || !IsReaderMode())
        return;
    ++m_nTimerDepth;
    OnLinkTimerTick();
    --m_nTimerDepth;
}

void CEditor::OnLinkTimerTick()
{
    if (m_pRunningLink)
        m_pRunningLink->OnTimerTick();
}

void CEditor::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    if (IsReaderMode())
        return;
    CMenu menu;
    // The popup found below is part of this menu and lives no longer than it does, so the menu has
    // to stay in scope while the popup is tracked.
    if (!menu.LoadMenu(kMenuMain))
        return;
    // The main menu's Text menu, found by its name.
    CMenu* pText = nullptr;
    for (int i = 0; i < menu.GetMenuItemCount() && !pText; ++i) {
        CString strName;
        menu.GetMenuString(static_cast<UINT>(i), strName, MF_BYPOSITION);
        if (strName == kTextPopup)
            pText = menu.GetSubMenu(i);
    }
    // The chosen command goes to the main window, as it would from the menu bar; the editor
    // receives it only when there is no main window.
    CWnd* pTarget = AfxGetMainWnd();
    if (pText)
        pText->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, pTarget ? pTarget : this);
}

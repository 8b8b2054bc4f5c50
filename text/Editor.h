// CEditor: the rich-text element of a page, a kit window whose members, text
// and links travel in its record "TERTEXT". Reader mode shows the text
// read-only and borderless and runs a link's action when it is clicked;
// Writer mode edits it with the kit's bars and the text commands the view
// relays to the active editor (ExecuteCommand, UpdateCommandUI).
#pragma once

#include "store/DataChunk.h"
#include "text/HyperTextList.h"
#include "text/Ter.h"

#include <string>

class CCmdUI;
class CFunctionAction;
class CPageHost;
class CPmtStore;

// The text commands the view relays to the active editor.
constexpr int TEXT_COMMAND_COUNT = 71;
constexpr int TEXTCMD_BACKGROUND_COLOR = 0;
constexpr int TEXTCMD_FONTS = 12;
constexpr int TEXTCMD_RULER = 63;
constexpr int TEXTCMD_STATUS_RIBBON = 64;
constexpr int TEXTCMD_TOOLBAR = 65;
constexpr int TEXTCMD_NEXT_BOOKMARK = 66;
constexpr int TEXTCMD_INSERT_HYPERTEXT = 68;
constexpr int TEXTCMD_TRANSPARENT = 69;
// What a media player sends its owner when playback ends.
constexpr UINT EDITOR_MCI_NOTIFY = 0x3B9;

class CEditor : public CTer {
    DECLARE_DYNCREATE(CEditor)

public:
    CEditor();
    ~CEditor() override;

    // The style argument is not used: the mode decides the window's style.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    using CTer::Create;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Direction 1 moves the members (and, unless bWithoutText, the document)
    // into the record; 0 moves the record into the members and the window.
    // The links travel as nested records 15500 and up, counted by 15006.
    void UpdateDataChunk(int nDirection, BOOL bWithoutText);
    // Applies Reader or Writer mode to the window.
    void ReadWriteModeChanged();
    BOOL IsReaderMode() const;

    // The text commands (0-70); codes outside do nothing. Returns 0.
    int ExecuteCommand(int nCode);
    void UpdateCommandUI(int nCode, CCmdUI* pCmdUI);
    // Whether the code's command is enabled and checked now.
    BOOL IsTextCommandEnabled(int nCode);
    BOOL IsTextCommandChecked(int nCode);
    // Whether the code's item carries a check mark at all.
    static BOOL HasCheckState(int nCode);

    // The Insert Hypertext command: 1 when a link was made.
    int InsertHypertext();
    // A click on a link: Reader mode runs its action, Writer mode edits it.
    void OnHypertextClick(const TERLINKCLICK& click);
    // A player the running link action started has stopped.
    void OnMciNotify();
    // Deletes a link's text with its code at the caret and its action.
    BOOL DeleteLink(CFunctionAction* pAction);
    // Turns the selection into a link named by strCode (" {GUID} "): the
    // visible text gets the link style, the code follows it hidden.
    BOOL MakeLink(const CString& strCode);

    // The document as plain text.
    void GetText(CString& strText);
    // Marks every occurrence of an index word (case ignored) with the
    // colours and a bookmark "IndexBookMark:<n>".
    void MarkIndexBookmarks(const CString& strWord, COLORREF crText, COLORREF crBackground);
    // The page's spelling check stops at the first editor.
    int SpellCheck() { return 0; }

    // Imports an ".rtf" or ".txt" file at the caret; an empty path asks for
    // one.
    BOOL ImportFile(const CString& strPath);
    BOOL ImportRtfFile(const CString& strPath, int nLine, int nColumn, BOOL bRepaint);
    BOOL ImportTextFile(const CString& strPath, BOOL bRepaint);
    // The document to or from a disk file.
    BOOL SaveTextFile(const CString& strPath);
    BOOL LoadTextFile(const CString& strPath);
    // The document to or from a file of the page store.
    BOOL SaveTextToStore(const CString& strName, int nFileMode);
    BOOL LoadTextFromStore(LPCSTR lpszName);

    // What the kit asks before a picture comes into the text from outside.
    static BOOL PictureCheckProc(HWND hWnd, int width, int height, unsigned long long heldBytes);

    // The element's link actions, and the one last started by a click.
    CHyperTextList m_Links;
    CFunctionAction* m_pRunningLink = nullptr;

    // Set by the page before Create.
    CPageHost* m_pHost = nullptr;
    CWnd* m_pParentWnd = nullptr;
    CString m_strTextFileName;
    CPmtStore* m_pPmtStore = nullptr;
    char m_szElementKind[12] = "TERTEXT";
    CDataChunk m_DataChunk;
    int m_x = 10;
    int m_y = 10;
    int m_cx = 320;
    int m_cy = 240;
    BOOL m_bToolbar = FALSE;
    BOOL m_bStatusRibbon = FALSE;
    BOOL m_bRuler = FALSE;
    COLORREF m_crBackground = 0xFFFFFF;
    BOOL m_bTransparent = FALSE;
    UINT_PTR m_nTimer = 0;
    int m_nTimerDepth = 0;
    int m_nNextBookmark = 0;
    int m_nBookmarkCount = 0;
    char m_szBookmarkName[80] = {};
    BOOL m_bPlaced = FALSE;
    // Reader mode when the editor has no host (the host's mode otherwise).
    BOOL m_bReaderMode = FALSE;

protected:
    // The end of playback of a player the running link started.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;
    // One second of the running link action (Reader mode).
    virtual void OnLinkTimerTick();

private:
    static int NotifyProc(HWND hWnd, UINT message, WPARAM argument, void* data);
    // The kit's bar toggles, sent only when the kit's state differs.
    void ShowBar(UINT nCommand, BOOL bShow);
    void ChooseBackground();
    void FontDialog();
    void NextBookmark();
    void ApplyBorder();
    // The text lets the page show through where its author asked for that,
    // in Writer mode as in Reader mode, so that the author sees what the
    // learner will see; on a display with a palette it is drawn opaque.
    BOOL ShowsTransparent() const;
    void ApplyTransparency();
    // Where the text shows none of its own over another element, that
    // element takes the mouse (screen coordinates).
    BOOL LetsMouseThrough(CPoint ptScreen);

    // The document as it stood when it was taken from the record: while it
    // is unchanged the record keeps the bytes it was read with.
    std::string m_LoadedForm;
    BOOL m_bHasLoadedForm = FALSE;
    // Above 0 while the editor itself builds or reads its document: changes
    // then are not the author's.
    int m_nQuiet = 0;
    struct QuietScope {
        explicit QuietScope(CEditor& editor);
        ~QuietScope();
        CEditor& m_editor;
    };
};

// The Qt widget inside a "Ter32Class" window: a QTextEdit that keeps the
// kit's per-window state (notification callback, user data, options, the
// field record's members, bookmarks, named styles, the font table) and
// carries out the kit's window commands. Internal to platform/.
#pragma once

#include "platform/richtext/RichTextFormats.h"
#include "platform/richtext/TerKit.h"

#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

#include <vector>

namespace platform {
class WindowRecord;
}

namespace platform::richtext {

class TerBars;
class TerOverlay;

class TerEdit : public QTextEdit {
public:
    explicit TerEdit(WindowRecord* record);
    ~TerEdit() override;

    HWND Handle() const;

    TERNOTIFYPROC notify = nullptr;
    TERPICTUREPROC pictureCheck = nullptr;
    void* userData = nullptr;
    DWORD options = 0;
    DWORD options2 = 0;
    bool painting = true;
    bool showHidden = false;
    bool paragraphMarks = false;
    bool ruler = false, toolbar = false, statusRibbon = false;
    bool viewOption = false; // command 710
    bool guidelines = false;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF linkColor = 0x0000FF;
    UINT linkStyle = kStyleLink | kStyleProtected | kStyleBold | kStyleUnderline;
    int member680 = 0, member684 = 0, member912 = 0;
    QString readProblems;
    std::vector<NamedStyle> styles;

    struct FontEntry {
        QString face;
        int pointSize = 12;
        UINT style = 0;
        COLORREF text = 0;
        COLORREF background = 0xFFFFFF;
        bool operator==(const FontEntry&) const = default;
    };
    std::vector<FontEntry> fonts;

    // Bookmarks follow the text as it changes. One of the window only is
    // never written with the document.
    struct Mark {
        QString name;
        QTextCursor cursor;
        bool windowOnly = false;
    };
    std::vector<Mark> bookmarks;

    // The document as RTF, with the bookmarks where they stand now (those
    // of the window only left out).
    std::string ToRtf() const;
    // Replaces the document; false when the input was damaged. With from
    // (a file's path) the input comes from outside: its pictures are
    // checked and those left out told.
    bool FromRtf(const char* data, size_t size, const char* from = nullptr);
    // Inserts an RTF document from outside (from: a file's path, or null)
    // at the cursor; false when it was damaged.
    bool InsertRtf(const char* data, size_t size, QTextCursor cursor, const char* from = nullptr);

    int LineCount() const;
    // -1 when the line or column does not exist (columns past the end of the
    // line are cut to it).
    int Position(int line, int column) const;
    void LineColumn(int position, int* line, int* column) const;

    // Whether deleting or typing over from..to touches protected text that
    // may not change.
    bool Refused(int from, int to) const;
    // The link run round a position and the hidden text beside it; false
    // when the position holds no link text.
    bool LinkAt(int position, int* start, int* end, int* hiddenStart, int* hiddenEnd) const;

    void ApplyBkColor();
    void ApplyView();
    void Rehighlight();

    // Applies a style of the document (by its number) to the selection: a
    // paragraph style to the paragraphs it touches, a character style to
    // its characters.
    void ApplyDocStyle(const NamedStyle& style);
    // The style editor on a new style or on the style at the caret; on OK
    // the style is in the document (and in out), text in an edited style
    // takes its formats, and with applyNew a new style is applied to the
    // selection. False on Cancel or an empty name.
    bool EditStyle(bool newStyle, bool applyNew, NamedStyle* out);

    // Lets the author pick a document style of the kind and applies it to
    // the selection; false when there is none or nothing was picked.
    bool ChooseStyle(bool paragraph);

    // The kit's window commands.
    bool Command(UINT id);
    int CommandEnable(UINT id) const;
    int CommandCheck(UINT id) const;

    // Room above and below the text for the kit's bars.
    void SetBarMargins(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

public:
    // What the document is given for a picture it does not hold: nothing
    // (an empty picture), so that no name in the text makes it read a file.
    QVariant loadResource(int type, const QUrl& name) override;

public:
    // The owner's mark of a change since it last looked (SetTerModified).
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

private:
    // While a document is read in (it is no change of the author's).
    bool m_reading = false;
    // Whether the picture check takes a picture of that size.
    // Counts what it takes into m_heldBytes.
    bool TakesPicture(int width, int height);
    // The bytes of the pictures the document holds; where an input from
    // outside starts counting.
    unsigned long long HeldPictureBytes() const;
    unsigned long long m_heldBytes = 0;
    // Moves the pictures of a document read or pasted from outside into
    // this one, each under a name this document does not use yet; a
    // picture scratch does not hold (refused, unreadable or only named) is
    // taken out of its text.
    void TakePicturesFrom(QTextDocument& scratch);
    void TellLeftOut(int count, const char* from);
    int m_pictureSerial = 0;
    bool m_changed = false;
    QTextCharFormat CaretFormat() const;
    void ToggleCharStyle(UINT bit);
    void ToggleList(int style);
    void ClickLink(QPoint pos);

    QPointer<WindowRecord> m_record;
    TerOverlay* m_overlay = nullptr;
    TerBars* m_bars = nullptr;
    QPoint m_pressPos;
    bool m_pressed = false;
};

} // namespace platform::richtext

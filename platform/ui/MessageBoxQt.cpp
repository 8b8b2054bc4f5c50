// The real message box: a QMessageBox with the platform's button sets,
// icons and default button.
#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/TextFitInternal.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

// The height of a message box beside its text: title bar, margins, buttons.
constexpr int kMessageBoxRoom = 200;
// The toolkit's box is as wide as its text up to a soft limit (half the
// screen, at most 500 pixels); a longer line is wrapped at its blanks to
// that width, and a word wider than that widens the box up to a hard limit
// (the screen less 480 pixels, at most 1000; the whole screen on one of
// 1024 or less). Its icon and margins take about 100 pixels of either.
constexpr int kMessageBoxIconRoom = 100;

int ScreenWidth()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().width();
    return 1024;
}

// The width the box wraps its lines at.
int MessageWrapWidth()
{
    const int nScreen = ScreenWidth();
    return std::min(nScreen / 2, 500) - kMessageBoxIconRoom;
}

// The widest word the box shows whole.
int MessageWordWidth()
{
    const int nScreen = ScreenWidth();
    return (nScreen <= 1024 ? nScreen : std::min(nScreen - 480, 1000)) - kMessageBoxIconRoom;
}

int QtMessageBox(void* ownerWindow, const CString& text, const CString& caption, UINT type)
{
    if (!QApplication::instance())
        return DefaultMessageBoxAnswer(type);
    QWidget* parent = nullptr;
    if (auto* owner = static_cast<CWnd*>(ownerWindow)) {
        if (WindowRecord* rec = WindowRecord::FromHandle(owner->GetSafeHwnd()))
            parent = rec->window();
    }
    // Without an owner the box belongs to the window the user works in (a
    // dialog that refused what was typed, say), so that window, not the
    // one it blocks, has the keyboard again when the box closes.
    if (!parent)
        parent = MessageBoxOwner();
    QPointer<QWidget> returnTo = parent;
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(ToUtf8(caption.str())));
    // A long list is cut to what the screen shows, with a count of the
    // rest, and each line, as the box wraps it, to its share of the lines
    // the screen shows, so the box and its buttons stay on the screen; a
    // sentence longer than the box is wide is wrapped whole.
    const int nLineHeight = QFontMetrics(box.font()).lineSpacing();
    const int nLines = MessageLinesOnScreen(nLineHeight, kMessageBoxRoom);
    // The list gives up lines for the sentences around it: each line is
    // shown whole, wrapped, as long as the screen can hold it.
    CString listed = CutMessageLines(text, nLines);
    for (int nListed = nLines; nListed > 2;) {
        const int nWrapped = WrappedMessageLines(listed, box.font(), MessageWrapWidth(), MessageWordWidth(), 2 * nLines);
        if (nWrapped <= nLines)
            break;
        nListed = std::max(2, nListed - std::max(1, nWrapped - nLines));
        listed = CutMessageLines(text, nListed);
    }
    const CString shown = CutWrappedMessageInFont(listed, box.font(), MessageWrapWidth(), MessageWordWidth(), nLines);
    box.setText(QString::fromStdString(ToUtf8(shown.str())));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Spec {
        const char* label;
        int id;
        QMessageBox::ButtonRole role;
    };
    std::vector<Spec> specs;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: specs = {{"OK", IDOK, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}}; break;
    case MB_ABORTRETRYIGNORE:
        specs = {{"&Abort", IDABORT, QMessageBox::RejectRole}, {"&Retry", IDRETRY, QMessageBox::AcceptRole},
                 {"&Ignore", IDIGNORE, QMessageBox::AcceptRole}};
        break;
    case MB_YESNOCANCEL:
        specs = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole},
                 {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNO: specs = {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}}; break;
    case MB_RETRYCANCEL: specs = {{"&Retry", IDRETRY, QMessageBox::AcceptRole}, {"Cancel", IDCANCEL, QMessageBox::RejectRole}}; break;
    default: specs = {{"OK", IDOK, QMessageBox::AcceptRole}}; break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const Spec& s : specs)
        buttons.emplace_back(box.addButton(QString::fromLatin1(s.label), s.role), s.id);
    size_t def = ((type & MB_DEFMASK) >> 8);
    if (def >= buttons.size())
        def = 0;
    box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
    // Escape answers Cancel where there is one (OK for a lone OK box).
    for (auto& b : buttons)
        if (b.second == IDCANCEL || (buttons.size() == 1))
            box.setEscapeButton(b.first);
    if (type & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    if (returnTo && returnTo->isVisible() && returnTo->isEnabled())
        returnTo->activateWindow();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& b : buttons)
        if (b.first == clicked)
            return b.second;
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

} // namespace

void InstallMessageBox()
{
    SetMessageBoxImpl(&QtMessageBox);
    SetCancelModesImpl(&CancelWindowModes);
}

} // namespace platform

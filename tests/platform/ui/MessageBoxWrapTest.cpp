// The toolkit's message box wraps a long line at its blanks: a sentence
// longer than the box is wide is shown whole, however many lines it takes;
// only what the screen cannot hold is cut, with an ellipsis in sight.
#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/ui/TextFitInternal.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <string>

namespace platform {
// The toolkit's box as the box every message goes to (the first window
// made installs it too).
void InstallMessageBox();
} // namespace platform

namespace {

// The warning a save gives before it takes a shared course from its group:
// one sentence, far wider than a box.
const std::string kWarning =
    "/tmp/Gemeinsam \xDC"
    "bungen/K\xFCrs.QXC\nbelongs to the user anna and the group kurse. Saved here, it will belong to you "
    "(bert) and the group bert, and the members of the group kurse will no longer be able to write it.\nDo you "
    "want to save it all the same?";

// The lines of the text, laid out as the box wraps them at width.
int WrappedLines(const QFontMetrics& fm, const QString& text, int width)
{
    int lines = 0;
    for (const QString& line : text.split('\n')) {
        int x = 0;
        ++lines;
        for (const QString& word : line.split(' ')) {
            const int w = fm.horizontalAdvance(word);
            if (x > 0 && x + fm.horizontalAdvance(' ') + w > width) {
                ++lines;
                x = 0;
            }
            x += (x > 0 ? fm.horizontalAdvance(' ') : 0) + w;
        }
    }
    return lines;
}

QString Shown(const CString& text)
{
    return QString::fromStdString(platform::ToUtf8(text.str()));
}

// Text that fits comes back as it is, a long sentence included; a word
// wider than the box is cut, and lines that would take more of the screen
// than their share are cut where their share ends, each with the ellipsis;
// a line of megabytes is cut at once.
TEST(CutWrappedMessage, KeepsWhatTheBoxShowsWholeAndCutsOnlyWhatTheScreenCannotHold)
{
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    const int wrap = 400, word = 700, lines = 40;
    const std::string longWord(200000, 'i');
    std::string manyWords;
    while (manyWords.size() < 5u * 1024 * 1024)
        manyWords += "Wort ";
    std::string tenLongLines;
    for (int i = 0; i < 10; ++i) {
        if (i)
            tenLongLines += "\n";
        for (int j = 0; j < 300; ++j)
            tenLongLines += "Zeile ";
    }
    const struct {
        const char* what;
        std::string text;
        bool whole;
    } cases[] = {
        {"a short message", "The film cannot be shown.", true},
        {"a sentence longer than the box is wide", kWarning, true},
        {"an empty line between others", "Erste Zeile\n\nDritte Zeile", true},
        {"a word wider than the box", "Not found: " + longWord + " end", false},
        {"a line of megabytes", manyWords, false},
        {"ten lines each wider than their share", tenLongLines, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer took;
        took.start();
        const CString out = platform::CutWrappedMessageInFont(c.text.c_str(), font, wrap, word, lines);
        EXPECT_LT(took.elapsed(), 5000);
        if (c.whole) {
            EXPECT_EQ(std::string(out.GetString()), c.text);
            continue;
        }
        const QString shown = Shown(out);
        EXPECT_LE(WrappedLines(fm, shown, wrap), lines);
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.left(80).toStdString();
        for (const QString& w : shown.split(QRegularExpression("[ \n]")))
            EXPECT_LE(fm.horizontalAdvance(w), word) << w.left(40).toStdString();
        EXPECT_EQ(shown.left(4), Shown(CString(c.text.substr(0, 4).c_str())));
        EXPECT_LT(out.GetLength(), 64 * 1024);
    }
}

// The box itself shows the warning whole, wrapped, and stays on the screen.
// (It showed the sentence cut after "and the group b", at the width of one
// line, losing who would no longer be able to write the course.)
TEST(MessageBoxWrap, TheBoxShowsALongSentenceWhole)
{
    platform::InstallMessageBox();
    testsupport::ScopedModalHook letItShow([](platform::ModalStep&) -> std::optional<int> { return std::nullopt; });
    QString text;
    QRect box;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown || !shown->isVisible())
            return;
        poll.stop();
        text = shown->text();
        box = shown->frameGeometry();
        for (QAbstractButton* button : shown->buttons())
            if (shown->buttonRole(button) == QMessageBox::NoRole)
                button->click();
    });
    poll.start(20);
    EXPECT_EQ(AfxMessageBox(kWarning.c_str(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION), IDNO);
    EXPECT_EQ(text, Shown(CString(kWarning.c_str())));
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(box.width(), screen.width());
    EXPECT_LE(box.height(), screen.height());
}

} // namespace

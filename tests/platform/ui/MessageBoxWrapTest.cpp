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
    // A sentence of three lines over a list of 30: 33 lines in all.
    std::string sentenceOverList =
        "Can't save these pages of the imported file into the course, so they are left out of it, all of them, "
        "whatever they hold, and the pages before them are in the course:";
    for (int i = 1; i <= 30; ++i)
        sentenceOverList += "\nPage " + std::to_string(i);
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
        {"a long sentence over a list that leaves it room", sentenceOverList, true},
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

// A message of a sentence wider than the box over a list of 3,000 lines (an
// import that names every page it left out): the box shows every line it
// shows whole, the sentence wrapped, the list cut to what the screen holds
// with a count of the rest, and the closing lines; it stays on the screen.
// (The list took every line of the screen, and the sentence lost "they are
// left out:" to an ellipsis.)
TEST(MessageBoxWrap, EverySentenceOfALongListIsShownWhole)
{
    platform::InstallMessageBox();
    testsupport::ScopedModalHook letItShow([](platform::ModalStep&) -> std::optional<int> { return std::nullopt; });
    const std::string first = "Can't save these pages of the imported file into the course, so they are left out:";
    const std::string last = "The course has no room left for them on the disk of its working copy; make room there "
                             "and import the file again.";
    std::string message = first;
    for (int i = 1; i <= 3000; ++i)
        message += "\nPage " + std::to_string(i) + " of the file";
    message += "\n" + last;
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
        shown->buttons().front()->click();
    });
    poll.start(20);
    AfxMessageBox(message.c_str(), MB_OK | MB_ICONSTOP);
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.front(), Shown(CString(first.c_str())));
    EXPECT_EQ(lines[1], QStringLiteral("Page 1 of the file"));
    EXPECT_EQ(lines.back(), Shown(CString(last.c_str())));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Page 3000 of the file"));
    // Each line between is a whole line of the list, or the count of those
    // left out.
    const QRegularExpression listed(QStringLiteral("^Page [0-9]+ of the file$"));
    const QRegularExpression count(QStringLiteral("^") + QChar(0x2026) + QStringLiteral(" and [0-9]+ more$"));
    int counts = 0;
    for (int i = 1; i + 1 < lines.size(); ++i) {
        const bool isCount = count.match(lines[i]).hasMatch();
        counts += isCount ? 1 : 0;
        EXPECT_TRUE(listed.match(lines[i]).hasMatch() || isCount) << lines[i].toStdString();
    }
    EXPECT_EQ(counts, 1);
    // Nothing else is cut short.
    EXPECT_EQ(text.count(QChar(0x2026)), 1);
    ASSERT_TRUE(QGuiApplication::primaryScreen());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(box.height(), screen.height());
    EXPECT_LE(box.width(), screen.width());
}

} // namespace

/*
 * Answers questions about letters and case by turning the program's text into UTF-8 and then into
 * a QString, so that Qt's Unicode rules decide. Lowered text goes back through FromUtf8 into the
 * program's own form.
 */
#include "platform/richtext/TextLetters.h"

#include "platform/core/Codepage.h"

#include <QString>

namespace platform {

namespace {

QString ToQString(std::string_view text)
{
    const std::string utf8 = ToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

bool IsAllLetters(std::string_view text)
{
    const QString s = ToQString(text);
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A character beyond U+FFFF takes two UTF-16 units, tested together as one code point; a
        // lone surrogate is no letter.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            if (!QChar::isLetter(QChar::surrogateToUcs4(c, s.at(i + 1))))
                return false;
            ++i;
        } else if (!c.isLetter()) {
            return false;
        }
    }
    return true;
}

CString ToLowerLetters(std::string_view text)
{
    return FromUtf8(ToQString(text).toLower().toStdString());
}

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return ToQString(text).startsWith(ToQString(start), Qt::CaseInsensitive);
}

} // namespace platform

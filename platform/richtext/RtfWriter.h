// Our RTF writer: a QTextDocument with its bookmarks and named styles as one
// plain RTF document ("{\rtf1" first, "}" last, nothing after it), which the
// reader gives back unchanged and other RTF readers can open. Hidden text is
// \v, protected text \protect, link runs \brvlink (a word other readers
// ignore). Internal to platform/: includes Qt.
#pragma once

#include "platform/richtext/RichTextFormats.h"

#include <QTextDocument>

#include <string>

namespace platform::richtext {

class RtfWriter {
public:
    static std::string Write(const QTextDocument& doc, const DocumentExtras& extras);
};

} // namespace platform::richtext

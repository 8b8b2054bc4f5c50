// Our RTF reader: turns an RTF document into a QTextDocument with the side
// data Qt cannot hold (bookmarks, named styles). RTF is outside input: the
// reader bounds group depth, control-word and number lengths, table sizes
// and picture data, shows what it can of a damaged document and lists what
// was wrong. Internal to platform/: includes Qt.
#pragma once

#include "platform/richtext/RichTextFormats.h"

#include <QTextDocument>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::richtext {

struct RtfLimits {
    int maxDepth = 128;          // nesting of groups
    int maxWordLength = 32;      // letters of a control word
    int maxDigits = 10;          // digits of its number
    int maxFonts = 2048;
    int maxColors = 2048;
    int maxStyles = 2048;
    int maxLists = 1024;
    int maxBookmarks = 65536;
    int maxColumns = 63;         // cells in a table row
    size_t maxPictureBytes = 32u << 20; // decoded bytes of one picture
    // Asked with a picture's size in pixels before it is decoded; false
    // leaves it out (counted, not a problem of the input). None: all come in.
    std::function<bool(int width, int height)> takePicture;
};

struct RtfReadResult {
    // False when the input was damaged or not RTF; what could be read is in
    // the document all the same.
    bool ok = true;
    std::vector<std::string> problems;
    // Pictures left out because takePicture refused them.
    int picturesLeftOut = 0;
};

class RtfReader {
public:
    // Replaces doc's content with the document in data.
    static RtfReadResult Read(const char* data, size_t size, QTextDocument* doc, DocumentExtras* extras,
                              const RtfLimits& limits = RtfLimits());
};

} // namespace platform::richtext

// The lines of a list box, top to bottom, for tests that check what a
// dialog lists.
#pragma once

#include "platform/ui/ListBox.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> ListBoxLines(const CListBox& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        lines.emplace_back(text.GetString());
    }
    return lines;
}

} // namespace testsupport

#include "foundation/ui/EditingMarks.h"

namespace {
// Windows are drawn on the program's one window thread.
int g_nHidden = 0;
} // namespace

bool EditingMarksHidden()
{
    return g_nHidden > 0;
}

CHideEditingMarks::CHideEditingMarks()
{
    ++g_nHidden;
}

CHideEditingMarks::~CHideEditingMarks()
{
    --g_nHidden;
}

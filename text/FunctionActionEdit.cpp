#include "text/FunctionAction.h"

#include "platform/core/Modal.h"

// Until the function property sheet is in, an action cannot be edited.
int CFunctionAction::EditProperties(int nFunctionList, BOOL bInsert, int bFace, int bJump, int bTiming, int bMedia,
                                    int bAnswer, int bText, int bTest, int bExternal)
{
    return IDCANCEL;
}

// CRegionAction: the action a hot-spot region carries, held in its stored
// form: the variables the action writes into its record (function code
// 14000, media file 25 and the rest). The region keeps them exactly as read,
// so that a region loaded and saved again gives back the same action; the
// image element hands them to the function action that runs them.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/DataChunk.h"

class CRegionAction {
public:
    // "Do Nothing" (function code -2).
    CRegionAction();

    // Writes the action's variables into the record (bSave), or takes every
    // variable of the record as the action's (!bSave). Nothing for a null
    // record.
    void UpdateDataChunk(BOOL bSave, CDataChunk* pChunk);

    int GetFunctionCode() const;
    void SetFunctionCode(int nCode);
    // The media file of the action; empty when it has none.
    CString GetMediaFile() const;

    // The stored variables (for the function action that runs them).
    const CDataChunk& GetVariables() const { return m_variables; }

private:
    mutable CDataChunk m_variables;
};

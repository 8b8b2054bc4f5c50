/*
 * Holds an action as chunk variables and copies them to and from a record, falling back to
 * function code -2 when a record brings none.
 */
#include "images/RegionAction.h"

namespace {

constexpr int kFunctionCodeId = 14000;
constexpr int kMediaFileId = 25;

// Copies every variable of one record into another, replacing those of the
// same id.
void CopyVariables(CDataChunk& from, CDataChunk& to)
{
    for (int i = 0;; ++i) {
        DC_VARIABLE* var = from.GetVariableAt(i);
        if (!var)
            break;
        if (var->GetVersion() != 0)
            continue; // a damaged entry is dropped, not carried on
        // Deleting first keeps one entry per id, so of two entries with the same id the later one
        // wins.
        to.DeleteVariable(var->GetId());
        to.AddVariable(var);
    }
}

} // namespace

CRegionAction::CRegionAction()
{
    m_variables.SetInt(kFunctionCodeId, -2);
}

void CRegionAction::UpdateDataChunk(BOOL bSave, CDataChunk* pChunk)
{
    if (!pChunk)
        return;
    if (bSave) {
        // Saving merges: variables the record holds under other ids stay in it.
        CopyVariables(m_variables, *pChunk);
    } else {
        // Loading replaces: the set is built apart, so no variable of the previous action
        // survives.
        CDataChunk fresh;
        CopyVariables(*pChunk, fresh);
        m_variables = fresh;
        if (!m_variables.FindVariable(kFunctionCodeId))
            m_variables.SetInt(kFunctionCodeId, -2);
    }
}

int CRegionAction::GetFunctionCode() const
{
    int code = -2;
    m_variables.GetInt(kFunctionCodeId, code);
    return code;
}

void CRegionAction::SetFunctionCode(int nCode)
{
    m_variables.SetInt(kFunctionCodeId, nCode);
}

CString CRegionAction::GetMediaFile() const
{
    CString name;
    m_variables.LookupString(kMediaFileId, name);
    return name;
}

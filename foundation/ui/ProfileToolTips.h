// Tool tips of dialog and page controls whose texts live in the profile
// section "ToolTips" under the number template id x 10000 + control id. A
// control without a text asks the user for one (the Edit Tool Tip dialog).
// Shared by the dialog and the property-page bases.
#pragma once

#include "platform/core/String.h"

#include <vector>

class CEditToolTipDlg;
class CToolTipCtrl;
class CWnd;
struct TOOLTIPTEXT;

// Registers every child of pOwner (static texts only when bStatics) as a
// tool named by its handle with its text by callback; returns the handles.
std::vector<HWND> AddProfileToolTips(CToolTipCtrl& toolTip, CWnd* pOwner, BOOL bStatics);

// The mouse messages relayed to the tool tips (not the double clicks).
BOOL IsToolTipRelayMessage(UINT message);

// Answers TTN_NEEDTEXT: "<n>: " and at most 72 characters of the stored
// text. While the text is missing the editor runs (nEditingTip is 1 during
// it); Cancel there leaves the control without a tip.
BOOL SupplyProfileToolTip(TOOLTIPTEXT* pTTT, UINT nTemplateId, int& nEditingTip, CEditToolTipDlg& editor);

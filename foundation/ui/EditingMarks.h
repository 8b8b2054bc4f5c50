// The marks Writer mode draws over a page for its author (selection frames
// and handles, hot-spot outlines, the grid) are left out while the page is
// drawn for paper: a printed page shows what the learner sees. The painters
// of those marks ask EditingMarksHidden(); the printing code holds a
// CHideEditingMarks while the page draws itself.
#pragma once

bool EditingMarksHidden();

class CHideEditingMarks {
public:
    CHideEditingMarks();
    ~CHideEditingMarks();
    CHideEditingMarks(const CHideEditingMarks&) = delete;
    CHideEditingMarks& operator=(const CHideEditingMarks&) = delete;
};

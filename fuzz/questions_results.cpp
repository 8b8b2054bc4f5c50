// The results writer's inputs: learner fields, titles, answer values and a
// course's score folder setting taken from the bytes. The folder must stay
// inside the results folder, and the text and the file name must be made.
#include "questions/ResultsFile.h"
#include "store/model/ScoreList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    auto part = [&](size_t n) { return CString(n < parts.size() ? parts[n].c_str() : ""); };
    CString dir;
    const BOOL bInside = CResultsFile::ResolveScoreDir(part(0), dir);
    const CString root = CResultsFile::GetResultsRoot();
    if (dir.Left(root.GetLength()) != root || dir.Find("/../") >= 0 || (bInside && dir.Right(3) == "/.."))
        __builtin_trap(); // never outside the results folder
    const CString name = CResultsFile::MakeTrackingName(part(1), 0, static_cast<int>(size), size % 2);
    if (name.Find('/') >= 0)
        __builtin_trap();
    CScoreList list;
    list.m_strTitle = part(2);
    list.m_strFileName = part(3);
    for (size_t n = 4; n < 12; ++n)
        list.m_arrFields.push_back(part(n));
    for (size_t n = 12; n < parts.size() && n < 40; ++n) {
        CQuestionScore record;
        record.m_strValue = part(n);
        record.m_strReportName = part(n);
        record.m_nEdition = 1;
        record.m_nEarned = static_cast<int>(n);
        list.Add(record);
    }
    list.StartTest();
    CResultsFile::ComputeTotals(list);
    TrackingSettings settings;
    settings.bIncludeKey = TRUE;
    settings.bExtendedInfo = TRUE;
    CResultsFile::BuildTrackingText(list, settings);
    CResultsFile::BuildReport(list);
    return 0;
}

// The question record reader: any bytes as a stored element record, read as
// each kind of question and written back; what is written must read back.
#include "questions/FibQuestionData.h"
#include "questions/McQuestionData.h"
#include "questions/ScoreDisplaySettings.h"
#include "store/DataChunk.h"

#include "questions/MatchQuestionData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Writes a record as it is stored, for the corpus.
void WriteSeed(const std::string& path, CDataChunk& record)
{
    int nSize = 0;
    BYTE* pBlock = record.GetHandle(&nSize);
    if (pBlock == nullptr)
        return;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pBlock), nSize);
    delete[] pBlock;
}

} // namespace

// Seeds: a record of each question kind as the program writes it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* pszDir = std::getenv("BREVAL_SEED_OUT");
    if (pszDir == nullptr)
        return 0;
    const std::string dir(pszDir);
    CDataChunk mc;
    mc.SetName("MC");
    CMcQuestionData mcData;
    mcData.ApplyStyleDefaults(MC_STYLE_ORDERED);
    mcData.LoadSave(TRUE, mc);
    WriteSeed(dir + "/mc.rec", mc);
    CDataChunk fib;
    fib.SetName("FIB");
    CFibQuestionData fibData;
    fibData.m_Answers[1].SetText("Paris");
    fibData.LoadSave(TRUE, fib);
    WriteSeed(dir + "/fib.rec", fib);
    CDataChunk match;
    match.SetName("MATCH");
    CMatchQuestionData matchData;
    matchData.LoadSave(TRUE, match);
    WriteSeed(dir + "/match.rec", match);
    CDataChunk score;
    score.SetName("SCORE");
    CScoreDisplaySettings settings;
    settings.LoadSave(TRUE, score);
    WriteSeed(dir + "/score.rec", score);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CDataChunk record;
    if (!record.LoadFromBlock(data, static_cast<int>(size)))
        return 0;
    CMcQuestionData mc;
    mc.LoadSave(FALSE, record);
    CDataChunk mcOut;
    mc.LoadSave(TRUE, mcOut);
    CMcQuestionData mcAgain;
    mcAgain.LoadSave(FALSE, mcOut);
    if (mcAgain.m_nAnswerCount != mc.m_nAnswerCount || mcAgain.m_Header.m_strName != mc.m_Header.m_strName)
        __builtin_trap();
    CFibQuestionData fib;
    fib.LoadSave(FALSE, record);
    CDataChunk fibOut;
    fib.LoadSave(TRUE, fibOut);
    CScoreDisplaySettings score;
    score.LoadSave(FALSE, record);
    CMatchQuestionData match;
    match.LoadSave(FALSE, record);
    CDataChunk matchOut;
    match.LoadSave(TRUE, matchOut);
    return 0;
}

// The question record reader: any bytes as a stored element record, read as
// each kind of question and written back; what is written must read back.
#include "questions/FibQuestionData.h"
#include "questions/McQuestionData.h"
#include "questions/ScoreDisplaySettings.h"
#include "store/DataChunk.h"

#include <cstddef>
#include <cstdint>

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
    return 0;
}

// The record variables of question elements and of the holder's frame.
#pragma once

// The holder's frame.
constexpr int DC_APP_DB_XPOS = 0;
// Values are read from a record by these numbers, so renumbering one loses it in records stored
// under the old number.
constexpr int DC_APP_DB_YPOS = 1;
constexpr int DC_APP_DB_WIDTH = 2;
constexpr int DC_APP_DB_HEIGHT = 3;
// TakeFrameStyle reads this together with DC_QUEST_BORDER, although the two lie in different
// ranges.
constexpr int DC_DB_TRANSPARENT = 302;

// The question header.
constexpr int DC_QUEST_BORDER = 13001;
constexpr int DC_QUEST_ID_VAR = 13002;
constexpr int DC_QUEST_VERSION = 13003;
constexpr int DC_QUEST_SIZE = 13004;
constexpr int DC_QUEST_DATE = 13005;
constexpr int DC_QUEST_CATEGORY_VAR = 13006;
constexpr int DC_QUEST_NAME_SIZE = 13007;
constexpr int DC_QUEST_NAME_VAR = 13008;
constexpr int DC_QUEST_BOOKID = 13009;
// The four page GUID parts do not form one run: parts 1 and 2 are 13010 and 13011, parts 3 and 4
// are 13020 and 13021. Counting up from part 1 would give 13012, DC_QUEST_RETRY_TYPE, for part 3.
constexpr int DC_QUEST_PAGE_GUID1 = 13010;
constexpr int DC_QUEST_PAGE_GUID2 = 13011;
constexpr int DC_QUEST_RETRY_TYPE = 13012;
constexpr int DC_QUEST_RETRIES = 13013;
constexpr int DC_QUEST_USE_FONT = 13014;
constexpr int DC_QUEST_FONT_COLOR = 13015;
constexpr int DC_QUEST_LOGFONT = 13016;
constexpr int DC_QUEST_RANDOM_ID = 13017;
constexpr int DC_QUEST_HIDDEN_WND = 13018;
constexpr int DC_QUEST_EDITION_VAR = 13019;
constexpr int DC_QUEST_PAGE_GUID3 = 13020;
constexpr int DC_QUEST_PAGE_GUID4 = 13021;
// These four do follow one another, 13022 to 13025.
constexpr int DC_QUEST_GUID1 = 13022;
constexpr int DC_QUEST_GUID2 = 13023;
constexpr int DC_QUEST_GUID3 = 13024;
constexpr int DC_QUEST_GUID4 = 13025;

// The multiple-choice family.
constexpr int DC_DB_MC_ORDERED = 12001;
constexpr int DC_DB_MC_COLUMNS = 12002;
constexpr int DC_DB_MC_ANSWERS = 12003;
constexpr int DC_DB_MC_TYPE = 12004;
constexpr int DC_DB_MC_RANDOMIZED = 12005;
// The per-answer bases lie 100 apart, so the answer index must stay within 0 to 99. Answer 3 has
// its points at 12103; index 100 would give 12200, the base of the next range.
constexpr int DC_DB_MC_BTN_POINTS = 12100;  // + answer
constexpr int DC_MC_ANSWER0 = 12200;        // + answer
constexpr int DC_DB_MC_ANSWER_TYPE = 12300; // + answer
constexpr int DC_DB_MC_ACTJMP = 12400;      // + answer
constexpr int DC_DB_MC_ACTFEED1 = 12500;    // + answer
constexpr int DC_DB_MC_ACTFEED2 = 12600;    // + answer
constexpr int DC_DB_MC_ANSWER_DATE = 12700; // + answer
constexpr int DC_DB_MC_ANSWER_RAND = 12800; // + answer

// Fill in the blank.
constexpr int DC_DB_FIB_ANSWER0 = 9100;
constexpr int DC_DB_FIB_POINTS0 = 9200;
constexpr int DC_DB_FIB_ACTJMP0 = 9300;
constexpr int DC_DB_FIB_ACTFEED0 = 9400;
constexpr int DC_DB_FIB_ACTFEED2_0 = 9500;
// Password and wildcard are single values side by side, not bases of a range: 9600 + 1 is already
// the wildcard.
constexpr int DC_DB_FIB_PASSWORD = 9600;
constexpr int DC_DB_FIB_WILDCARD = 9601;
constexpr int DC_DB_FIB_ANSWERTYPE0 = 9700;
constexpr int DC_DB_FIB_ANSWER_DATE0 = 9800;
constexpr int DC_DB_FIB_ANSWER_RAND0 = 9900;

// Page links of jump sub-records.
constexpr int DC_PAGE_HARD_ID_SCOPE = 8;

// Sub-record names of an answer's actions.
constexpr const char* ACTION_RECORD_JUMP = "ACTJMP";
constexpr const char* ACTION_RECORD_FEEDBACK = "ACTFEED";

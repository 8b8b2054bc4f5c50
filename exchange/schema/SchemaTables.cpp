/*
 * Holds the schema of the text interchange form as fixed data: the variable ids of each object
 * type and of the course, book and page levels, with their value types and text names. The tables
 * are written as short lists that Build expands into descriptors, Types pairs the object type
 * names with them, and the functions at the end hand out pointers and counts. Everything is built
 * on first request and then kept unchanged, so those pointers stay valid while the program runs.
 * An id or a text name has its meaning only within its own table.
 */
#include "exchange/schema/SchemaTables.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace schema {

namespace {

// One line of a table: a single row, or a range of rows whose names carry
// the running number (first..last) after their prefix.
struct RowSpec {
    int id;
    const char* constantName;
    TextVarType type;
    const char* textName;
    int rangeCount = 0; // 0: one row; n: ids id..id+n-1 numbered 0..n-1
};

// Expands the lines in the order given, with the rows of a range standing together at its place.
// Rows with the same id are all kept, which the question tables rely on to give one id two names.
std::vector<VariableDescriptor> Build(std::initializer_list<RowSpec> specs)
{
    std::vector<VariableDescriptor> rows;
    auto put = [&rows](int id, const char* constant, TextVarType type, const char* text) {
        // The row starts zeroed, and snprintf cuts a name that is too long for its field. A cut
        // name would no longer equal the full one in a text, so new names must fit.
        VariableDescriptor row {};
        row.id = id;
        std::snprintf(row.constantName, sizeof(row.constantName), "%s", constant);
        row.type = type;
        std::snprintf(row.textName, sizeof(row.textName), "%s", text);
        rows.push_back(row);
    };
    for (const RowSpec& spec : specs) {
        if (spec.rangeCount == 0) {
            put(spec.id, spec.constantName, spec.type, spec.textName);
            continue;
        }
        // The running number is added to the id and put after both names: the POINTS range with id
        // 9200 and count 32 gives POINTS0 at 9200 up to POINTS31 at 9231.
        for (int i = 0; i < spec.rangeCount; ++i) {
            // With two digits and the closing null, a prefix may have 37 characters at most. A
            // longer one would lose digits of the number, and rows of the range could end up with
            // equal names.
            char constant[40];
            char text[40];
            std::snprintf(constant, sizeof(constant), "%s%d", spec.constantName, i);
            std::snprintf(text, sizeof(text), "%s%d", spec.textName, i);
            put(spec.id + i, constant, spec.type, text);
        }
    }
    return rows;
}

const std::vector<VariableDescriptor>& CourseRows()
{
    // Filled once, on the first call, and not changed afterwards, so pointers into the vector can
    // be handed out. The other row functions keep their tables in the same way.
    static const std::vector<VariableDescriptor> rows = Build({
        {100, "DC_COURSE_NAME", TVT_PCH, "COURSENAME"},
    });
    return rows;
}

// Serves both the book level and the BOOK object type, so a row added here appears in both.
const std::vector<VariableDescriptor>& BookRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {50001, "DC_NAV_NEW_PAGE_ID", TVT_INT, "NEW_PAGE_ID"},
        {50003, "DC_NAV_ORG_BOOK_ID", TVT_INT, "ORG_BOOK_ID"},
        {50004, "DC_NAV_NAME", TVT_PCH, "NAME"},
        {50005, "DC_NAV_AUTO_CHAPTER_NAMING", TVT_INT, "AUTO_CHAPTER_NAMING"},
    });
    return rows;
}

// Serves both the page level and the PAGE object type. PAGEDATA has a list of its own.
const std::vector<VariableDescriptor>& PageRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {203, "DC_PG_NAME", TVT_PCH, "PAGE_NAME"},
        {5, "DC_TEMPLATE_NAME", TVT_PCH, "TEMPLATE_NAME"},
        {6, "DC_TEMPLATE_THUMBNAIL", TVT_PCH, "TEMPLATE_THUMBNAIL"},
    });
    return rows;
}

// The table that unknown object types get. It knows id 0 alone, so other variables of such an
// object have no name here; TypedName gives an integer with id 14000 the name "?INT_14000".
const std::vector<VariableDescriptor>& NullRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {0, "NULL", TVT_INT, "NULL"},
    });
    return rows;
}

// The ids from 14000 up also stand in ActionRows, but four text names differ: 14004, 14005, 14006
// and 14009 are BOOK_ID, BOOK_RANDOM, BOOK_TIME and SCOPE here, and begin with JUMP_ there. The
// two tables therefore cannot stand in for each other when names are looked up. MEDIA and IMAGE,
// ids 25 and 26, are among the strings IsFileNameVariable picks.
const std::vector<VariableDescriptor>& FunctionButtonRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {0, "DC_APP_XPOS", TVT_INT, "XPOS"},
        {1, "DC_APP_YPOS", TVT_INT, "YPOS"},
        {2, "DC_APP_WIDTH", TVT_INT, "WIDTH"},
        {3, "DC_APP_HEIGHT", TVT_INT, "HEIGHT"},
        {113, "DC_FB_SHOW_IN_READER", TVT_INT, "READERSHOW"},
        {26, "DC_FB_FACE_IMAGE", TVT_PCH, "IMAGE"},
        {116, "DC_FB_FACE_TEXT", TVT_PCH, "TEXT"},
        {115, "DC_FB_BORDER", TVT_INT, "BORDER"},
        {25, "DC_APP_MEDIA", TVT_PCH, "MEDIA"},
        {14000, "DC_ACTION_FUNCTION", TVT_INT, "FUNCTION"},
        {14001, "DC_ACTION_START", TVT_INT, "START"},
        {14002, "DC_ACTION_DURATION", TVT_INT, "DURATION"},
        {14003, "DC_ACTION_RESET", TVT_INT, "RESET"},
        {14004, "DC_ACTION_JUMP_BOOK_ID", TVT_INT, "BOOK_ID"},
        {14005, "DC_ACTION_JUMP_RANDOM", TVT_INT, "BOOK_RANDOM"},
        {14006, "DC_ACTION_JUMP_TIME", TVT_INT, "BOOK_TIME"},
        {14009, "DC_ACTION_JUMP_SCOPE", TVT_INT, "SCOPE"},
        {14008, "DC_ACTION_NAV_OBJECT", TVT_PCH, "NAV_OBJECT"},
        {14010, "DC_ACTION_LINK_QUESTION", TVT_PCH, "LINK_QUESTION"},
        {14011, "DC_ACTION_LINK_ANSWER", TVT_PCH, "LINK_ANSWER"},
    });
    return rows;
}

// Shared by MC, TF, MMC and ORDER, so a change here reaches all four. Three ids have two names:
// 12200 is DC_DB_MC_BTN_TEXT and ANSWER0, 13022 is DC_QUEST_GUID1 and DC_QUEST_RANDOM, and 13023
// is DC_QUEST_GUID2 and DC_QUEST_TIME. Either name of a pair stands for the same id, and dropping
// a row would make its name unknown to this table. The 24 answers take ids 12200 to 12223; more
// than 100 would run into 12300, which has another use.
const std::vector<VariableDescriptor>& ChoiceQuestionRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {0, "DC_APP_DB_XPOS", TVT_INT, "XPOS"},
        {1, "DC_APP_DB_YPOS", TVT_INT, "YPOS"},
        {2, "DC_APP_DB_WIDTH", TVT_INT, "WIDTH"},
        {3, "DC_APP_DB_HEIGHT", TVT_INT, "HEIGHT"},
        {13002, "DC_QUEST_ID", TVT_INT, "QUESTION_ID"},
        {13016, "DC_QUEST_LOGFONT", TVT_BYTEARRAY, "DC_QUEST_LOGFONT"},
        {12200, "DC_DB_MC_BTN_TEXT", TVT_PCH, "DC_DB_MC_BTN_TEXT"},
        {13008, "DC_QUEST_NAME", TVT_PCH, "DC_QUEST_NAME"},
        {13003, "DC_QUEST_VERSION", TVT_INT, "QUESTION_VERSION"},
        {13004, "DC_QUEST_SIZE", TVT_INT, "QUESTION_SIZE"},
        {13005, "DC_QUEST_DATE", TVT_INT, "QUESTION_DATE"},
        {13017, "DC_QUEST_RANDOM_ID", TVT_INT, "QUESTION_RANDOM_ID"},
        {13018, "DC_QUEST_HIDDEN_WND", TVT_INT, "HIDDEN"},
        {13006, "DC_QUEST_CATEGORY", TVT_INT, "CATEGORY"},
        {13007, "DC_QUEST_NAME_SIZE", TVT_INT, "NAME_SIZE"},
        {13001, "DC_QUEST_BORDER", TVT_INT, "BORDER"},
        {13012, "DC_QUEST_RETRY_TYPE", TVT_INT, "RETRY_TYPE"},
        {13015, "DC_QUEST_FONT_COLOR", TVT_INT, "FONT_COLOR"},
        {12002, "DC_DB_MC_COLUMNS", TVT_INT, "DC_DB_MC_COLUMNS"},
        {12003, "DC_DB_MC_ANSWERS", TVT_INT, "ANSWERCOUNT"},
        {12001, "DC_DB_MC_ORDERED", TVT_INT, "DC_DB_MC_ORDERED"},
        {12005, "DC_DB_MC_RANDOMIZED", TVT_INT, "DC_DB_MC_RANDOMIZED"},
        {12004, "DC_DB_MC_TYPE", TVT_INT, "DC_DB_MC_TYPE"},
        {12100, "DC_DB_MC_BTN_POINTS", TVT_INT, "DC_DB_MC_BTN_POINTS"},
        {12300, "DC_DB_MC_ANSWER_TYPE", TVT_INT, "DC_DB_MC_ANSWER_TYPE"},
        {12700, "DC_DB_MC_ANSWER_DATE", TVT_INT, "DC_DB_MC_ANSWER_DATE"},
        {12800, "DC_DB_MC_ANSWER_RAND", TVT_INT, "DC_DB_MC_ANSWER_RAND"},
        {302, "DC_DB_TRANSPARENT", TVT_INT, "DC_DB_TRANSPARENT"},
        {13009, "DC_QUEST_BOOKID", TVT_INT, "DC_QUEST_BOOKID"},
        {13022, "DC_QUEST_GUID1", TVT_INT, "DC_QUEST_GUID1"},
        {13023, "DC_QUEST_GUID2", TVT_INT, "DC_QUEST_GUID2"},
        {13022, "DC_QUEST_RANDOM", TVT_INT, "DC_QUEST_RANDOM"},
        {13023, "DC_QUEST_TIME", TVT_INT, "DC_QUEST_TIME"},
        // The question record keeps all four GUID words and its edition.
        {13024, "DC_QUEST_GUID3", TVT_INT, "DC_QUEST_GUID3"},
        {13025, "DC_QUEST_GUID4", TVT_INT, "DC_QUEST_GUID4"},
        {13019, "DC_QUEST_EDITION", TVT_INT, "EDITION"},
        {13013, "DC_QUEST_RETRIES", TVT_INT, "RETRIES"},
        {13014, "DC_QUEST_USE_FONT", TVT_INT, "USE_FONT"},
        {12200, "DC_MC_ANSWER", TVT_PCH, "ANSWER", 24},
    });
    return rows;
}

// Thirty single rows and five ranges of 32 make 190 rows. The ranges are numbered alike, so
// ANSWER5, POINTS5, ANSWERTYPE5, DATE5 and RAND5 are ids 9105, 9205, 9705, 9805 and 9905. ANSWER
// could grow to 100 rows before it ran into POINTS. Many ids are those of the choice questions,
// but some names are not: 13008 is QUEST_NAME here and DC_QUEST_NAME there.
const std::vector<VariableDescriptor>& FillInRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {0, "DC_APP_DB_XPOS", TVT_INT, "XPOS"},
        {1, "DC_APP_DB_YPOS", TVT_INT, "YPOS"},
        {2, "DC_APP_DB_WIDTH", TVT_INT, "WIDTH"},
        {3, "DC_APP_DB_HEIGHT", TVT_INT, "HEIGHT"},
        {13016, "DC_QUEST_LOGFONT", TVT_BYTEARRAY, "LOGFONT"},
        {13002, "DC_QUEST_ID", TVT_INT, "QUESTION_ID"},
        {13008, "DC_QUEST_NAME", TVT_PCH, "QUEST_NAME"},
        {13003, "DC_QUEST_VERSION", TVT_INT, "QUESTION_VERSION"},
        {13004, "DC_QUEST_SIZE", TVT_INT, "QUESTION_SIZE"},
        {13005, "DC_QUEST_DATE", TVT_INT, "QUESTION_DATE"},
        {13017, "DC_QUEST_RANDOM_ID", TVT_INT, "QUESTION_RANDOM_ID"},
        {13006, "DC_QUEST_CATEGORY", TVT_INT, "CATEGORY"},
        {13009, "DC_QUEST_BOOKID", TVT_INT, "QUEST_BOOKID"},
        {13022, "DC_QUEST_GUID1", TVT_INT, "QUEST_GUID1"},
        {13023, "DC_QUEST_GUID2", TVT_INT, "QUEST_GUID2"},
        {13022, "DC_QUEST_RANDOM", TVT_INT, "QUEST_RANDOM"},
        {13023, "DC_QUEST_TIME", TVT_INT, "QUEST_TIME"},
        {13024, "DC_QUEST_GUID3", TVT_INT, "QUEST_GUID3"},
        {13025, "DC_QUEST_GUID4", TVT_INT, "QUEST_GUID4"},
        {13014, "DC_QUEST_USE_FONT", TVT_INT, "USE_FONT"},
        {13007, "DC_QUEST_NAME_SIZE", TVT_INT, "NAME_SIZE"},
        {13018, "DC_QUEST_HIDDEN_WND", TVT_INT, "HIDDEN"},
        {13001, "DC_QUEST_BORDER", TVT_INT, "BORDER"},
        {13012, "DC_QUEST_RETRY_TYPE", TVT_INT, "RETRY_TYPE"},
        {13015, "DC_QUEST_FONT_COLOR", TVT_INT, "FONT_COLOR"},
        {13013, "DC_QUEST_RETRIES", TVT_INT, "RETRIES"},
        {13019, "DC_QUEST_EDITION", TVT_INT, "EDITION"},
        {9600, "DC_DB_FIB_PASSWORD", TVT_INT, "PASSWORD"},
        {9601, "DC_DB_FIB_WILDCARD", TVT_INT, "WILDCARD"},
        {302, "DC_DB_TRANSPARENT", TVT_INT, "TRANSPARENT"},
        {9100, "DC_DB_FIB_ANSWER", TVT_PCH, "ANSWER", 32},
        {9200, "DC_DB_FIB_POINTS", TVT_INT, "POINTS", 32},
        {9700, "DC_DB_FIB_ANSWERTYPE", TVT_INT, "ANSWERTYPE", 32},
        {9800, "DC_DB_FIB_ANSWER_DATE", TVT_INT, "DATE", 32},
        {9900, "DC_DB_FIB_ANSWER_RAND", TVT_INT, "RAND", 32},
    });
    return rows;
}

// TERTEXT is the name of the object type and also of its variable 1401. That id, 13016 and 10100
// are the byte arrays of these tables and exactly the ids IsBinaryVariable accepts, so a new
// byte-array row needs a matching change there.
const std::vector<VariableDescriptor>& RichTextRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {15001, "DC_EDITOR_TOOLBAR", TVT_INT, "TOOLBAR"},
        {15002, "DC_EDITOR_STATRIBBON", TVT_INT, "STATRIBBON"},
        {15003, "DC_EDITOR_RULER", TVT_INT, "RULER"},
        {15004, "DC_EDITOR_BKG_COLOR", TVT_INT, "BKG_COLOR"},
        {15005, "DC_EDITOR_TRANSPARENT", TVT_INT, "TRANSPARENT"},
        {15007, "DC_EDITOR_RTF_IMPORT", TVT_PCH, "RTF"},
        {1401, "DC_TER_TEXT_DATA", TVT_BYTEARRAY, "TERTEXT"},
        {0, "DC_APP_XPOS", TVT_INT, "XPOS"},
        {1, "DC_APP_YPOS", TVT_INT, "YPOS"},
        {2, "DC_APP_WIDTH", TVT_INT, "WIDTH"},
        {3, "DC_APP_HEIGHT", TVT_INT, "HEIGHT"},
    });
    return rows;
}

// Shared by ACTFEED, ACTJMP and ACTHYPERTXT. PAGE_HARD_ID, id 7, has a row although
// IsOmittedInteger names it as not written, so the name is still known when a text contains it.
// EDITION in the question tables is a similar case.
const std::vector<VariableDescriptor>& ActionRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {25, "DC_APP_MEDIA", TVT_PCH, "MEDIA"},
        {50, "DC_SUBCHUNK_ID", TVT_INT, "SUBCHUNK_ID"},
        {14000, "DC_ACTION_FUNCTION", TVT_INT, "FUNCTION"},
        {14001, "DC_ACTION_START", TVT_INT, "START"},
        {14002, "DC_ACTION_DURATION", TVT_INT, "DURATION"},
        {14003, "DC_ACTION_RESET", TVT_INT, "RESET"},
        {14004, "DC_ACTION_JUMP_BOOK_ID", TVT_INT, "JUMP_BOOK_ID"},
        {14005, "DC_ACTION_JUMP_RANDOM", TVT_INT, "JUMP_RANDOM"},
        {14006, "DC_ACTION_JUMP_TIME", TVT_INT, "JUMP_TIME"},
        {14009, "DC_ACTION_JUMP_SCOPE", TVT_INT, "JUMP_SCOPE"},
        // The action stores its jump name as a string.
        {14008, "DC_ACTION_NAV_OBJECT", TVT_PCH, "NAV_OBJECT"},
        {14010, "DC_ACTION_LINK_QUESTION", TVT_PCH, "LINK_QUESTION"},
        {14011, "DC_ACTION_LINK_ANSWER", TVT_PCH, "LINK_ANSWER"},
        {1401, "DC_TER_TEXT_DATA", TVT_BYTEARRAY, "TERTEXT"},
        {8, "DC_PAGE_HARD_ID_SCOPE", TVT_INT, "JMPSCOPE"},
        {7, "PAGE_HARD_ID", TVT_INT, "PAGE_HARD_ID"},
    });
    return rows;
}

// LOOP and AUTOPLAY are 11010 and 11008 here but 10010 and 10008 in ImageRows, so a name must be
// looked up in the table of the object's own type.
const std::vector<VariableDescriptor>& VideoRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {25, "DC_APP_MEDIA", TVT_PCH, "MEDIA"},
        {0, "DC_APP_XPOS", TVT_INT, "XPOS"},
        {1, "DC_APP_YPOS", TVT_INT, "YPOS"},
        {2, "DC_APP_WIDTH", TVT_INT, "WIDTH"},
        {3, "DC_APP_HEIGHT", TVT_INT, "HEIGHT"},
        {11010, "DC_VIDEO_LOOP", TVT_INT, "LOOP"},
        {11008, "DC_VIDEO_AUTOPLAY", TVT_INT, "AUTOPLAY"},
        {11003, "DC_VIDEO_PLAYBAR", TVT_INT, "PLAYBAR"},
    });
    return rows;
}

// The three variables of PageRows and PAGE_HARD_ID. The lists are separate, so a renamed or
// retyped page variable has to be changed in both.
const std::vector<VariableDescriptor>& PageDataRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {5, "DC_TEMPLATE_NAME", TVT_PCH, "TEMPLATE_NAME"},
        {7, "PAGE_HARD_ID", TVT_INT, "PAGE_HARD_ID"},
        {203, "DC_PG_NAME", TVT_PCH, "PAGE_NAME"},
        {6, "DC_TEMPLATE_THUMBNAIL", TVT_PCH, "TEMPLATE_THUMBNAIL"},
    });
    return rows;
}

// Shared by IMAGE, IMGBKG and BKGIMG. DC_TRANSITION and TRANSITION_DURATION are the only double
// values in these tables; the transition settings between and after them are integers.
const std::vector<VariableDescriptor>& ImageRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {0, "DC_APP_DB_XPOS", TVT_INT, "XPOS"},
        {1, "DC_APP_DB_YPOS", TVT_INT, "YPOS"},
        {2, "DC_APP_DB_WIDTH", TVT_INT, "WIDTH"},
        {3, "DC_APP_DB_HEIGHT", TVT_INT, "HEIGHT"},
        {25, "DC_APP_MEDIA", TVT_PCH, "MEDIA"},
        {4, "DC_APP_DB_WINDOW_STATE", TVT_INT, "WINDOW_STATE"},
        {10002, "DC_IMG_BORDER", TVT_INT, "BORDER"},
        {10003, "DC_IMG_STRETCHMODE", TVT_INT, "STRETCHMODE"},
        {10004, "DC_IMG_SCALEMODE", TVT_INT, "SCALEMODE"},
        {10005, "DC_IMG_CENTERMODE", TVT_INT, "CENTERMODE"},
        {10006, "DC_IMG_ASPECTMODE", TVT_INT, "ASPECTMODE"},
        {10007, "DC_IMG_TILEMODE", TVT_INT, "TILEMODE"},
        {10008, "DC_IMG_AUTOPLAY", TVT_INT, "AUTOPLAY"},
        {10009, "DC_IMG_AUTORESIZE", TVT_INT, "AUTORESIZE"},
        {10010, "DC_IMG_LOOP", TVT_INT, "LOOP"},
        {19001, "DC_TM_COUNT", TVT_INT, "COUNT"},
        {200000, "DC_TRANSITION", TVT_DOUBLE, "DC_TRANSITION"},
        {200001, "DC_TRANSITION_EFFECT", TVT_INT, "TRANSITION_EFFECT"},
        {200002, "DC_TRANSITION_DIRECTION", TVT_INT, "TRANSITION_DIRECTION"},
        {200003, "DC_TRANSITION_DURATION", TVT_DOUBLE, "TRANSITION_DURATION"},
        {200004, "DC_TRANSITION_RANDOM", TVT_INT, "TRANSITION_RANDOM"},
        {10100, "DC_IMG_HOTSPOTS", TVT_BYTEARRAY, "HOTSPOTS"},
    });
    return rows;
}

const std::vector<VariableDescriptor>& GradientRows()
{
    static const std::vector<VariableDescriptor> rows = Build({
        {17001, "DC_GRADIENT_COLOR", TVT_INT, "COLOR"},
    });
    return rows;
}

// The span only points into the vector, so it must be given one that lives on, as the static
// tables do; a temporary would leave it pointing at freed memory.
RowSpan Span(const std::vector<VariableDescriptor>& rows)
{
    return RowSpan {rows.data(), static_cast<int>(rows.size())};
}

std::vector<ObjectTypeEntry> BuildTypes()
{
    struct TypeSpec {
        const char* name;
        // A reference, so that data() below points into the static table and not into a copy that
        // would end with this function.
        const std::vector<VariableDescriptor>& rows;
    };
    // NULL must stay first, because CObjectTypeTable falls back to index 0 for an unknown name.
    // The others are found by name, the first match winning, so their order is free as long as no
    // name repeats. The names are in upper case because the parser upper-cases the type it read
    // and the comparison is exact.
    const TypeSpec specs[] = {
        {"NULL", NullRows()},          {"FCNBT", FunctionButtonRows()}, {"MC", ChoiceQuestionRows()},
        {"TF", ChoiceQuestionRows()},  {"MMC", ChoiceQuestionRows()},   {"ORDER", ChoiceQuestionRows()},
        {"FIB", FillInRows()},         {"TERTEXT", RichTextRows()},     {"ACTFEED", ActionRows()},
        {"ACTJMP", ActionRows()},      {"BOOK", BookRows()},            {"VIDEO", VideoRows()},
        {"ACTHYPERTXT", ActionRows()}, {"PAGEDATA", PageDataRows()},    {"PAGE", PageRows()},
        {"IMAGE", ImageRows()},        {"IMGBKG", ImageRows()},         {"BKGIMG", ImageRows()},
        {"GRADIENT", GradientRows()},
    };
    std::vector<ObjectTypeEntry> entries;
    for (const TypeSpec& spec : specs) {
        ObjectTypeEntry entry {};
        // The field holds 39 characters and the closing null; a longer type name would be cut and
        // no longer found.
        std::snprintf(entry.typeName, sizeof(entry.typeName), "%s", spec.name);
        entry.pRows = spec.rows.data();
        entry.nCount = static_cast<int>(spec.rows.size());
        entries.push_back(entry);
    }
    return entries;
}

const std::vector<ObjectTypeEntry>& Types()
{
    // Building the list calls the row functions, so their tables are complete before this one and,
    // at program end, are destroyed after it. The entries thus do not outlive the rows they point
    // to.
    static const std::vector<ObjectTypeEntry> entries = BuildTypes();
    return entries;
}

} // namespace

RowSpan CourseLevelRows() { return Span(CourseRows()); }
RowSpan BookLevelRows() { return Span(BookRows()); }
RowSpan PageLevelRows() { return Span(PageRows()); }
// The pointer carries no length and goes together with ObjectTypeCount, 19 as the list stands.
// CObjectTypeTable keeps such a pointer without copying the entries, which works because the list
// is not changed once built.
const ObjectTypeEntry* ObjectTypeEntries() { return Types().data(); }
int ObjectTypeCount() { return static_cast<int>(Types().size()); }

} // namespace schema

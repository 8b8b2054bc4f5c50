// The type id each kind of page record is saved with (the header's type id
// field). The elements set their own when they make a record; a record
// built another way (from the interchange form, say) takes its kind's id
// from here. Kinds without an id of their own keep -1.
#pragma once

#include "store/model/NavObjBase.h"
#include "store/model/Page.h"

#include <cstring>

constexpr int kFunctionButtonRecordTypeId = 100;
constexpr int kRichTextRecordTypeId = 1400;
constexpr int kImageRecordTypeId = 10000;
constexpr int kVideoRecordTypeId = 11000;

// The type id of a record of that name; -1 for a kind without one.
inline int RecordTypeIdOf(const char* pszRecordName)
{
    struct Kind {
        const char* name;
        int typeId;
    };
    static constexpr Kind kKinds[] = {
        {"PAGEDATA", PAGE_RECORD_TYPE_ID},       {"IMAGE", kImageRecordTypeId},   {"BKGIMG", kImageRecordTypeId},
        {"VIDEO", kVideoRecordTypeId},   {"FCNBT", kFunctionButtonRecordTypeId},
        {"TERTEXT", kRichTextRecordTypeId},      {"NAV_CHK", NAV_RECORD_TYPE_ID},
    };
    if (!pszRecordName)
        return -1;
    for (const Kind& kind : kKinds)
        if (std::strcmp(kind.name, pszRecordName) == 0)
            return kind.typeId;
    return -1;
}

// What is wrong with a record whose entries a walk cannot pass, in the
// words the user is told.
#pragma once

#include "platform/core/String.h"

class CDataChunk;

// "Invalid Variable Version" for an entry of another version; for an entry
// whose size does not hold, which entry of which record, and how.
CString DescribeEntryDamage(const CDataChunk& record);

// An entry whose tag does not say the type of its value, or an id that a
// record holds twice: entries every walk passes, which the program never
// writes so. What the first such entry is, in the words the user is told;
// empty when there is none. Nested records are not looked into.
CString DescribeOddEntries(const CDataChunk& record);

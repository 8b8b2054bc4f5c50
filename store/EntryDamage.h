// What is wrong with a record whose entries a walk cannot pass, in the
// words the user is told.
#pragma once

#include "platform/core/String.h"

class CDataChunk;

// "Invalid Variable Version" for an entry of another version; for an entry
// whose size does not hold, which entry of which record, and how.
CString DescribeEntryDamage(const CDataChunk& record);

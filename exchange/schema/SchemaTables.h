// The constant schema tables of the text interchange form: the level tables
// of course, book and page, and the 19 object types with their variables.
#pragma once

#include "exchange/schema/ObjectTypeTable.h"
#include "exchange/schema/VariableTable.h"

namespace schema {

struct RowSpan {
    const VariableDescriptor* pRows;
    int nCount;
};

RowSpan CourseLevelRows();
RowSpan BookLevelRows();
RowSpan PageLevelRows();
// The object-type rows, NULL first.
const ObjectTypeEntry* ObjectTypeEntries();
int ObjectTypeCount();

} // namespace schema

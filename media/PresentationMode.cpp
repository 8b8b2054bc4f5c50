/*
 * Keeps one query for the whole program in a function-local static, built on first use; an empty
 * query answers FALSE.
 */
#include "media/PresentationMode.h"

namespace {

WriterModeQuery& Query()
{
    static WriterModeQuery query;
    return query;
}

} // namespace

BOOL IsPresentationWriterMode()
{
    return Query() ? Query()() : FALSE;
}

WriterModeQuery SetPresentationWriterModeQuery(WriterModeQuery query)
{
    WriterModeQuery previous = std::move(Query());
    Query() = std::move(query);
    return previous;
}

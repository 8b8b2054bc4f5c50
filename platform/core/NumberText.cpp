/*
 * Formats and parses numbers with one shared C locale object, leaving the process-wide locale
 * alone.
 */
#include "platform/core/NumberText.h"

#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

// Switches the calling thread to the C locale for its lifetime.
class CCLocaleScope {
public:
    // If newlocale failed, uselocale gets a null locale, which only queries, so the thread's
    // locale stays as it was.
    CCLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CCLocaleScope() { uselocale(m_previous); }
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace

CString FormatInCLocale(const char* pszFormat, ...)
{
    // The destructor restores the thread's locale on return, and also if FormatV throws.
    CCLocaleScope scope;
    va_list args;
    va_start(args, pszFormat);
    CString s;
    s.FormatV(pszFormat, args);
    va_end(args);
    return s;
}

double ParseDoubleInCLocale(const char* pszText, const char** ppEnd)
{
    if (pszText == nullptr) {
        if (ppEnd != nullptr)
            *ppEnd = pszText;
        return 0;
    }
    char* pEnd = nullptr;
    // For "2.5 mm" this gives 2.5 and leaves pEnd at the blank.
    const double d = CLocale() != static_cast<locale_t>(nullptr) ? strtod_l(pszText, &pEnd, CLocale()) : strtod(pszText, &pEnd);
    if (ppEnd != nullptr)
        *ppEnd = pEnd;
    return d;
}

/*
 * Switches the whole process to the first German locale that really yields a decimal comma, trying
 * the installed names before and after a localedef run. The constructor saves the locale and
 * LOCPATH first and the destructor puts both back, so nested objects must end in reverse order.
 */
#include "tests/support/DecimalCommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {
const char* const kNames[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
}

DecimalCommaLocale::DecimalCommaLocale()
{
    const char* pCurrent = std::setlocale(LC_ALL, nullptr);
    // Copied, since a later setlocale call may overwrite the string behind pCurrent.
    m_savedLocale = pCurrent != nullptr ? pCurrent : "C";
    if (const char* pLocPath = std::getenv("LOCPATH")) {
        m_hadLocPath = true;
        m_savedLocPath = pLocPath;
    }
    if (TrySet())
        return;
    // Not generated on this machine: compile it from the locale sources.
    m_dir = std::make_unique<TempDir>();
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + m_dir->file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    // A localedef that fails still passes here with a positive status; TrySet decides.
    if (std::system(command.c_str()) >= 0) {
        setenv("LOCPATH", m_dir->path().c_str(), 1);
        TrySet();
    }
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_ALL, m_savedLocale.c_str());
    if (m_hadLocPath)
        setenv("LOCPATH", m_savedLocPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
}

bool DecimalCommaLocale::TrySet()
{
    for (const char* pName : kNames) {
        if (std::setlocale(LC_ALL, pName) == nullptr)
            continue;
        const std::lconv* pConv = std::localeconv();
        if (pConv != nullptr && std::strcmp(pConv->decimal_point, ",") == 0) {
            m_active = true;
            return true;
        }
    }
    // Undoes a locale that was accepted but has another decimal point.
    std::setlocale(LC_ALL, m_savedLocale.c_str());
    return false;
}

} // namespace testsupport

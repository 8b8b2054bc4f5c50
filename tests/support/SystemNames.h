// Folder and file names as users have them, in the system's bytes (UTF-8):
// the table that every road taking a name from the system and giving it
// back runs through.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct SystemName {
    const char* label; // the case's name in test output
    const char* name;
};

inline const std::vector<SystemName>& SystemNames()
{
    static const std::vector<SystemName> names = {
        {"Ascii", "Courses"},
        {"Umlauts", "\xC3\x9C" "bung \xC3\xA4"},                                                  // Übung ä
        {"French", "T\xC3\xA9l\xC3\xA9" "chargements"},                                            // Téléchargements
        {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B"}, // Документы
        {"Japanese", "\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88"}, // ドキュメント
        {"SpaceAndApostrophe", "Bob's courses"},
    };
    return names;
}

inline void PrintTo(const SystemName& n, std::ostream* os)
{
    *os << n.label;
}

// For INSTANTIATE_TEST_SUITE_P: the case's label as the test's name.
struct SystemNameLabel {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.label;
    }
};

} // namespace testsupport

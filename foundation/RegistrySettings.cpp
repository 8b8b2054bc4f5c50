/*
 * Defines the program's persistent settings as global objects and drives them from a single table,
 * kRows, that gives every setting its section, entry, default and, for integers, its range.
 * InitRegistrySettings walks the table to bind each object to the profile, link it into the shared
 * section and put back a usable value where the stored one is out of range or names a missing
 * folder. It also arranges for EndRegistrySettings to run at exit, which saves through
 * SaveRegistrySettings and then stops the objects writing again as they are destroyed. The objects
 * know neither section nor entry until that binding, so it has to come before any reading of
 * stored values.
 */
#include "foundation/RegistrySettings.h"

#include "platform/core/Path.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

// Construction order matters: the section first, then the settings, so
// that at exit every setting is written before the section goes away.
CRegSettingsSection g_regSettingsSection;

// A new setting needs three matching edits: its definition here, its extern in the header and its
// row in kRows. Without the row it is never bound here, nor saved by the loops below.
CRegStringSetting g_regEditorDefaultFont;
CRegIntSetting g_regEditorDefaultFontSize;
CRegIntSetting g_regMarkersItalic;
CRegIntSetting g_regAllowStdTplSave;
CRegIntSetting g_regTerNoOle;
CRegIntSetting g_regWriterEditorBorder;
CRegIntSetting g_regUseRecycleBin;
CRegIntSetting g_regTerNoPrinters;
CRegIntSetting g_regViewTechOptions;
CRegIntSetting g_regAutomaticallyPlay;
CRegIntSetting g_regCPUFrequency;
CRegIntSetting g_regDiskSpaceCheck;
CRegIntSetting g_regMarkersHeight;
CRegStringSetting g_regMarkersDefaultFont;
CRegIntSetting g_regMarkersHasBorder;
// Stored values outside 0 to 0xFFFFFF fall back to the default: 16777216, one above the limit,
// becomes 12632256.
CRegIntSetting g_regMarkersBkgColor;
CRegIntSetting g_regMarkersWeight;
CRegIntSetting g_regDefaultIncorrectScore;
CRegIntSetting g_regDefaultCorrectScore;
CRegIntSetting g_regWriterShowGrid;
CRegIntSetting g_regSplashScreen;
CRegIntSetting g_regSnapToGrid;
CRegIntSetting g_regGridSize;
CRegIntSetting g_regFadeGranularity;
CRegIntSetting g_regSlowMotionDelay;
CRegIntSetting g_regDebugTOC;
CRegIntSetting g_regSpellOCXRegistration;
CRegIntSetting g_regViewEffects;
CRegIntSetting g_regInitialRun;
CRegIntSetting g_regViewToolTips;
CRegIntSetting g_regCopyFileDialogThread;
CRegIntSetting g_regPmtOptimizeThreshold;
CRegStringSetting g_regNotesApplication;
CRegStringSetting g_regAnimationPath;
CRegStringSetting g_regPicturePath;
CRegStringSetting g_regSoundPath;
CRegStringSetting g_regVideoPath;
CRegStringSetting g_regEffectsSample1;
CRegStringSetting g_regEffectsSample2;
CRegIntSetting g_regPageAddAskName;
// This setting and g_regCourseWizardDirectory have a null default in the table, because their
// folders depend on where the program runs.
CRegStringSetting g_regTemplateDirectory;
CRegStringSetting g_regCourseWizardDirectory;
CRegIntSetting g_regDistribExe;
CRegIntSetting g_regDistribFtp;
CRegIntSetting g_regDistribEmail;
CRegStringSetting g_regDistribExeDest;
CRegStringSetting g_regDistribFtpAddress;
CRegStringSetting g_regDistribFtpUser;
CRegStringSetting g_regDistribFtpPassword;
CRegStringSetting g_regDistribEmailAddress;
CRegStringSetting g_regDistribSMTPServer;
CRegStringSetting g_regDistribUserName;
CRegStringSetting g_regDistribPassword;
CRegStringSetting g_regScoringSMTPServer;
CRegStringSetting g_regScoringFtpProxy;
CRegStringSetting g_regOnlineSupportAddress;

namespace {

// Set at the end of the first binding and never cleared, so it stays true during a rebinding and
// after EndRegistrySettings.
bool g_bound = false;

// With these two limits the range test in InitRegistrySettings can never fail, as no int lies
// below the smallest or above the largest; plain INT_ROW settings thus accept whatever is stored.
constexpr int kNoMin = std::numeric_limits<int>::min();
constexpr int kNoMax = std::numeric_limits<int>::max();

// The three macros fill RegistrySettingRow by position, so a change to the order of its fields
// must be repeated here.
#define INT_ROW(var, section, entry, def) {&var, nullptr, section, entry, def, nullptr, kNoMin, kNoMax}
#define INT_ROW_LIMITED(var, section, entry, def, lo, hi) {&var, nullptr, section, entry, def, nullptr, lo, hi}
// The zero limits mean nothing for text, since only integer rows are tested against a range.
#define TEXT_ROW(var, section, entry, def) {nullptr, &var, section, entry, 0, def, 0, 0}

// The table in binding order. The two passwords ("FtpPassword" and
// "Password" of "DistribWiz") deliberately have no built-in default: a
// password shipped inside the program (a placeholder address for anonymous
// FTP, a placeholder password for mail) would be the same secret on every
// installation, and would be sent to servers the user never chose it for.
// The user enters them; until then they are empty.
const RegistrySettingRow kRows[] = {
    TEXT_ROW(g_regEditorDefaultFont, "Editor", "DefaultFont", "Arial"),
    INT_ROW_LIMITED(g_regEditorDefaultFontSize, "Editor", "DefaultFontSize", 12, 1, 1638),
    INT_ROW(g_regMarkersItalic, "Markers", "Italic", 0),
    INT_ROW(g_regAllowStdTplSave, "TechSupport", "AllowStdTplSave", 0),
    INT_ROW(g_regTerNoOle, "TechSupport", "TerNoOle", 1),
    INT_ROW(g_regWriterEditorBorder, "TechSupport", "WriterEditorBorder", 2),
    INT_ROW(g_regUseRecycleBin, "TechSupport", "UseRecycleBin", 1),
    INT_ROW(g_regTerNoPrinters, "TechSupport", "TerNoPrinters", 1),
    INT_ROW(g_regViewTechOptions, "TechSupport", "ViewTechOptions", 1),
    INT_ROW(g_regAutomaticallyPlay, "TechSupport", "AutomaticallyPlay", 0),
    INT_ROW(g_regCPUFrequency, "TechSupport", "CPUFrequency", 100),
    INT_ROW(g_regDiskSpaceCheck, "TechSupport", "DiskSpaceCheck", 1),
    INT_ROW_LIMITED(g_regMarkersHeight, "Markers", "Height", -20, -1638, 1638),
    TEXT_ROW(g_regMarkersDefaultFont, "Markers", "DefaultFont", "Arial"),
    INT_ROW(g_regMarkersHasBorder, "Markers", "HasBorder", 0),
    INT_ROW_LIMITED(g_regMarkersBkgColor, "Markers", "BkgColor", 12632256, 0, 0xFFFFFF),
    INT_ROW_LIMITED(g_regMarkersWeight, "Markers", "Weight", 400, 0, 1000),
    INT_ROW(g_regDefaultIncorrectScore, "Scoring", "DefaultIncorrectScore", 0),
    INT_ROW(g_regDefaultCorrectScore, "Scoring", "DefaultCorrectScore", 1),
    INT_ROW(g_regWriterShowGrid, "Grid", "WriterShowGrid", 0),
    INT_ROW(g_regSplashScreen, "View", "SplashScreen", 1),
    INT_ROW(g_regSnapToGrid, "Grid", "SnapToGrid", 1),
    INT_ROW_LIMITED(g_regGridSize, "Grid", "GridSize", 5, kNoMin, 1000),
    INT_ROW(g_regFadeGranularity, "Effects", "FadeGranularity", 1),
    INT_ROW_LIMITED(g_regSlowMotionDelay, "Debug", "SlowMotionDelay", 200, 0, 60000),
    INT_ROW(g_regDebugTOC, "Debug", "TOC", 0),
    INT_ROW(g_regSpellOCXRegistration, "Debug", "SpellOCXRegistration", 0),
    INT_ROW(g_regViewEffects, "Debug", "ViewEffects", 1),
    INT_ROW(g_regInitialRun, "Settings", "Initial Run", 1),
    INT_ROW(g_regViewToolTips, "View", "ToolTips", 0),
    INT_ROW(g_regCopyFileDialogThread, "Debug", "CopyFileDialogThread", 0),
    INT_ROW(g_regPmtOptimizeThreshold, "Settings", "PmtOptimizeThreshold", 100000),
    TEXT_ROW(g_regNotesApplication, "Programs", "NotesApplication", "Notepad.exe"),
    TEXT_ROW(g_regAnimationPath, "CDBrowser", "AnimationPath", "C:\\MEDIA\\ANIMATION"),
    TEXT_ROW(g_regPicturePath, "CDBrowser", "PicturePath", "C:\\MEDIA\\PICT"),
    TEXT_ROW(g_regSoundPath, "CDBrowser", "SoundPath", "C:\\MEDIA\\SOUND"),
    TEXT_ROW(g_regVideoPath, "CDBrowser", "VideoPath", "C:\\MEDIA\\VIDEO"),
    TEXT_ROW(g_regEffectsSample1, "Settings", "EffectsSample1", ""),
    TEXT_ROW(g_regEffectsSample2, "Settings", "EffectsSample2", ""),
    INT_ROW(g_regPageAddAskName, "Settings", "PageAddAskName", 0),
    TEXT_ROW(g_regTemplateDirectory, "Settings", "TemplateDirectory", nullptr),
    TEXT_ROW(g_regCourseWizardDirectory, "Settings", "CourseWizardDirectory", nullptr),
    INT_ROW(g_regDistribExe, "DistribWiz", "Exe", 1),
    INT_ROW(g_regDistribFtp, "DistribWiz", "Ftp", 1),
    INT_ROW(g_regDistribEmail, "DistribWiz", "Email", 1),
    TEXT_ROW(g_regDistribExeDest, "DistribWiz", "ExeDest", "C:\\"),
    TEXT_ROW(g_regDistribFtpAddress, "DistribWiz", "FtpAddress", "ftp://ftp.example.com/pub"),
    TEXT_ROW(g_regDistribFtpUser, "DistribWiz", "FtpUser", "anonymous"),
    TEXT_ROW(g_regDistribFtpPassword, "DistribWiz", "FtpPassword", ""), // empty on purpose, see above
    TEXT_ROW(g_regDistribEmailAddress, "DistribWiz", "EmailAddress", "user@example.com"),
    TEXT_ROW(g_regDistribSMTPServer, "DistribWiz", "SMTPServer", "mail"),
    TEXT_ROW(g_regDistribUserName, "DistribWiz", "UserName", "username"),
    TEXT_ROW(g_regDistribPassword, "DistribWiz", "Password", ""), // empty on purpose, see above
    TEXT_ROW(g_regScoringSMTPServer, "Scoring", "SMTPServer", ""),
    TEXT_ROW(g_regScoringFtpProxy, "Scoring", "FtpProxy", ""),
    TEXT_ROW(g_regOnlineSupportAddress, "Settings", "OnlineSupportAddress", "https://www.example.com/support"),
};

#undef INT_ROW
#undef INT_ROW_LIMITED
#undef TEXT_ROW

} // namespace

// The count is optional. The table is constant and lives as long as the program, but its rows
// point at the live settings, so a caller can change those through it.
const RegistrySettingRow* GetRegistrySettingRows(int* pnCount)
{
    if (pnCount)
        *pnCount = static_cast<int>(std::size(kRows));
    return kRows;
}

CString GetProgramFolderPath(LPCTSTR lpszName)
{
    // Zero-filled so that a failed call leaves an empty path, which makes the result just the bare
    // name.
    char path[MAX_PATH] = {};
    GetModuleFileName(nullptr, path, MAX_PATH);
    CString folder(path);
    // Takes whichever separator comes last. For "C:\App\run.exe" the two searches give -1 and 6,
    // so Left(7) keeps "C:\App\" with its separator; with none at all, Left(0) yields an empty
    // folder.
    const int slash = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
    folder = folder.Left(slash + 1);
    return folder + lpszName;
}

CString GetDefaultTemplateFolder()
{
    const CString beside = GetProgramFolderPath("TEMPLATE");
    const DWORD attributes = GetFileAttributes(beside);
    // The failure value has every bit set, the directory bit included, so it must be ruled out
    // first. A plain file called TEMPLATE does not count either.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return beside;
    // Returned without a check that it exists and without creating it.
    return platform::UserDataFolder() + "/Veldran/Brevalincoursia/TEMPLATE";
}

BOOL AreRegistrySettingsBound()
{
    return g_bound;
}

void InitRegistrySettings()
{
    // The static initialiser registers the handler once, however often settings are rebound. Exit
    // handlers and destructors of globals run in reverse order, so a handler registered after the
    // globals were built runs while they still exist.
    static const bool s_endAtExit = std::atexit(EndRegistrySettings) == 0;
    (void)s_endAtExit;

    // The settings are globals: the section only links them.
    g_regSettingsSection.SetOwnsSettings(FALSE);
    // Every row is linked again below, so the list is emptied first for the sake of repeated
    // calls.
    g_regSettingsSection.RemoveAll();

    // Both marks are set before the loop, so they are already in place when Bind reads these
    // entries.
    g_regDistribFtpPassword.SetSecret(TRUE);
    g_regDistribPassword.SetSecret(TRUE);

    for (const RegistrySettingRow& row : kRows) {
        if (row.pInt) {
            row.pInt->Bind(row.nDefault, row.pszEntry, row.pszSection, REGSETTING_DEFAULT_FLAGS);
            g_regSettingsSection.AddIntSetting(row.pInt);
            // The grid size is raised to the nearest usable value rather than reset: a stored 0 or
            // -3 becomes 1, while 5000 fails the upper limit in the next test and becomes the
            // default 5. That is why its row has no lower limit.
            if (row.pInt == &g_regGridSize && g_regGridSize.GetValue() < 1)
                g_regGridSize.SetValue(1);
            else if (row.pInt->GetValue() < row.nMin || row.pInt->GetValue() > row.nMax)
                row.pInt->SetValue(row.nDefault);
        } else {
            const bool folder = row.pszDefault == nullptr;
            // Any null-default row other than the template directory gets the CourseWizard folder,
            // so a further computed default needs its own case here.
            const CString def = !folder ? CString(row.pszDefault)
                                : row.pText == &g_regTemplateDirectory ? GetDefaultTemplateFolder()
                                                                        : GetProgramFolderPath("CourseWizard");
            row.pText->Bind(def, row.pszEntry, row.pszSection, REGSETTING_DEFAULT_FLAGS);
            g_regSettingsSection.AddStringSetting(row.pText);
            // A stored folder may have been moved or deleted since the last run; only the two
            // computed folders are checked this way, and the media paths are kept as stored.
            if (folder && GetFileAttributes(row.pText->GetValue()) == INVALID_FILE_ATTRIBUTES)
                row.pText->SetValue(def);
        }
    }
    g_bound = true;
}

void SaveRegistrySettings()
{
    // Flags are left as they are, so this can be called repeatedly while the program runs.
    for (const RegistrySettingRow& row : kRows) {
        if (row.pInt && (row.pInt->GetFlags() & REGSETTING_WRITE_ON_DESTROY))
            row.pInt->Save();
        if (row.pText && (row.pText->GetFlags() & REGSETTING_WRITE_ON_DESTROY))
            row.pText->Save();
    }
}

void EndRegistrySettings()
{
    // Saving must come before the loop, because SaveRegistrySettings skips settings whose write
    // flag is cleared. For the same reason a second call writes nothing unless the flag has been
    // set again.
    SaveRegistrySettings();
    for (const RegistrySettingRow& row : kRows) {
        // Only the write flag is removed; the mask keeps the other flags.
        if (row.pInt)
            row.pInt->SetFlags(row.pInt->GetFlags() & ~REGSETTING_WRITE_ON_DESTROY);
        else
            row.pText->SetFlags(row.pText->GetFlags() & ~REGSETTING_WRITE_ON_DESTROY);
    }
}

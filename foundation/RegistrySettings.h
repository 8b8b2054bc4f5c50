// The program's registry-backed settings: one global object per setting,
// bound to its profile section and entry by InitRegistrySettings at
// start-up. Code reads a setting with GetValue() (a plain field read) and
// changes it by assignment, which writes a real change at once; every
// setting is written again when the program ends.
#pragma once

#include "foundation/RegIntSetting.h"
#include "foundation/RegSettingsSection.h"
#include "foundation/RegStringSetting.h"

// Binds every setting (reading the profile) and links it into the settings
// section. Called once at start-up after the maker's key is set; calling it
// again rebinds everything from the profile.
void InitRegistrySettings();
// TRUE once InitRegistrySettings has run.
BOOL AreRegistrySettingsBound();
// Writes every setting that writes on destroy, as the exit does.
void SaveRegistrySettings();
// The exit's write: every setting that writes on destroy is written now and
// then no longer writes when it is destroyed. InitRegistrySettings has it
// run at exit before any global is destroyed, so the writes never depend on
// the order in which the globals of different files go away.
void EndRegistrySettings();

// One row of the settings table, in binding order. Exactly one of pInt and
// pText is set. A text default of NULL is computed at binding (the two
// directories below the program's folder). The profile is outside input: an
// integer stored outside nMin..nMax is replaced by the default at binding
// (and the default written), so sizes, delays and colours that painting and
// page loading use are always sane.
struct RegistrySettingRow {
    CRegIntSetting* pInt;
    CRegStringSetting* pText;
    const char* pszSection;
    const char* pszEntry;
    int nDefault;
    const char* pszDefault;
    int nMin;
    int nMax;
};
const RegistrySettingRow* GetRegistrySettingRows(int* pnCount);

// The program's folder followed by the name (the default of
// "CourseWizardDirectory").
CString GetProgramFolderPath(LPCTSTR lpszName);
// The page templates' folder when none is set: "TEMPLATE" beside the program
// when the program comes with one, else "TEMPLATE" in the user's data folder
// (a program's own folder is not the user's to write in once installed).
CString GetDefaultTemplateFolder();

extern CRegSettingsSection g_regSettingsSection;

extern CRegStringSetting g_regEditorDefaultFont;       // Editor/DefaultFont
extern CRegIntSetting g_regEditorDefaultFontSize;      // Editor/DefaultFontSize
extern CRegIntSetting g_regMarkersItalic;              // Markers/Italic
extern CRegIntSetting g_regAllowStdTplSave;            // TechSupport/AllowStdTplSave
extern CRegIntSetting g_regTerNoOle;                   // TechSupport/TerNoOle
extern CRegIntSetting g_regWriterEditorBorder;         // TechSupport/WriterEditorBorder
extern CRegIntSetting g_regUseRecycleBin;              // TechSupport/UseRecycleBin
extern CRegIntSetting g_regTerNoPrinters;              // TechSupport/TerNoPrinters
extern CRegIntSetting g_regViewTechOptions;            // TechSupport/ViewTechOptions
extern CRegIntSetting g_regAutomaticallyPlay;          // TechSupport/AutomaticallyPlay
extern CRegIntSetting g_regCPUFrequency;               // TechSupport/CPUFrequency
extern CRegIntSetting g_regDiskSpaceCheck;             // TechSupport/DiskSpaceCheck
extern CRegIntSetting g_regMarkersHeight;              // Markers/Height
extern CRegStringSetting g_regMarkersDefaultFont;      // Markers/DefaultFont
extern CRegIntSetting g_regMarkersHasBorder;           // Markers/HasBorder
extern CRegIntSetting g_regMarkersBkgColor;            // Markers/BkgColor
extern CRegIntSetting g_regMarkersWeight;              // Markers/Weight
extern CRegIntSetting g_regDefaultIncorrectScore;      // Scoring/DefaultIncorrectScore
extern CRegIntSetting g_regDefaultCorrectScore;        // Scoring/DefaultCorrectScore
extern CRegIntSetting g_regWriterShowGrid;             // Grid/WriterShowGrid
extern CRegIntSetting g_regSplashScreen;               // View/SplashScreen
extern CRegIntSetting g_regSnapToGrid;                 // Grid/SnapToGrid
extern CRegIntSetting g_regGridSize;                   // Grid/GridSize
extern CRegIntSetting g_regFadeGranularity;            // Effects/FadeGranularity
extern CRegIntSetting g_regSlowMotionDelay;            // Debug/SlowMotionDelay
extern CRegIntSetting g_regDebugTOC;                   // Debug/TOC
extern CRegIntSetting g_regSpellOCXRegistration;       // Debug/SpellOCXRegistration
extern CRegIntSetting g_regViewEffects;                // Debug/ViewEffects
extern CRegIntSetting g_regInitialRun;                 // Settings/Initial Run
extern CRegIntSetting g_regViewToolTips;               // View/ToolTips
extern CRegIntSetting g_regCopyFileDialogThread;       // Debug/CopyFileDialogThread
extern CRegIntSetting g_regPmtOptimizeThreshold;       // Settings/PmtOptimizeThreshold
extern CRegStringSetting g_regNotesApplication;        // Programs/NotesApplication
extern CRegStringSetting g_regAnimationPath;           // CDBrowser/AnimationPath
extern CRegStringSetting g_regPicturePath;             // CDBrowser/PicturePath
extern CRegStringSetting g_regSoundPath;               // CDBrowser/SoundPath
extern CRegStringSetting g_regVideoPath;               // CDBrowser/VideoPath
extern CRegStringSetting g_regEffectsSample1;          // Settings/EffectsSample1
extern CRegStringSetting g_regEffectsSample2;          // Settings/EffectsSample2
extern CRegIntSetting g_regPageAddAskName;             // Settings/PageAddAskName
extern CRegStringSetting g_regTemplateDirectory;       // Settings/TemplateDirectory
extern CRegStringSetting g_regCourseWizardDirectory;   // Settings/CourseWizardDirectory
extern CRegIntSetting g_regDistribExe;                 // DistribWiz/Exe
extern CRegIntSetting g_regDistribFtp;                 // DistribWiz/Ftp
extern CRegIntSetting g_regDistribEmail;               // DistribWiz/Email
extern CRegStringSetting g_regDistribExeDest;          // DistribWiz/ExeDest
extern CRegStringSetting g_regDistribFtpAddress;       // DistribWiz/FtpAddress
extern CRegStringSetting g_regDistribFtpUser;          // DistribWiz/FtpUser
extern CRegStringSetting g_regDistribFtpPassword;      // DistribWiz/FtpPassword (protected)
extern CRegStringSetting g_regDistribEmailAddress;     // DistribWiz/EmailAddress
extern CRegStringSetting g_regDistribSMTPServer;       // DistribWiz/SMTPServer
extern CRegStringSetting g_regDistribUserName;         // DistribWiz/UserName
extern CRegStringSetting g_regDistribPassword;         // DistribWiz/Password (protected)
extern CRegStringSetting g_regScoringSMTPServer;       // Scoring/SMTPServer
extern CRegStringSetting g_regScoringFtpProxy;         // Scoring/FtpProxy
extern CRegStringSetting g_regOnlineSupportAddress;    // Settings/OnlineSupportAddress

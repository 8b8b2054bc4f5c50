// CCourseSettings: the settings record of one course ("CRS_CFG" in the
// sub-file "CourseSettings.cfg"): page size and window mode, title, the
// Writer and Reader password checksums, score tracking and result sending,
// background colour, page compression and the course's GUID.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "store/DataChunk.h"

#include <vector>

class CPmtStore;
class CMentoraView;

// Variable ids of the record "CRS_CFG".
constexpr int CRS_WIDTH = 20001;
constexpr int CRS_HEIGHT = 20002;
constexpr int CRS_SCREEN_MODE = 20003;
constexpr int CRS_WRITER_PW_ON = 20010;
constexpr int CRS_WRITER_PW_CRC = 20011;
constexpr int CRS_READER_PW_ON = 20012;
constexpr int CRS_READER_PW_CRC = 20013;
constexpr int CRS_ENCRYPT = 20014;
constexpr int CRS_INCLUDE_KEY = 20015;
constexpr int CRS_EXTENDED_INFO = 20016;
constexpr int CRS_TRACK = 20017;
constexpr int CRS_SCORE_DIR = 20018;
constexpr int CRS_SEND_EMAIL = 20019;
constexpr int CRS_SEND_FTP = 20020;
constexpr int CRS_EMAIL_RECIPIENT = 20021;
constexpr int CRS_FTP_ADDRESS = 20022;
constexpr int CRS_FTP_USER = 20023;
constexpr int CRS_FTP_PASSWORD = 20024;
constexpr int CRS_TITLE = 20025;
constexpr int CRS_GUID = 20026; // 20026 to 20029
constexpr int CRS_BACKGROUND = 20030;
constexpr int CRS_COMPRESS = 20031;

// The colour "Grey" of the page clear colour choice, and the colour of a
// new course's pages: the text a new text box starts with (black) shows on
// it, in Writer and Reader mode alike. A course that stores no colour keeps
// black.
constexpr COLORREF COURSE_GREY_BACKGROUND = 0x00C0C0C0;
// 1: the results may go to the FTP destination by plain FTP (password
// unencrypted) when the server offers no TLS.
constexpr int CRS_FTP_ALLOW_PLAIN = 20032;

extern const char g_szCourseSettingsFile[]; // "CourseSettings.cfg"

// Screen modes: the course window sizes in the order Writer mode offers them.
enum CourseScreenMode {
    SCREEN_640x480 = 0,
    SCREEN_800x600 = 1,
    SCREEN_1024x768 = 2,
    SCREEN_1152x864 = 3,
    SCREEN_1280x1024 = 4,
    SCREEN_NOT_LIMITED = 5,
    SCREEN_CUSTOM = 6,
};

class CCourseSettings {
public:
    CCourseSettings();
    virtual ~CCourseSettings();
    CCourseSettings(const CCourseSettings&) = delete;
    CCourseSettings& operator=(const CCourseSettings&) = delete;

    void ReadSettings();
    void UpdateDataChunk(int nDirection);
    // FALSE (after the message) when the settings could not be written.
    BOOL SaveSettings();
    void ApplyDisplay(BOOL bCheck);
    void SetScreenSize(UINT nWidth, UINT nHeight, UINT nMode);

    // Back to the values of a new object: the view calls it before a
    // further course is read, so that nothing of the previous course is
    // taken for this one's.
    void ResetToDefaults();
    // Writes the program-wide defaults back to the profile (the destructor
    // does this too).
    void WriteDefaults() const;

    CPmtStore* m_pStore = nullptr;
    CMentoraView* m_pView = nullptr;
    CDataChunk m_Record;

    UINT m_nWidth = 640;
    UINT m_nHeight = 480;
    UINT m_nScreenMode = 0;
    DWORD m_dwWriterPasswordCrc = 0xFFFFFFFFu;
    int m_bWriterPassword = 0;
    DWORD m_dwReaderPasswordCrc = 0xFFFFFFFFu;
    int m_bReaderPassword = 0;
    CString m_strTitle;
    int m_bEncryptData = 0;
    int m_bIncludeKey = 0;
    int m_bExtendedInfo = 0;
    int m_bTrack = 0;
    CString m_strScoreDir;
    int m_bSendEmail = 0;
    CString m_strEmailRecipient;
    int m_bCompressPages = 0;
    int m_bSendFtp = 0;
    CString m_strFtpAddress;
    CString m_strFtpUser;
    CString m_strFtpPassword;
    int m_bFtpAllowPlain = 0;
    CString m_strFtpProxy;
    COLORREF m_crBackground = 0;
    CGuidValue m_CourseGuid;

    // The screen's size in pixels, colour depth and horizontal pixels per
    // inch as ApplyDisplay reads them; tests put their own here.
    struct DisplayInfo {
        UINT cx = 0, cy = 0;
        int nBitsPerPixel = 32;
        int nLogPixelsX = 96;
    };
    using DisplayProbe = DisplayInfo (*)();
    static DisplayProbe SetDisplayProbe(DisplayProbe probe);

private:
    // The settings record as read when some of its bytes could not be read
    // (empty otherwise): written back as read until the author changes a
    // setting, that is while the record made from the settings is still
    // the one made right after they were read (m_AsLoaded).
    std::vector<BYTE> m_UnreadRecord;
    std::vector<BYTE> m_AsLoaded;
    BOOL m_bAsLoadedKnown = FALSE;
    void LoadInt(int nId, int& nValue);
    void LoadUInt(int nId, UINT& nValue);
    void LoadString(int nId, CString& str, BOOL bKeepWhenMissing);
};

// The CRC-32 form in which course passwords are kept (start 0xFFFFFFFF, no
// final inversion); the empty text gives 0xFFFFFFFF.
DWORD PasswordChecksum(const CString& strText);

/*
 * Keeps one course's settings in three places: the program's profile gives the defaults, the
 * sub-file record overrides them, and the public members hold the values in use. Reading takes two
 * steps: ReadSettings fills m_Record, then UpdateDataChunk with a direction other than 1 moves it
 * into the members. SaveSettings goes the other way, from members to record to sub-file, in Writer
 * mode only. The destructor writes some members back to the profile, so they become the defaults
 * of the next object. ApplyDisplay hands the size to the view and can warn about an unsuitable
 * screen.
 */
#include "shell/CourseSettings.h"

#include "foundation/ui/AppMessageBox.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/gdi/Gdi.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/Wnd.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/Crc.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"

#include <algorithm>
#include <memory>
#include <vector>

const char g_szCourseSettingsFile[] = "CourseSettings.cfg";

namespace {

CCourseSettings::DisplayInfo ReadDisplay()
{
    CCourseSettings::DisplayInfo info;
    info.cx = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
    info.cy = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
    // Without a desktop window the depth and pixels per inch keep the struct's 32 and 96, values
    // for which ApplyDisplay shows no message.
    if (CWnd* desktop = CWnd::GetDesktopWindow()) {
        CWindowDC dc(desktop);
        info.nBitsPerPixel = dc.GetDeviceCaps(BITSPIXEL);
        info.nLogPixelsX = dc.GetDeviceCaps(LOGPIXELSX);
    }
    return info;
}

// One probe serves all CCourseSettings objects, so replacing it affects every later ApplyDisplay
// call.
CCourseSettings::DisplayProbe g_displayProbe = &ReadDisplay;

void ErrorBox(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

} // namespace

DWORD PasswordChecksum(const CString& strText)
{
    return ComputeCrc32(strText.GetString(), static_cast<unsigned>(strText.GetLength()), 0xFFFFFFFFu);
}

CCourseSettings::DisplayProbe CCourseSettings::SetDisplayProbe(DisplayProbe probe)
{
    DisplayProbe previous = g_displayProbe;
    // Null puts the real probe back, so the pointer is not null when ApplyDisplay calls it. The
    // returned previous probe lets a caller restore what was there.
    g_displayProbe = probe ? probe : &ReadDisplay;
    return previous;
}

CCourseSettings::CCourseSettings()
{
    ResetToDefaults();
}

CCourseSettings::~CCourseSettings()
{
    // The members may by now hold a course's values: one that was read with 800 x 600 leaves these
    // numbers as the default size for the next object.
    WriteDefaults();
}

// The defaults are read from the profile, not from the current members. A member changed since the
// last WriteDefaults therefore loses its change here.
void CCourseSettings::ResetToDefaults()
{
    m_Record = CDataChunk();
    // ReadSettings finds the record by this name, so a course without settings can still be saved
    // and read again.
    m_Record.SetName("CRS_CFG");
    m_UnreadRecord.clear();
    m_AsLoaded.clear();
    m_bAsLoadedKnown = FALSE;
    m_nWidth = platform::GetProfileInt("SCREENSIZE", "Width", 640);
    m_nHeight = platform::GetProfileInt("SCREENSIZE", "Height", 480);
    m_nScreenMode = platform::GetProfileInt("SCREENSIZE", "ScreenSize", 0);
    // 0xFFFFFFFF is the checksum of the empty text; together with the switch at 0 it stands for no
    // password.
    m_dwWriterPasswordCrc = 0xFFFFFFFFu;
    m_bWriterPassword = 0;
    m_dwReaderPasswordCrc = 0xFFFFFFFFu;
    m_bReaderPassword = 0;
    m_strTitle = "Brevalincoursia";
    m_bEncryptData = static_cast<int>(platform::GetProfileInt("TRACKING", "EncryptData", 0));
    m_bIncludeKey = static_cast<int>(platform::GetProfileInt("TRACKING", "IncludeKey", 0));
    m_bExtendedInfo = static_cast<int>(platform::GetProfileInt("TRACKING", "ExtendedInfo", 0));
    m_bTrack = static_cast<int>(platform::GetProfileInt("TRACKING", "Track", 0));
    m_strScoreDir = platform::GetProfileString("TRACKING", "ScoreDefaultDir", "C:\\");
    m_bSendEmail = static_cast<int>(platform::GetProfileInt("TRACKING", "SendEmail", 0));
    m_strEmailRecipient = platform::GetProfileString("TRACKING", "EmailRecipient", "");
    m_bCompressPages = 0;
    m_bSendFtp = static_cast<int>(platform::GetProfileInt("TRACKING", "SendFTP", 0));
    m_strFtpAddress.Empty();
    m_strFtpUser.Empty();
    m_strFtpPassword.Empty();
    m_bFtpAllowPlain = 0;
    // The proxy is a setting of this computer: it comes from the registry, when that is bound, and
    // UpdateDataChunk neither stores nor loads it.
    m_strFtpProxy = AreRegistrySettingsBound() ? g_regScoringFtpProxy.GetValue() : CString();
    m_crBackground = 0;
    m_CourseGuid = CGuidValue(1);
}

void CCourseSettings::WriteDefaults() const
{
    platform::WriteProfileInt("SCREENSIZE", "ScreenSize", static_cast<int>(m_nScreenMode));
    platform::WriteProfileInt("SCREENSIZE", "Width", static_cast<int>(m_nWidth));
    platform::WriteProfileInt("SCREENSIZE", "Height", static_cast<int>(m_nHeight));
    platform::WriteProfileInt("TRACKING", "Track", m_bTrack);
    platform::WriteProfileInt("TRACKING", "EncryptData", m_bEncryptData);
    platform::WriteProfileInt("TRACKING", "IncludeKey", m_bIncludeKey);
    platform::WriteProfileInt("TRACKING", "ExtendedInfo", m_bExtendedInfo);
    platform::WriteProfileString("TRACKING", "ScoreDefaultDir", m_strScoreDir);
    // Where results are sent belongs to the course that says so: the
    // sending flags and the recipient are not written back, so that a
    // course without them never mails or uploads its results to the
    // destinations of the course opened before it.
}

// Walks the chunks of the sub-file and keeps the one named CRS_CFG in m_Record; the setting
// members do not change until UpdateDataChunk is called. If several chunks have that name, the
// last one read wins.
void CCourseSettings::ReadSettings()
{
    if (!m_pStore)
        return;
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    if (!file.OpenFile(m_pStore, g_szCourseSettingsFile, CFile::modeReadWrite))
        return; // a course without settings keeps the defaults
    CFileStatus status;
    if (!file.GetStatus(status)) {
        CString text;
        text.Format("Can't get data file status for %s.", g_szCourseSettingsFile);
        ErrorBox(text);
        return;
    }
    const LONGLONG nLength = static_cast<LONGLONG>(status.m_size);
    // The limit of 16 MB also keeps the length within the range of the UINT and int casts below.
    if (nLength < 0 || nLength > 16 * 1024 * 1024) {
        ErrorBox("Can't allocate memory for page.");
        return;
    }
    std::vector<BYTE> buffer(static_cast<size_t>(nLength) + 32, 0);
    const UINT nRead = file.Read(buffer.data(), static_cast<UINT>(nLength));
    file.Close();

    int nOffset = 0;
    // The walk is bounded by the bytes actually read, so neither a short read nor the 32 zero
    // bytes added to the buffer are taken for records.
    const int nEnd = static_cast<int>(nRead);
    while (nOffset + DC_HEADER_SIZE <= nEnd) {
        const BYTE* p = buffer.data() + nOffset;
        if (p[0] != 'C' || p[1] != 'H' || p[2] != 'K')
            break;
        // Bytes 20 to 23 form a little-endian number: 40 01 00 00 in hex gives 0x140, or 320. It
        // is only tested for zero here; the step to the next chunk uses nTotal from LoadFromBlock.
        const int nHeaderSize = p[20] | (p[21] << 8) | (p[22] << 16) | (p[23] << 24);
        if (nHeaderSize == 0)
            break;
        CDataChunk record;
        int nTotal = 0;
        CString strProblem;
        // Damaged entries are mended below.
        if (!record.LoadFromBlock(p, nEnd - nOffset, &nTotal, &strProblem, TRUE) || nTotal <= 0) {
            // A record that runs past the file ends the walk; what was read
            // before stays.
            break;
        }
        // A failed checksum ends the walk, as the rest of the block is then not read; a CRS_CFG
        // record accepted earlier stays in m_Record.
        if (!record.CheckCRC(FALSE, TRUE)) {
            CString text;
            text.Format("Bad CRC on page chunk: %s.", record.GetName().GetString());
            ErrorBox(text);
            break;
        }
        // Chunks with other names are stepped over. For a match the unread state is cleared first,
        // so that it describes the record kept now and not an earlier one of the same name.
        if (record.GetName() == "CRS_CFG") {
            m_UnreadRecord.clear();
            m_AsLoaded.clear();
            m_bAsLoadedKnown = FALSE;
            if (record.HasDamagedEntries()) {
                // Told as a page record's damage is; every setting behind the
                // damage is read.
                record.ReportBadVersion();
                // The modified flag is put back after the damaged entries are dropped, so this
                // mending leaves the flag as it was loaded.
                const BOOL bStoredModified = record.IsModified();
                int nUnread = 0;
                record.DropDamagedEntries(FALSE, &nUnread);
                record.SetModified(bStoredModified);
                // The raw bytes are kept only when something stayed unreadable. If nUnread is 0,
                // m_UnreadRecord stays empty and SaveSettings writes the mended record in the
                // normal way.
                if (nUnread > 0)
                    m_UnreadRecord.assign(p, p + nTotal);
            }
            m_Record = record;
        }
        // nTotal is above zero here, because the load test broke off otherwise, so the loop moves
        // forward each time.
        nOffset += nTotal;
    }
}

// An id the record lacks leaves the caller's value alone, which is how a default survives in a
// course that does not store that setting.
void CCourseSettings::LoadInt(int nId, int& nValue)
{
    int n = 0;
    if (m_Record.GetInt(nId, n))
        nValue = n;
}

void CCourseSettings::LoadUInt(int nId, UINT& nValue)
{
    int n = 0;
    // The record holds signed numbers and the cast keeps the bits: a stored -1 becomes 4294967295,
    // which for a width the limit check in UpdateDataChunk then turns into 640.
    if (m_Record.GetInt(nId, n))
        nValue = static_cast<UINT>(n);
}

// With bKeepWhenMissing FALSE a missing id empties the string, so a folder or recipient taken from
// the profile does not pass for one this course asked for. The title is loaded with TRUE and keeps
// its default.
void CCourseSettings::LoadString(int nId, CString& str, BOOL bKeepWhenMissing)
{
    CString value;
    if (m_Record.LookupString(nId, value))
        str = value;
    else if (!bKeepWhenMissing)
        str.Empty();
}

// Direction 1 copies the members into m_Record; any other value copies m_Record into the members.
// A setting added to one half needs its line in the other, or it is lost on saving or on loading.
void CCourseSettings::UpdateDataChunk(int nDirection)
{
    if (nDirection == 1) {
        m_Record.SetInt(CRS_WIDTH, static_cast<int>(m_nWidth));
        m_Record.SetInt(CRS_HEIGHT, static_cast<int>(m_nHeight));
        m_Record.SetInt(CRS_SCREEN_MODE, static_cast<int>(m_nScreenMode));
        m_Record.SetInt(CRS_BACKGROUND, static_cast<int>(m_crBackground));
        m_Record.SetInt(CRS_COMPRESS, m_bCompressPages);
        m_Record.SetInt(CRS_WRITER_PW_ON, m_bWriterPassword);
        // Checksums are unsigned but stored as int with the same bits: 0xFFFFFFFF goes in as -1
        // and the cast on loading restores it.
        m_Record.SetInt(CRS_WRITER_PW_CRC, static_cast<int>(m_dwWriterPasswordCrc));
        m_Record.SetInt(CRS_READER_PW_ON, m_bReaderPassword);
        m_Record.SetInt(CRS_READER_PW_CRC, static_cast<int>(m_dwReaderPasswordCrc));
        m_Record.SetInt(CRS_TRACK, m_bTrack);
        m_Record.SetInt(CRS_ENCRYPT, m_bEncryptData);
        m_Record.SetInt(CRS_INCLUDE_KEY, m_bIncludeKey);
        m_Record.SetInt(CRS_EXTENDED_INFO, m_bExtendedInfo);
        m_Record.SetString(CRS_SCORE_DIR, m_strScoreDir);
        m_Record.SetInt(CRS_SEND_EMAIL, m_bSendEmail);
        m_Record.SetString(CRS_EMAIL_RECIPIENT, m_strEmailRecipient);
        m_Record.SetInt(CRS_SEND_FTP, m_bSendFtp);
        m_Record.SetString(CRS_FTP_ADDRESS, m_strFtpAddress);
        m_Record.SetString(CRS_FTP_USER, m_strFtpUser);
        m_Record.SetString(CRS_FTP_PASSWORD, m_strFtpPassword);
        m_Record.SetInt(CRS_FTP_ALLOW_PLAIN, m_bFtpAllowPlain);
        m_Record.SetString(CRS_TITLE, m_strTitle);
        DWORD d[4];
        m_CourseGuid.GetDWords(d[0], d[1], d[2], d[3]);
        for (int i = 0; i < 4; ++i)
            m_Record.SetInt(CRS_GUID + i, static_cast<int>(d[i]));
        return;
    }

    // A course without a settings record keeps every default.
    if (m_Record.GetUsedLength() == 0)
        return;
    LoadUInt(CRS_WIDTH, m_nWidth);
    LoadUInt(CRS_HEIGHT, m_nHeight);
    LoadUInt(CRS_SCREEN_MODE, m_nScreenMode);
    // n starts with the current colour, so a missing id writes the same colour back. The two
    // checksums below are loaded in the same way.
    int n = static_cast<int>(m_crBackground);
    LoadInt(CRS_BACKGROUND, n);
    m_crBackground = static_cast<COLORREF>(n);
    LoadInt(CRS_COMPRESS, m_bCompressPages);
    LoadInt(CRS_WRITER_PW_ON, m_bWriterPassword);
    n = static_cast<int>(m_dwWriterPasswordCrc);
    LoadInt(CRS_WRITER_PW_CRC, n);
    m_dwWriterPasswordCrc = static_cast<DWORD>(n);
    LoadInt(CRS_READER_PW_ON, m_bReaderPassword);
    n = static_cast<int>(m_dwReaderPasswordCrc);
    LoadInt(CRS_READER_PW_CRC, n);
    m_dwReaderPasswordCrc = static_cast<DWORD>(n);
    LoadInt(CRS_TRACK, m_bTrack);
    LoadInt(CRS_INCLUDE_KEY, m_bIncludeKey);
    LoadInt(CRS_EXTENDED_INFO, m_bExtendedInfo);
    LoadInt(CRS_ENCRYPT, m_bEncryptData);
    LoadString(CRS_TITLE, m_strTitle, TRUE);
    LoadString(CRS_SCORE_DIR, m_strScoreDir, FALSE);
    LoadInt(CRS_SEND_EMAIL, m_bSendEmail);
    LoadString(CRS_EMAIL_RECIPIENT, m_strEmailRecipient, FALSE);
    LoadInt(CRS_SEND_FTP, m_bSendFtp);
    LoadString(CRS_FTP_ADDRESS, m_strFtpAddress, FALSE);
    LoadString(CRS_FTP_USER, m_strFtpUser, FALSE);
    LoadString(CRS_FTP_PASSWORD, m_strFtpPassword, FALSE);
    LoadInt(CRS_FTP_ALLOW_PLAIN, m_bFtpAllowPlain);

    // Mode and size are reset together so that they keep matching: a stored 1600 x 1200 with mode
    // 6 becomes 640 x 480 with mode 0, not a custom mode of a clipped size.
    if (m_nScreenMode > 6 || m_nWidth > 1280 || m_nHeight > 1024) {
        m_nScreenMode = 0;
        m_nWidth = 640;
        m_nHeight = 480;
    }

    DWORD d[4];
    // Each quarter of the GUID starts from the present one, so a missing id among 20026 to 20029
    // keeps just that quarter.
    m_CourseGuid.GetDWords(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i) {
        int w = static_cast<int>(d[i]);
        LoadInt(CRS_GUID + i, w);
        d[i] = static_cast<DWORD>(w);
    }
    m_CourseGuid.SetDWords(d[0], d[1], d[2], d[3]);

    // What the settings just read make of the record, for SaveSettings to
    // know them unchanged.
    if (!m_UnreadRecord.empty() && !m_bAsLoadedKnown) {
        // m_Record is borrowed to build the comparison bytes and restored afterwards. The nested
        // call has direction 1 and returns before this point. The snapshot has to come after the
        // limit check and the GUID, since it must hold the values SaveSettings would write, and it
        // needs the same UpdateCRC call to match byte for byte.
        const CDataChunk read = m_Record;
        UpdateDataChunk(1);
        m_Record.UpdateCRC(TRUE);
        int nSize = 0;
        std::unique_ptr<BYTE[]> block(m_Record.GetHandle(&nSize));
        if (block) {
            m_AsLoaded.assign(block.get(), block.get() + nSize);
            m_bAsLoadedKnown = TRUE;
        }
        m_Record = read;
    }
}

// Brings the record up to date from the members and writes it to the sub-file. In Reader mode or
// without a store nothing is written and the result is still TRUE, so TRUE does not prove that a
// write took place.
BOOL CCourseSettings::SaveSettings()
{
    if (!IsWriterMode() || !m_pStore)
        return TRUE;
    UpdateDataChunk(1);
    m_Record.UpdateCRC(TRUE);
    int nSize = 0;
    std::unique_ptr<BYTE[]> block(m_Record.GetHandle(&nSize));
    // A record with bytes that could not be read stays as it was read while
    // no setting changed: the settings would write defaults over them.
    if (block && m_bAsLoadedKnown && !m_UnreadRecord.empty() && m_AsLoaded.size() == static_cast<size_t>(nSize) &&
        std::equal(m_AsLoaded.begin(), m_AsLoaded.end(), block.get())) {
        // The members still give the bytes of the snapshot, so the block is swapped for the record
        // as first read, with its own length. The sizes were compared first, which keeps
        // std::equal within the block.
        nSize = static_cast<int>(m_UnreadRecord.size());
        block.reset(new BYTE[m_UnreadRecord.size()]);
        std::copy(m_UnreadRecord.begin(), m_UnreadRecord.end(), block.get());
    }

    // The new record is written over the old one and only then is the
    // sub-file cut to its length: a write that fails leaves the old record
    // readable instead of an empty sub-file. The store's exceptions end
    // here as a failed save.
    auto report = [](const char* pszFormat) {
        CString text;
        text.Format(pszFormat, g_szCourseSettingsFile);
        ErrorBox(text);
        return FALSE;
    };
    CPmtSubFile sub(m_pStore);
    try {
        // An existing sub-file is opened and written over from its start; one is created only when
        // opening fails.
        BOOL bOpen = sub.Open(g_szCourseSettingsFile);
        if (!bOpen)
            bOpen = sub.Create(g_szCourseSettingsFile);
        if (!bOpen || !block)
            return report("Can't open %s.");
        // A short write counts as a failure and skips the cut. When 700 bytes replace 900, the
        // last 200 old bytes stay behind the new record until SetLength removes them.
        BOOL bWritten = sub.Write(block.get(), nSize) == nSize;
        if (bWritten)
            bWritten = sub.SetLength(nSize);
        sub.Close();
        if (!bWritten)
            return report("Can't write %s.");
        // The save counts as done only once the store itself has been flushed, after the sub-file
        // is closed.
        if (!m_pStore->Flush())
            return report("Can't write %s.");
    } catch (CException* e) {
        // An exception caught by pointer belongs to the handler and has to be released with
        // Delete.
        e->Delete();
        return report("Can't write %s.");
    }
    return TRUE;
}

// Only stores the values, unchecked; ApplyDisplay must follow for the view to take them.
void CCourseSettings::SetScreenSize(UINT nWidth, UINT nHeight, UINT nMode)
{
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nScreenMode = nMode;
}

// The view gets the size in every case; bCheck adds the messages about the screen.
void CCourseSettings::ApplyDisplay(BOOL bCheck)
{
    if (m_pView)
        m_pView->SetScreenSize(m_nWidth, m_nHeight, m_nScreenMode);
    if (!bCheck)
        return;
    const DisplayInfo display = g_displayProbe();
    CString text;
    if (m_nScreenMode != SCREEN_NOT_LIMITED) {
        if (!IsWriterMode()) {
            // A reader needs a screen at least as large as the course, an author a larger one in
            // both directions. On a 1024 x 768 screen a 1024 x 768 course warns only the author.
            if (display.cx < m_nWidth || display.cy < m_nHeight) {
                text.Format("This course is best viewed with\na Windows display size of %u x %u", m_nWidth, m_nHeight);
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            }
        } else if (display.cx <= m_nWidth || display.cy <= m_nHeight) {
            text.Format("This course is best authored with a\nWindows display size larger than %u x %u", m_nWidth,
                        m_nHeight);
            AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION, "AuthorScreenSize");
        }
    }
    // Depths below 8 bits and of exactly 8 bits have their own messages; deeper screens give none.
    if (display.nBitsPerPixel < 8) {
        AppMessageBox("It is recommended to run this program with at\nleast a 256 color VGA display and driver.\n"
                      "Images will not be displayed correctly.",
                      MB_OK, "ScreenColorDepth");
    } else if (display.nBitsPerPixel == 8) {
        AppMessageBox("It appears that this computer is running in\n256 color mode.  Some images may appear washed\n"
                      "out, and text window transparancy will be disabled.",
                      MB_OK, "ScreenColorDepth256");
    }
    // 96 pixels per inch is the normal Windows scale and ends the check. 120 is reported as large
    // fonts, and any other value, such as 144, as a non-standard size.
    if (display.nLogPixelsX == 96)
        return;
    if (display.nLogPixelsX == 120) {
        AppMessageBox("The Windows system font is set to LARGE FONTS.\nLarge font systems are NOT SUPPORTED.  All\n"
                      "dialog box controls will be displayed incorrectly.\nPlease reconfigure Windows to use SMALL FONTS.",
                      MB_OK | MB_ICONSTOP, "LargeFonts");
    } else {
        AppMessageBox("Windows is configured to use a NON-STANDARD system\nfont size. Only Small Font systems are "
                      "supported.  All\ndialog box controls will be displayed incorrectly.\nPlease reconfigure "
                      "Windows to use SMALL FONTS.",
                      MB_OK | MB_ICONSTOP, "StrangeFonts");
    }
}

/*
 * Lets the Windows multimedia I/O functions read a member of the course store as if it were a
 * file. MCIIOBuffer::Open reserves a slot for a store, and MakeName builds a name whose extension
 * selects that slot's procedure. The procedure passes each message through Dispatch to Handle,
 * which works on the slot's CAppFile. The slots are shared by the whole process, and TableLock is
 * held while a message is handled and while a slot is reserved or released. A buffer must stay
 * open for as long as a device uses its name.
 */
#include "media/MciIo.h"

#include "foundation/GlobalHelpers.h"
#include "platform/core/Exception.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The mutex is recursive because a message may arrive on a thread that is still inside Dispatch;
// with a plain mutex that thread would block on itself.
std::recursive_mutex& TableLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The thread of the call of procedures 0 to 2 in progress, if any.
std::thread::id g_busyThread;

// An I/O procedure is not told which slot it serves, so each slot gets its own instantiation with
// the number built in.
template <int N>
LRESULT SlotProcedure(LPSTR lpmmioinfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    return CMciIoTable::Get().Dispatch(N, reinterpret_cast<LPMMIOINFO>(lpmmioinfo), uMsg, lParam1, lParam2);
}

// The order matters: entry i must carry the number i, as the constructor installs it under the
// code of slot i.
const LPMMIOPROC kProcedures[MCIIO_PROC_COUNT] = {
    &SlotProcedure<0>, &SlotProcedure<1>, &SlotProcedure<2>, &SlotProcedure<3>, &SlotProcedure<4>,
    &SlotProcedure<5>, &SlotProcedure<6>, &SlotProcedure<7>, &SlotProcedure<8>, &SlotProcedure<9>,
};

// Three base-32 digits of the slot number.
CString Digits(int n)
{
    char text[9] = {};
    return EncodeBase32(LONG(n), 3, text);
}

} // namespace

CMciIoTable& CMciIoTable::Get()
{
    static CMciIoTable table;
    return table;
}

CMciIoTable::CMciIoTable()
{
    for (int i = 0; i < MCIIO_SLOT_COUNT; ++i) {
        MciIoSlot& slot = m_Slots[i];
        // Three digits and a space fill the four characters of a FOURCC, so slot 7 gets "007 ".
        // Slots from 10 on receive a code but no procedure.
        std::snprintf(slot.szCode, sizeof slot.szCode, "%s ", Digits(i).GetString());
        if (i < MCIIO_PROC_COUNT) {
            if (mmioInstallIOProc(mmioStringToFOURCC(slot.szCode, 0), kProcedures[i], MMIO_INSTALLPROC)) {
                slot.bInstalled = 1;
            } else {
                CString text;
                text.Format("Can't install MCI-IO Proc #%u", unsigned(i));
                AfxMessageBox(text, MB_OK | MB_ICONSTOP);
            }
        }
    }
}

CMciIoTable::~CMciIoTable()
{
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    for (MciIoSlot& slot : m_Slots) {
        if (slot.bInstalled) {
            // The procedure is removed before the file is closed, so that no further message is
            // routed to a slot being emptied. Slots whose installation failed are passed over.
            slot.bInstalled = 0;
            mmioInstallIOProc(mmioStringToFOURCC(slot.szCode, 0), nullptr, MMIO_REMOVEPROC);
        }
        if (slot.pFile) {
            if (slot.bOpen)
                slot.pFile->Close();
            delete slot.pFile;
            slot.pFile = nullptr;
        }
        slot.pStore = nullptr;
        slot.bOpen = slot.bReserved = 0;
        slot.lPosition = 0;
    }
}

LRESULT CMciIoTable::Dispatch(int nSlot, LPMMIOINFO pInfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    // A message for a slot that no buffer holds, for instance after MCIIOBuffer::Close, is
    // answered with -1.
    if (nSlot < 0 || nSlot >= MCIIO_SLOT_COUNT || !m_Slots[nSlot].bReserved)
        return -1;
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    if (nSlot > 2)
        return Handle(nSlot, pInfo, uMsg, lParam1, lParam2);
    // Procedures 0 to 2 count the calls in progress. A call entered again
    // on the thread that is already inside one goes on: waiting for itself
    // would never end. (Calls of other threads wait on the lock above.)
    const bool reentered = m_nInProgress > 0 && g_busyThread == std::this_thread::get_id();
    if (reentered)
        ++m_nReentries;
    ++m_nInProgress;
    // The outer caller's id is put back on the way out. For one nested call the depth goes 1, 2,
    // 1, 0 and m_nReentries rises by one; Handle runs either way.
    const std::thread::id previous = g_busyThread;
    g_busyThread = std::this_thread::get_id();
    const LRESULT result = Handle(nSlot, pInfo, uMsg, lParam1, lParam2);
    g_busyThread = previous;
    --m_nInProgress;
    return result;
}

LRESULT CMciIoTable::Handle(int nSlot, LPMMIOINFO pInfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2)
{
    MciIoSlot& slot = m_Slots[nSlot];
    // This stands as the failure answer unless a case below sets another.
    LRESULT result = -1;
    switch (uMsg) {
    case MMIOM_READ:
        if (pInfo && slot.pFile && slot.bOpen && lParam1 && lParam2 > 0) {
            // The position advances by what was delivered, not by what was asked: 4096 bytes
            // requested with 1000 left return 1000 and move it by 1000. lDiskOffset must follow,
            // since the multimedia system relies on the procedure to maintain it.
            const UINT got = slot.pFile->Read(reinterpret_cast<void*>(lParam1), UINT(lParam2));
            slot.lPosition += LONG(got);
            pInfo->lDiskOffset = slot.lPosition;
            pInfo->wErrorRet = got;
            result = LRESULT(got);
        } else if (pInfo && slot.pFile && slot.bOpen) {
            // A request for no bytes, or without a buffer, on an open file reads 0 bytes and is no
            // error.
            result = 0;
        }
        break;
    case MMIOM_WRITE:
    case MMIOM_WRITEFLUSH:
        result = -1;
        break;
    case MMIOM_SEEK:
        if (pInfo && slot.pFile && slot.bOpen && lParam2 >= 0 && lParam2 <= 2) {
            const UINT from = lParam2 == 0 ? CFile::begin : lParam2 == 1 ? CFile::current : CFile::end;
            LONG at = -1;
            // An exception must not escape into the multimedia system that called the procedure,
            // so it becomes the -1 result and the position stays as it was. A seek of -100 from
            // the end of a 1000-byte member gives 900.
            try {
                at = slot.pFile->Seek(LONG(lParam1), from);
            } catch (CException* e) {
                e->Delete();
            }
            if (at >= 0) {
                slot.lPosition = at;
                pInfo->lDiskOffset = at;
                pInfo->wErrorRet = UINT(at);
                result = at;
            }
        }
        break;
    case MMIOM_OPEN: {
        // A second open of an open slot succeeds without touching the file or its position.
        if (slot.bOpen) {
            result = 0;
            break;
        }
        const char* pszName = reinterpret_cast<const char*>(lParam1);
        if (!pInfo || !pszName)
            break;
        if (pInfo->dwFlags & MMIO_DELETE) {
            result = 0;
            break;
        }
        // The first plus sign ends the prefix: "000.000+clip.avi" yields "clip.avi", and later
        // plus signs belong to the member name. A name without one is refused.
        const char* plus = std::strchr(pszName, '+');
        if (!plus)
            break;
        // Media are only read: the course is never written through here.
        const UINT mode = CFile::modeRead;
        if (!slot.pFile) {
            slot.pFile = new CAppFile();
            slot.pFile->SetMode(APPFILE_SUBFILE_OR_DISK);
        }
        std::snprintf(slot.szName, sizeof slot.szName, "%s", plus + 1);
        if (slot.pFile->OpenFile(slot.pStore, slot.szName, mode)) {
            slot.bOpen = 1;
            slot.lPosition = 0;
            result = 0;
        } else {
            // With the object gone, later read, seek and close messages find no file and return
            // -1.
            delete slot.pFile;
            slot.pFile = nullptr;
        }
        pInfo->lDiskOffset = 0;
        pInfo->wErrorRet = UINT(result);
        break;
    }
    case MMIOM_CLOSE:
        // Only the file is given up here. The slot stays reserved with its store, so a device can
        // open the name again.
        if (pInfo && slot.pFile) {
            if (slot.bOpen)
                slot.pFile->Close();
            delete slot.pFile;
            slot.pFile = nullptr;
            slot.bOpen = 0;
            slot.lPosition = 0;
            pInfo->lDiskOffset = 0;
            pInfo->wErrorRet = 0;
            result = 0;
        }
        break;
    case MMIOM_RENAME:
        result = MMIOERR_FILENOTFOUND;
        break;
    default:
        break;
    }
    slot.lLastResult = result;
    return result;
}

MCIIOBuffer::~MCIIOBuffer()
{
    Close();
}

int MCIIOBuffer::Open(CPmtStore* pStore)
{
    // A second Open reports the mistake and keeps the first reservation, whatever store was
    // passed.
    if (m_nSlot >= 0) {
        AfxMessageBox("MCI IO Buffer is already open.", MB_OK | MB_ICONSTOP);
        return m_nSlot;
    }
    CMciIoTable& table = CMciIoTable::Get();
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    for (int i = 0; i < MCIIO_SLOT_COUNT; ++i) {
        MciIoSlot& slot = table.Slot(i);
        if (slot.bReserved)
            continue;
        slot.bReserved = 1;
        slot.pStore = pStore;
        m_nSlot = i;
        m_strPrefix = Digits(i) + "+";
        return i;
    }
    // m_nSlot is still -1 here, so MakeName then returns the plain member name.
    return -1;
}

// May be called repeatedly; the destructor relies on this, since a buffer without a slot returns
// at once.
void MCIIOBuffer::Close()
{
    if (m_nSlot == -1)
        return;
    std::lock_guard<std::recursive_mutex> lock(TableLock());
    if (m_nSlot < 0 || m_nSlot >= MCIIO_SLOT_COUNT) {
        AfxMessageBox("~MCIIOBuffer: iThisBuf out of range.");
    } else {
        MciIoSlot& slot = CMciIoTable::Get().Slot(m_nSlot);
        if (slot.bReserved) {
            // The file must go before the reservation does. Open sets only bReserved and pStore,
            // so a file left behind would pass to the next buffer and still read from the old
            // store.
            if (slot.pFile) {
                if (slot.bOpen)
                    slot.pFile->Close();
                slot.bOpen = 0;
                delete slot.pFile;
                slot.pFile = nullptr;
            }
            slot.bReserved = 0;
            slot.pStore = nullptr;
        }
    }
    m_nSlot = -1;
    m_strPrefix.Empty();
}

CString MCIIOBuffer::MakeName(const CString& strMember) const
{
    if (m_nSlot < 0)
        return strMember;
    const CString digits = Digits(m_nSlot);
    // Slot 3 and "clip.avi" give "003.003+clip.avi". The multimedia system takes the extension
    // before the plus sign, pads it to "003 " and so finds the procedure installed under szCode.
    return digits + "." + digits + "+" + strMember;
}

CString MCIIOBuffer::GetProcedureCode() const
{
    if (m_nSlot < 0)
        return CString();
    return CMciIoTable::Get().Slot(m_nSlot).szCode;
}

// Reading media straight out of the course store: a table of 25 slots, ten
// of them with an I/O procedure installed under the codes "000 " to "009 ".
// MCIIOBuffer reserves a slot for a course store and makes the compound name
// ("000.000+clip.avi") under which a media device reads the member through
// the slot's procedure, in place, without a copy on disk.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "platform/media/Mmio.h"

class CAppFile;
class CPmtStore;

constexpr int MCIIO_SLOT_COUNT = 25;
constexpr int MCIIO_PROC_COUNT = 10;

struct MciIoSlot {
    CAppFile* pFile = nullptr;
    CPmtStore* pStore = nullptr;
    char szName[256] = {};
    int bOpen = 0;
    int bReserved = 0;
    char szCode[5] = {};
    int bInstalled = 0;
    LONG lPosition = 0;
    LRESULT lLastResult = 0;
};

// The process-wide table: built (its procedures installed) on first use,
// taken down (procedures removed, files closed) when the program ends.
class CMciIoTable {
public:
    static CMciIoTable& Get();
    ~CMciIoTable();
    MciIoSlot& Slot(int n) { return m_Slots[n]; }
    // The procedure of a slot, called by the media devices.
    LRESULT Dispatch(int nSlot, LPMMIOINFO pInfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2);
    // Calls of procedures 0 to 2 that found another call in progress.
    int GetReentryCount() const { return m_nReentries; }

private:
    CMciIoTable();
    LRESULT Handle(int nSlot, LPMMIOINFO pInfo, UINT uMsg, LPARAM lParam1, LPARAM lParam2);

    MciIoSlot m_Slots[MCIIO_SLOT_COUNT];
    int m_nInProgress = 0;
    int m_nReentries = 0;
};

class MCIIOBuffer {
public:
    MCIIOBuffer() = default;
    virtual ~MCIIOBuffer();
    MCIIOBuffer(const MCIIOBuffer&) = delete;
    MCIIOBuffer& operator=(const MCIIOBuffer&) = delete;

    // Reserves the first free slot for the store; its index, -1 when all
    // are taken.
    int Open(CPmtStore* pStore);
    // Frees the slot (closing a member left open).
    void Close();
    // "ddd.ddd+member" for the slot's digits ddd.
    CString MakeName(const CString& strMember) const;
    CString GetProcedureCode() const;
    int GetSlot() const { return m_nSlot; }

private:
    int m_nSlot = -1;
    CString m_strPrefix;
};

// CWDPlay: plays the sound track of a film (AVI, MPEG, MOV) through the
// program's one wave-out device, the wave player's twin: the same buffers,
// pause, volume, position and media-stopped notification, with the samples
// read from the film's sound stream instead of a WAV file. The owner names
// the film (a disk file, or a member of the course through the store) and
// the stream (0 for its first sound stream); OpenStream tells whether it has
// a sound track to play. The samples are read through the program's file
// access as stored in the film, in any format the wave-out device plays.
#pragma once

#include "media/Wave.h"

#include <cstdint>
#include <vector>

class CWDPlay : public CWaveOutPlayer {
public:
    CWDPlay();
    ~CWDPlay() override;

    // Keeps the owner and makes the hidden window (any number of these
    // players may exist; the shared device keeps them from playing at once).
    BOOL Create(CWnd* pOwner);

    // 1 when the film has a usable sound stream (its format and length are
    // known then), else 0.
    int OpenStream();
    // The stream's length in samples.
    LONG GetLength() const { return m_lStreamLength; }
    LONG GetSampleSize() const { return m_lSampleSize; }

    // Set by the owner before OpenStream: the film and its sound stream.
    CString m_strAviFile;
    int m_nStreamIndex = 0;
    CPmtStore* m_pStore = nullptr;

protected:
    const char* PlayerName() const override { return "CWDPlay"; }
    BOOL OpenSource() override;
    const char* SourceError() const override { return "Error opening temporary AVI audio stream for read."; }
    void CloseSource() override;
    UINT ReadSource(char* pBuffer, UINT nMax) override;

private:
    // Reads the sound stream's samples and format (the film's own, as
    // stored); FALSE without one.
    BOOL ReadStream();

    std::vector<uint8_t> m_Samples;
    BOOL m_bStreamOpen = FALSE;
    LONG m_lStreamLength = 0;
    LONG m_lSampleSize = 0;
    LONG m_lCurrentSample = 0;
    LONG m_lEndSample = 0;
};

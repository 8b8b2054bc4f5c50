// CAudioElementWnd: a sound clip on a page: the media window's mode display
// and play bar for a sound file. Its record is a "VIDEO" record (type 11000)
// with the variables 11503 play bar, 11508 auto-play and 11510 repeat, by
// which a page load tells it from a film.
#pragma once

#include "media/MciElementWnd.h"

class CAudioElementWnd : public CMciElementWnd {
public:
    CAudioElementWnd();
    // The chooser for a new file; the file becomes the element's.
    int ChooseFile();

    // TRUE for a stored record that an audio element wrote.
    static BOOL IsAudioRecord(CDataChunk& record);

protected:
    DWORD KindStyles() const override;
    void OnSelect() override { ChooseFile(); }
};

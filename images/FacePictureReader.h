// Reads a button's face picture for the tracking button (which lives below
// the picture readers): any picture file the image element reads, scaled
// to the face.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CPmtStore;

// A bitmap of cx x cy holding the picture stretched over it; null when the
// file is no picture that gives pixels (metafiles and plotter files draw
// themselves and give none), or one too large to show, which is told once
// while the course in pStore is open.
HBITMAP ReadFacePicture(const CString& strFile, CPmtStore* pStore, int cx, int cy);

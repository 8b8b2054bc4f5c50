// Pictures decoded before, kept by the bytes they were decoded from. A
// reader decodes the same bytes to the same picture, and a reader's page
// shows the same pictures each time it is shown: the JPEG reader's
// 256-colour reduction and the PNG reader's decoding are done once per
// picture, not once per page change. Entries are found by their bytes
// (never by name), so a changed file is decoded again; the least recently
// used go when the kept pictures pass a few megabytes.
#pragma once

#include "platform/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace images {

// Which reader made a picture (the same bytes read by two readers give two
// pictures).
enum class PictureReader { Jpeg, Png };

struct DecodedPictureKey {
    PictureReader reader = PictureReader::Jpeg;
    uint64_t hash = 0;
    size_t length = 0;
    bool operator==(const DecodedPictureKey&) const = default;
};

// The key of a file's bytes for a reader.
DecodedPictureKey KeyOfBytes(PictureReader reader, const std::vector<BYTE>& bytes);

// A copy of the picture decoded from these bytes (new[], the caller's), or
// FALSE when there is none, or when the copy and the nHeld bytes its reader
// holds already would pass the picture budget (the reader then decodes, and
// its decoding is refused).
// pbInPart: whether the picture was decoded from a file that ended before
// it did (as it was kept).
BOOL FindDecodedPicture(const DecodedPictureKey& key, BYTE** ppDib, int* pnSize, uint64_t nHeld = 0,
                        BOOL* pbInPart = nullptr);
// Keeps a copy of a picture decoded from the key's bytes; bInPart: its file
// ended before the picture did.
void KeepDecodedPicture(const DecodedPictureKey& key, const BYTE* pDib, int nSize, BOOL bInPart = FALSE);
// Drops every kept picture.
void ForgetDecodedPictures();
// How many pictures were found kept so far (tests watch that a page shown
// again decodes nothing).
int DecodedPicturesFound();

} // namespace images

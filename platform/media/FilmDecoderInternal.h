// Films decoded with FFmpeg's libraries (MediaEngineFilm.cpp), part of the
// sound and film engine module.
#pragma once

#include "platform/media/MediaEngineInternal.h"

#include <QUrl>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {

// The film at the local file of the url, loading (see Film): its pictures
// are decoded on a thread of its own, its sound goes to the default audio
// output when withSound. Times count from its first picture.
std::unique_ptr<Film> OpenDecodedFilm(const QUrl& url, bool withSound, bool upsideDown, FilmEvents events);

// The whole sound track of the film as 16-bit samples (one or two
// channels) at its own rate; false when it has none that can be decoded.
bool DecodeFilmSound(const QUrl& url, int& sampleRate, int& channels, std::vector<uint8_t>& samples);

} // namespace platform::media

#!/usr/bin/env bash
# Remakes the seed files of the fuzz targets that outside producers make
# (run from fuzz/corpus; made once on Debian 12 and committed as they came
# out). Needs sox, ffmpeg, pstoedit (with ghostscript) and inkscape;
# none of them is needed to build or fuzz. Seeds in the program's own
# formats are written by the program's own code instead: by the targets
# themselves at the start of each run (BREVAL_SEED_OUT, see tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
src=sources
mkdir -p gdi_metafile gdi_enhmetafile images_wmf media_wave richtext_rtf text_terblock media_riffwave exchange_smtpreply

# Pictures: one drawing with lines, fills, an ellipse and text.
inkscape "$src/shapes.svg" --export-filename=images_wmf/inkscape-placeable.wmf
inkscape "$src/shapes.svg" --export-filename=gdi_enhmetafile/inkscape.emf
pstoedit -f emf "$src/shapes.ps" gdi_enhmetafile/pstoedit.emf
# The metafile itself, without the 22-byte header of a placeable file.
tail -c +23 images_wmf/inkscape-placeable.wmf > gdi_metafile/inkscape-plain.wmf
cp gdi_metafile/inkscape-plain.wmf images_wmf/inkscape-plain.wmf

# Sounds: 20 ms each.
sox -n -r 8000 -c 1 -b 8 media_wave/sox-8bit-mono.wav synth 0.02 sine 440
sox -n -r 11025 -c 2 -b 16 media_wave/sox-16bit-stereo.wav synth 0.02 sine 440 sine 660
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.02" \
  -c:a adpcm_ima_wav media_wave/ffmpeg-ima-adpcm.wav
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.02" \
  -metadata title=Tone -c:a pcm_s16le media_wave/ffmpeg-with-list.wav

# Rich text: the RTF reader's test files (tests/platform/richtext/data) and
# the same text as the editor's stored block, a 32-bit length before it.
cp ../../tests/platform/richtext/data/pandoc-sample.rtf richtext_rtf/
cp ../../tests/platform/richtext/data/libreoffice-sample.rtf richtext_rtf/
python3 - <<'PY'
import struct
rtf = open("richtext_rtf/pandoc-sample.rtf", "rb").read()
open("text_terblock/pandoc-sample.blk", "wb").write(struct.pack("<I", len(rtf)) + rtf)
PY

# The wave player's RIFF reading: half a second each, and an IMA ADPCM file
# cut short inside its data chunk.
sox -n -r 11025 -c 1 -b 8 media_riffwave/tone-11k-mono-8.wav synth 0.5 sine 440
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=0.5" \
  -c:a adpcm_ms media_riffwave/tone-22k-msadpcm.wav
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=0.5" \
  -c:a adpcm_ima_wav "${TMPDIR:-/tmp}/ima-$$.wav"
head -c 2000 "${TMPDIR:-/tmp}/ima-$$.wav" > media_riffwave/truncated-ima.wav
rm -f "${TMPDIR:-/tmp}/ima-$$.wav"

# Mail replies as a real SMTP server sends them (aiosmtpd 1.4.3, Debian's
# python3-aiosmtpd, run by Debian's own Python).
/usr/bin/python3 "$src/smtp_replies.py" exchange_smtpreply

#!/bin/sh
# Makes the media fixtures of the media tests with outside producers (sox,
# ffmpeg, python3's own MIDI bytes writer below). Run once from this folder;
# the results are committed.
set -e
# Wave files: a 440 Hz tone of 0.5 s.
sox -n -r 11025 -c 1 -b 8 -e unsigned-integer tone-11k-mono-8.wav synth 0.5 sine 440
sox -n -r 22050 -c 2 -b 16 -e signed-integer tone-22k-stereo-16.wav synth 0.5 sine 440
sox -n -r 44100 -c 1 -b 16 -e signed-integer tone-44k-mono-16.wav synth 0.5 sine 440
sox -n -r 11025 -c 2 -b 8 -e unsigned-integer tone-11k-stereo-8.wav synth 0.5 sine 440
sox -n -r 22050 -c 1 -e ms-adpcm tone-22k-msadpcm.wav synth 0.5 sine 440
sox -n -r 22050 -c 1 -e ima-adpcm tone-22k-imaadpcm.wav synth 0.5 sine 440
# Films: 160x120 at 10 fps, 0.5 s red, 0.5 s green, 0.5 s blue.
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=10:d=0.5 -f lavfi -i color=c=lime:s=160x120:r=10:d=0.5 \
  -f lavfi -i color=c=blue:s=160x120:r=10:d=0.5 -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1.5 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -map 3:a \
  -c:v mjpeg -q:v 3 -c:a pcm_s16le -ac 1 rgb-sound.avi
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=25:d=0.5 -f lavfi -i color=c=lime:s=160x120:r=25:d=0.5 \
  -f lavfi -i color=c=blue:s=160x120:r=25:d=0.5 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -c:v mpeg1video -q:v 2 -muxdelay 0 -muxpreload 0 -f mpeg rgb.mpg
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=10:d=0.5 -f lavfi -i color=c=lime:s=160x120:r=10:d=0.5 \
  -f lavfi -i color=c=blue:s=160x120:r=10:d=0.5 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -c:v mjpeg -q:v 3 rgb.mov
# A MIDI file: four quarter notes on a piano at 120 bpm (2 s).
python3 - <<'PY'
import struct
ev = b'\x00\xc0\x00'
for n in (60, 64, 67, 72):
    ev += b'\x00\x90' + bytes([n, 100]) + b'\x83\x60\x80' + bytes([n, 0])
ev += b'\x00\xff\x2f\x00'
track = b'MTrk' + struct.pack('>I', len(ev)) + ev
open('notes.mid', 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 480) + track)
PY
ffmpeg -v error -y -f lavfi -i color=c=red:s=32x24:r=10:d=0.5 -f lavfi -i sine=frequency=440:sample_rate=11025:duration=0.5 \
  -map 0:v -map 1:a -c:v mjpeg -q:v 3 -c:a pcm_s16le -ac 2 stereo-sound.avi
# A film of 3 s in Microsoft Video 1 with 8-bit PCM sound, 15 pictures a
# second: 1 s red, 1 s green, 1 s blue.
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=15:d=1 -f lavfi -i color=c=lime:s=160x120:r=15:d=1 \
  -f lavfi -i color=c=blue:s=160x120:r=15:d=1 -f lavfi -i sine=frequency=440:sample_rate=8000:duration=3 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -map 3:a \
  -c:v msvideo1 -c:a pcm_u8 -ac 1 rgb-msvideo1.avi
# A film of 3 s in MPEG-1 with MPEG audio layer 2 sound (a program stream),
# 25 pictures a second: 1 s red, 1 s green, 1 s blue.
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=25:d=1 -f lavfi -i color=c=lime:s=160x120:r=25:d=1 \
  -f lavfi -i color=c=blue:s=160x120:r=25:d=1 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3.2 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -map 3:a -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 64k \
  -f mpeg rgb-sound.mpg
# A film that opens (its length, size and first pictures are sound) but
# stops with a stream error while it plays: 6 s of Motion-JPEG at 10
# pictures a second with 8-bit sound, 2 s each red, green and blue, in a
# QuickTime file whose table of picture sizes is then damaged: picture 55
# (5.5 s in) is said to be 256 MB. The demuxer reaches it only once the film
# has played about 2.5 s and then stops with "This file is invalid and
# cannot be played."
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=10:d=2 -f lavfi -i color=c=lime:s=160x120:r=10:d=2 \
  -f lavfi -i color=c=blue:s=160x120:r=10:d=2 -f lavfi -i sine=frequency=440:sample_rate=4000:duration=6 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -map 3:a -c:v mjpeg -q:v 3 -c:a pcm_u8 -ac 1 \
  rgb-sound-damaged.mov
python3 - <<'PY'
import struct
data = bytearray(open('rgb-sound-damaged.mov', 'rb').read())
stsz = data.find(b'stsz')  # the video track comes first
entry = stsz + 16 + 4 * 55
data[entry:entry + 4] = struct.pack('>I', 0x10000000)
open('rgb-sound-damaged.mov', 'wb').write(data)
PY
# A film whose body is damaged: 6 s of Microsoft Video 1 at 15 pictures a
# second with 8-bit sound, 2 s each red, green and blue, with the size its
# index gives the 16th picture (at 1 s) overwritten with 16 MB. It opens and
# plays its first second, and its stream then ends, 5 s short of its length.
ffmpeg -v error -y -f lavfi -i color=c=red:s=160x120:r=15:d=2 -f lavfi -i color=c=lime:s=160x120:r=15:d=2 \
  -f lavfi -i color=c=blue:s=160x120:r=15:d=2 -f lavfi -i sine=frequency=440:sample_rate=4000:duration=6 \
  -filter_complex '[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]' -map '[v]' -map 3:a -c:v msvideo1 -c:a pcm_u8 -ac 1 \
  rgb-msvideo1-cut.avi
idx1=$(grep -obUa idx1 rgb-msvideo1-cut.avi | tail -n 1 | cut -d: -f1)
entry=$(grep -obUa 00dc rgb-msvideo1-cut.avi | awk -F: -v from="$idx1" '$1 > from' | sed -n 16p | cut -d: -f1)
printf '\377\377\377\000' | dd of=rgb-msvideo1-cut.avi bs=1 seek=$((entry + 12)) conv=notrunc status=none
# FFmpeg reads that film's body whole without the index: the film broken
# off a third of the way into its body is the one that cannot be played to
# its end (it opens, plays and then meets the end of its data mid-picture).
size=$(stat -c %s rgb-msvideo1-cut.avi)
head -c $((size / 3)) rgb-msvideo1-cut.avi > rgb-msvideo1-broken.avi
# Short healthy films, red at 160x120: MPEG-1 program streams of one
# picture, 0.05 s, 0.7 s and 1 s (the last also with MPEG audio layer 2
# sound), and Motion-JPEG AVI files of 0.7 s and of 1 s with PCM sound.
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=1 -frames:v 1 -c:v mpeg1video -r 30 -an short-1frame.mpg
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=0.05 -c:v mpeg1video -r 30 -an short-0.05s.mpg
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=0.7 -c:v mpeg1video -r 30 -an short-0.7s.mpg
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=1 -c:v mpeg1video -r 30 -an short-1s.mpg
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=1 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 \
  -c:v mpeg1video -r 30 -c:a mp2 -b:a 64k short-1s-sound.mpg
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=0.7 -c:v mjpeg -q:v 3 -r 30 -an short-0.7s.avi
ffmpeg -v error -y -f lavfi -i color=red:s=160x120:d=1 -f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 \
  -c:v mjpeg -q:v 3 -r 30 -c:a pcm_s16le -ac 1 short-1s-sound.avi
# Uncompressed planar 4:2:2 and NV12 pictures in AVI files.
ffmpeg -v error -y -f lavfi -i testsrc=s=32x24:d=0.3:r=10 -c:v rawvideo -pix_fmt yuv422p undecodable-422p.avi
ffmpeg -v error -y -f lavfi -i testsrc=s=32x24:d=0.3:r=10 -c:v rawvideo -pix_fmt nv12 undecodable-nv12.avi
# The same in NV21 pictures, which the platform does not recognise at all:
# the film loads without pictures and fails only once it is played.
ffmpeg -v error -y -f lavfi -i testsrc=s=32x24:d=0.3:r=10 -c:v rawvideo -pix_fmt nv21 undecodable-nv21.avi
# Film pictures of four quadrants in each uncompressed kind the film
# converter reads, at odd sizes, with rows padded (make_pictures.py), and
# the same in packed 4:2:2 as ffmpeg writes it (at an even size: ffmpeg gives
# the last column of an odd width a colour from beyond the picture).
python3 make_pictures.py
# Films that cannot be shown: pictures of a kind no decoder knows (Motion
# JPEG with its kind renamed), and Motion JPEG whose pictures are damaged
# through and through.
ffmpeg -v error -y -f lavfi -i testsrc=s=32x24:d=0.3:r=10 -c:v mjpeg undecodable-kind.avi
LC_ALL=C perl -pi -e 's/MJPG/QXZ1/g' undecodable-kind.avi
ffmpeg -v error -y -f lavfi -i testsrc=s=32x24:d=0.3:r=10 -c:v mjpeg -bsf:v noise=amount=1 undecodable-mjpeg.avi
for kind in yuyv uyvy; do
  ffmpeg -v error -y -f lavfi -i "color=black:s=16x12:r=10:d=0.3,format=rgb24,geq=r='255*(lt(X,W/2)*lt(Y,H/2)+gte(X,W/2)*gte(Y,H/2))':g='255*gte(X,W/2)':b='255*gte(Y,H/2)'" \
    -pix_fmt ${kind}422 -c:v rawvideo quad-16x12-$kind-ffmpeg.avi
done
# The same in uncompressed pictures of 8 bits a pixel with a palette, which
# ffmpeg stores top row first (a negative height in the picture header).
ffmpeg -v error -y -f lavfi -i "color=black:s=16x12:r=10:d=0.3,format=rgb24,geq=r='255*(lt(X,W/2)*lt(Y,H/2)+gte(X,W/2)*gte(Y,H/2))':g='255*gte(X,W/2)':b='255*gte(Y,H/2)'" \
  -pix_fmt pal8 -c:v rawvideo quad-16x12-pal8-ffmpeg.avi
# Uncompressed films as ffmpeg writes them, rows not padded (planar 4:2:0
# at 5x3, grey at 17x9).
ffmpeg -v error -y -f lavfi -i testsrc=s=5x3:d=0.3:r=10 -c:v rawvideo -pix_fmt yuv420p unpadded-i420.avi
ffmpeg -v error -y -f lavfi -i testsrc=s=17x9:d=0.3:r=10 -c:v rawvideo -pix_fmt gray unpadded-y8.avi
# Films whose decoder gives planar 4:2:2 pictures (GStreamer's Y42B, rows
# padded): MPEG-2 4:2:2 in AVI files, three pictures of the four quadrants
# at odd sizes, drawn in Y'CbCr as in
# tests/platform/media/picture/data/make_fixtures.sh (each colour sample
# takes the quadrant of the first pixel it covers), coded at the finest
# quantiser. (In an MPEG program stream, GStreamer's demuxer warns of a
# division by zero when the film is sought.)
for size in 17x13 1x1 4097x8; do
  w=${size%x*}
  h=${size#*x}
  quadrant="st(0,lt(2*X/SW,$w));st(1,lt(2*Y/SH,$h));if(ld(1),if(ld(0),RED,GREEN),if(ld(0),BLUE,WHITE))"
  luma=$(echo "$quadrant" | sed 's/RED/81/;s/GREEN/145/;s/BLUE/41/;s/WHITE/235/')
  cb=$(echo "$quadrant" | sed 's/RED/90/;s/GREEN/54/;s/BLUE/240/;s/WHITE/128/')
  cr=$(echo "$quadrant" | sed 's/RED/240/;s/GREEN/34/;s/BLUE/110/;s/WHITE/128/')
  ffmpeg -v error -y -f lavfi -i "nullsrc=s=$size:r=25:d=0.12,format=yuv422p,geq=lum='$luma':cb='$cb':cr='$cr'" \
    -c:v mpeg2video -pix_fmt yuv422p -q:v 1 -g 1 quad-$size-yuv422p.avi
done
# ffmpeg's test pattern (sharp edges in every colour) as Motion JPEG in
# 4:4:4, 4:2:2 and 4:2:0, with ffmpeg's own decode of the first two
# pictures as raw RGB, 160x120 each (ffmpeg 5.1); and the same decode of the
# sample course's test card (resources/sample/media/media-testcard.avi,
# 4:4:4).
for p in 444 422 420; do
  ffmpeg -v error -y -f lavfi -i testsrc=s=160x120:d=3:r=10 -c:v mjpeg -pix_fmt yuvj${p}p testcard-$p.avi
  ffmpeg -v error -y -i testcard-$p.avi -frames:v 2 -f rawvideo -pix_fmt rgb24 testcard-$p.rgb
done
ffmpeg -v error -y -i ../../../resources/sample/media/media-testcard.avi -frames:v 2 -f rawvideo -pix_fmt rgb24 \
  sample-testcard.rgb
# Films larger than a page (1600x1200) and far smaller than a usable play
# bar (4x4), three frames of one colour each as Motion JPEG: placed on a
# page they fit it, and keep a play bar a learner can use.
ffmpeg -v error -y -f lavfi -i color=0x3070c0:s=1600x1200:d=0.3:r=10 -c:v mjpeg -q:v 5 -an big-1600x1200-mjpeg.avi
ffmpeg -v error -y -f lavfi -i color=0xc03030:s=4x4:d=0.3:r=10 -c:v mjpeg -pix_fmt yuvj444p -q:v 5 -an tiny-4x4-mjpeg.avi

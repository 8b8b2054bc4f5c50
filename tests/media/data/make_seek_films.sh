#!/bin/sh
# Makes the films of the seek tests with ffmpeg, and their picture times as
# ffprobe reads them (seek-frames.txt: film, picture number, time stamp).
# Each picture is ffmpeg's moving test picture with its number in a grey
# strip along its bottom sixth: the left half at 20 + 20 x its units, the
# right half at 20 + 20 x its tens (luma). Run once from this folder; the
# results are committed.
set -e
strip='gte(Y\,H*5/6)'
numbered="testsrc2=size=352x288:rate=25:duration=2,geq=lum='if($strip\,if(lt(X\,W/2)\,20+20*mod(N\,10)\,20+20*mod(floor(N/10)\,10))\,lum(X\,Y))':cb='if($strip\,128\,cb(X\,Y))':cr='if($strip\,128\,cr(X\,Y))'"

# A video CD film with sound: its stream starts at 0.47 s and its first
# picture at 0.48 s, a key picture every 15.
ffmpeg -v error -y -f lavfi -i "$numbered" -f lavfi -i sine=frequency=440:duration=2 -target pal-vcd seek-vcd.mpg
# MPEG-1 at a fixed quantiser in an MPEG program stream: its packs let the
# player (GStreamer's demuxer) estimate no length; a key picture every 12.
ffmpeg -v error -y -f lavfi -i "$numbered" -c:v mpeg1video -q:v 3 -f mpeg seek-q3.mpg
# A tall narrow film (64 x 640): red above, blue below.
ffmpeg -v error -y -f lavfi -i color=c=red:s=64x320:r=10:d=1 -f lavfi -i color=c=blue:s=64x320:r=10:d=1 \
  -filter_complex '[0:v][1:v]vstack' -c:v mjpeg -q:v 3 tall-64x640.avi
: > seek-frames.txt
for film in seek-vcd.mpg seek-q3.mpg; do
  ffprobe -v error -select_streams v -show_entries frame=pts_time -of csv=p=0 "$film" | grep -v '^$' |
    awk -F, -v film="$film" '{ printf "%s %d %s\n", film, NR - 1, $1 }' >> seek-frames.txt
done

#!/bin/sh
# Makes the films of the play-bar tests (FilmBarTest) with ffmpeg, and the
# times of their pictures as ffprobe reads them (bar-frames.txt: film,
# picture number, time stamp in showing order). Each picture is ffmpeg's
# moving test picture with its number in a grey strip along its bottom
# sixth, in three thirds: from the left its units, tens and hundreds, each
# at 20 + 20 x the digit (luma). Run once from this folder; the results are
# committed.
set -e
strip='gte(Y\,H*5/6)'
digit='20+20*mod(floor(N/if(lt(X\,W/3)\,1\,if(lt(X\,W*2/3)\,10\,100)))\,10)'
numbered() { # seconds
  echo "testsrc2=size=352x288:rate=25:duration=$1,geq=lum='if($strip\,$digit\,lum(X\,Y))':cb='if($strip\,128\,cb(X\,Y))':cr='if($strip\,128\,cr(X\,Y))'"
}
# A video CD film of 8 s with sound (a key picture every 15, B-pictures).
ffmpeg -v error -y -f lavfi -i "$(numbered 8)" -f lavfi -i sine=frequency=440:duration=8 -target pal-vcd bar-vcd.mpg
# MPEG-1 of 10 s in groups of 50 pictures with 3 B-pictures between
# references, in a program stream.
ffmpeg -v error -y -f lavfi -i "$(numbered 10)" -c:v mpeg1video -q:v 4 -g 50 -bf 3 -f mpeg bar-gop50.mpg
# MPEG-2 in a DVD program stream, 2 B-pictures, MP2 sound.
ffmpeg -v error -y -f lavfi -i "$(numbered 6)" -f lavfi -i sine=frequency=330:duration=6 \
  -c:v mpeg2video -q:v 4 -bf 2 -c:a mp2 -f vob bar-mpeg2.vob
# Time stamps that start at 5 s.
ffmpeg -v error -y -f lavfi -i "$(numbered 6)" -c:v mpeg1video -q:v 3 -output_ts_offset 5 -f mpeg bar-late.mpg
# Time stamps that jump 3 s on after picture 50: two program streams one
# after the other, the second's stamps set 3 s later than they follow on.
ffmpeg -v error -y -f lavfi -i "$(numbered 4),trim=end_frame=51" -c:v mpeg1video -q:v 3 -f mpeg jump-a.tmp
ffmpeg -v error -y -f lavfi -i "$(numbered 4),trim=start_frame=51,setpts=PTS-STARTPTS" -c:v mpeg1video -q:v 3 \
  -output_ts_offset 5.58 -f mpeg jump-b.tmp
cat jump-a.tmp jump-b.tmp > bar-jump.mpg
rm -f jump-a.tmp jump-b.tmp
# 2 s with B-pictures and MP2 sound.
ffmpeg -v error -y -f lavfi -i "$(numbered 2)" -f lavfi -i sine=frequency=550:duration=2 \
  -c:v mpeg1video -q:v 3 -bf 2 -c:a mp2 -f mpeg bar-bframes.mpg
# Motion JPEG in AVI, and MPEG-4 with B-pictures in QuickTime, 3 s each.
ffmpeg -v error -y -f lavfi -i "$(numbered 3)" -c:v mjpeg -q:v 4 bar-mjpeg.avi
ffmpeg -v error -y -f lavfi -i "$(numbered 3)" -c:v mpeg4 -q:v 4 -bf 2 bar-mpeg4.mov
: > bar-frames.txt
for film in bar-vcd.mpg bar-gop50.mpg bar-mpeg2.vob bar-late.mpg bar-jump.mpg bar-bframes.mpg bar-mjpeg.avi bar-mpeg4.mov; do
  ffprobe -v error -select_streams v -show_entries frame=pts_time -of csv=p=0 "$film" | grep -v '^$' | tr -d , |
    awk -F, -v film="$film" '{ printf "%s %d %s\n", film, NR - 1, $1 }' >> bar-frames.txt
done

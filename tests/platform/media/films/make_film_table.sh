#!/bin/sh
# Makes the table of films of FilmTableTest with ffmpeg, into the folder
# given (the build runs it), and the times of their pictures as ffprobe
# reads them (frames.txt: film, picture number, time stamp in showing
# order). Each picture is ffmpeg's moving test picture with its number in a
# grey strip along its bottom sixth, in three thirds: from the left its
# units, tens and hundreds, each at 20 + 20 x the digit (luma).
#
# The table covers every value of each axis, not their whole product:
# containers MPEG-1 and MPEG-2 program streams, transport stream, AVI,
# QuickTime, MP4, Matroska and WebM; a key picture every 1, 12 or 300
# pictures or only one; no B-pictures or two; 0.44 s or 3 s (13 s for the
# key picture every 300, so that there are two); time stamps from 0 or
# late. Names: <codec>-g<spacing>-b<B-pictures>-<length>-<start>.<ext>
# (spacing 0: one key picture).
set -e
out="$1"
mkdir -p "$out"
cd "$out"
strip='gte(Y\,H*5/6)'
digit='20+20*mod(floor(N/if(lt(X\,W/3)\,1\,if(lt(X\,W*2/3)\,10\,100)))\,10)'
numbered() { # seconds
  echo "testsrc2=size=352x288:rate=25:duration=$1,geq=lum='if($strip\,$digit\,lum(X\,Y))':cb='if($strip\,128\,cb(X\,Y))':cr='if($strip\,128\,cr(X\,Y))'"
}
# film name seconds late codec-and-spacing-arguments... (late: the stamps
# start 5 s in)
film() {
  name=$1 seconds=$2 late=$3
  shift 3
  offset=""
  [ "$late" = late ] && offset="-output_ts_offset 5"
  ffmpeg -nostdin -v error -y -f lavfi -i "$(numbered "$seconds")" "$@" $offset "part-$name" 2>&1
  mv "part-$name" "$name"
}
one=100000 # a spacing longer than any film: one key picture
mpeg1() { echo "-c:v mpeg1video -q:v 3 -g $1 -bf $2 -f mpeg"; }
mpeg2() { echo "-c:v mpeg2video -q:v 3 -g $1 -bf $2"; }
x264() { echo "-c:v libx264 -preset ultrafast -crf 18 -g $1 -keyint_min $1 -sc_threshold 0 -bf $2 -pix_fmt yuv420p"; }
mpeg4() { echo "-c:v mpeg4 -q:v 3 -g $1 -bf $2"; }

# MPEG-1 program streams (the films that stood on their first picture).
film mpeg1-g0-b0-3s-0.mpg 3 0 $(mpeg1 $one 0)
film mpeg1-g0-b2-0.44s-late.mpg 0.44 late $(mpeg1 $one 2)
film mpeg1-g12-b2-3s-late.mpg 3 late $(mpeg1 12 2)
film mpeg1-g1-b0-0.44s-0.mpg 0.44 0 $(mpeg1 1 0)
film mpeg1-g300-b2-13s-0.mpg 13 0 $(mpeg1 300 2)
# MPEG-2 program streams.
film mpeg2-g0-b2-3s-0.vob 3 0 $(mpeg2 $one 2) -f vob
film mpeg2-g12-b0-0.44s-late.vob 0.44 late $(mpeg2 12 0) -f vob
# Transport streams (their stamps start 1.4 s in as it is).
film mpeg2-g0-b0-3s-late.ts 3 late $(mpeg2 $one 0) -f mpegts
film h264-g12-b2-3s-0.ts 3 0 $(x264 12 2) -f mpegts
# AVI.
film mpeg4-g0-b0-3s-0.avi 3 0 $(mpeg4 $one 0)
film mjpeg-g1-b0-0.44s-0.avi 0.44 0 -c:v mjpeg -q:v 3
film mpeg4-g12-b2-3s-0.avi 3 0 $(mpeg4 12 2)
# QuickTime and MP4.
film mpeg4-g12-b2-0.44s-late.mov 0.44 late $(mpeg4 12 2)
film h264-g0-b2-3s-0.mov 3 0 $(x264 $one 2)
film h264-g1-b0-3s-late.mp4 3 late $(x264 1 0)
film h264-g0-b2-0.44s-0.mp4 0.44 0 $(x264 $one 2)
# Matroska and WebM.
film h264-g12-b0-3s-late.mkv 3 late $(x264 12 0)
film mpeg4-g0-b2-0.44s-0.mkv 0.44 0 $(mpeg4 $one 2)
film h264-g300-b0-13s-late.mkv 13 late $(x264 300 0)
film vp9-g0-b0-3s-0.webm 3 0 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 20 -b:v 0 -g $one
film vp8-g12-b0-0.44s-late.webm 0.44 late -c:v libvpx -deadline realtime -cpu-used 8 -crf 8 -b:v 2M -g 12

: > frames.tmp
for name in *.mpg *.vob *.ts *.avi *.mov *.mp4 *.mkv *.webm; do
  # A picture without a time of its own (the last of an AVI film with
  # B-pictures) comes one picture after the one before.
  ffprobe -v error -select_streams v -show_entries frame=pts_time,best_effort_timestamp_time -of csv=p=0 "$name" |
    grep -v '^$' | awk -F, -v film="$name" '{
      t = $1 != "N/A" && $1 != "" ? $1 : $2
      if (t == "N/A" || t == "") t = last + step
      if (NR > 1) step = t - last
      last = t
      printf "%s %d %.6f\n", film, NR - 1, t }' >> frames.tmp
done
mv frames.tmp frames.txt

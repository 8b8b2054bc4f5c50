#!/bin/sh
# Makes the planar 4:2:2 pictures of the film picture tests with ffmpeg
# (5.1): one picture each, written as ffmpeg's raw video writer lays it out
# (-f rawvideo: the brightness plane, then Cb and Cr of half the width
# rounded up and the full height, rows not padded). Run once from this
# folder; the results are committed.
#
# quad-WxH-yuv422p.yuv: four quadrants, red top left, green top right, blue
# bottom left, white bottom right (a single pixel is red), in BT.601
# video-range values; each colour sample takes the quadrant of the first
# pixel it covers. They are drawn in Y'CbCr by the geq filter on a null
# source: the colour source rounds an odd width down for 4:2:2 (17 to 16)
# and refuses 1x1 ("Picture size 0x1 is invalid"), and a picture drawn in
# RGB and converted gets, in the last colour column of an odd width, a
# colour averaged with one from beyond the picture.
set -e
for size in 17x13 1x1 4097x4; do
  w=${size%x*}
  h=${size#*x}
  quadrant="st(0,lt(2*X/SW,$w));st(1,lt(2*Y/SH,$h));if(ld(1),if(ld(0),RED,GREEN),if(ld(0),BLUE,WHITE))"
  luma=$(echo "$quadrant" | sed 's/RED/81/;s/GREEN/145/;s/BLUE/41/;s/WHITE/235/')
  cb=$(echo "$quadrant" | sed 's/RED/90/;s/GREEN/54/;s/BLUE/240/;s/WHITE/128/')
  cr=$(echo "$quadrant" | sed 's/RED/240/;s/GREEN/34/;s/BLUE/110/;s/WHITE/128/')
  ffmpeg -v error -y -f lavfi -i "nullsrc=s=$size:r=1:d=1,format=yuv422p,geq=lum='$luma':cb='$cb':cr='$cr'" \
    -frames:v 1 -pix_fmt yuv422p -f rawvideo quad-$size-yuv422p.yuv
done
# smptebars-4097x4-yuv422p.yuv: ffmpeg's colour bars across 4097 pixels,
# the seven bars of 75% (grey, yellow, cyan, green, magenta, red, blue,
# left to right, 586 pixels each and the last 581) in the top two rows,
# and 100% white from x=732 to 1463 in the bottom row.
ffmpeg -v error -y -f lavfi -i smptebars=s=4097x4:r=1:d=1 -frames:v 1 -pix_fmt yuv422p -f rawvideo \
  smptebars-4097x4-yuv422p.yuv

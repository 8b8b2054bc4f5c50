#!/bin/sh
# Makes the wide films of the chooser's tests (AudioFileDialogTest) with
# ffmpeg: 1 s of 320 x 80 at 10 pictures a second, red on the left half
# and blue on the right, as MP4 (H.264) and WebM (VP8). Run once from this
# folder; the results are committed.
set -e
wide="color=c=red:s=160x80:r=10:d=1[a];color=c=blue:s=160x80:r=10:d=1[b];[a][b]hstack"
ffmpeg -v error -y -f lavfi -i "$wide" -c:v libx264 -preset ultrafast -crf 20 -pix_fmt yuv420p wide-320x80.mp4
ffmpeg -v error -y -f lavfi -i "$wide" -c:v libvpx -crf 10 -b:v 200k wide-320x80.webm

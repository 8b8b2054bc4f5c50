#!/bin/sh
# Films of the kinds the store knows nothing of (MP4), for the mend's tests
# of healthy courses: made once with ffmpeg 5.1 (Debian 12) and committed.
# Each ends in its muxer's tag, as films made by ffmpeg do. Run in this
# folder.
set -e
ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=10 -t 1 -c:v libx264 -pix_fmt yuv420p h264.mp4
ffmpeg -v error -y -f lavfi -i testsrc2=size=80x60:rate=12 -t 2 -c:v mpeg4 -q:v 8 mpeg4.mp4
ffmpeg -v error -y -f lavfi -i smptebars=size=48x32:rate=5 -f lavfi -i sine=frequency=440:duration=1 -t 1 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 32k -shortest sound.mp4

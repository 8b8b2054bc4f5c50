#!/bin/sh
# The pictures of the media sample the store's mend tests damage, made once
# with ImageMagick (Debian 12) and committed. The films and the sound come
# from tests/media/data and resources/sample/media. Run in this folder.
set -e
convert -size 200x150 -seed 11 plasma:red-blue -type TrueColor BMP3:TITLE.BMP
convert -size 120x90 -seed 12 plasma:green-yellow -type TrueColor BMP3:HOTSPOT.BMP
convert -size 120x120 -seed 13 plasma:fuchsia-cyan -alpha set -channel A -evaluate set 60% +channel -define png:color-type=6 ALPHA.PNG
convert -size 160x120 -seed 14 plasma:orange-navy -colors 64 ANIM.GIF

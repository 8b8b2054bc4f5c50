#!/bin/sh
# Makes the pictures of this folder that are small on disk and ask for
# hundreds of megabytes once decoded, for the picture budget. Run once here;
# the results are committed. Debian 12's ImageMagick 6.9.11 (/usr/bin/convert)
# and ffmpeg 5.1 (/usr/bin/ffmpeg); the cut files keep the first bytes of the
# whole picture, which is made on the way and not kept.
set -eu
IM=/usr/bin/convert
FF="/usr/bin/ffmpeg -loglevel error -y -f lavfi -i color=c=0x3366aa:s=8000x8000 -frames:v 1"

# 8000 x 8000 RGB in one colour (the stranger's-pages road test).
$IM -size 8000x8000 xc:'#3366aa' -define png:compression-level=9 png24:png_8000x8000.png
# 9000 x 9000 RGB in one colour, about 260 KB: past the largest picture
# the program builds (kMaxPicturePixels), whatever the budget has left.
# Debian's ImageMagick policy stops at 16K pixels a side and 128 MP: a
# policy of its own for the run.
policy=$(mktemp -d)
printf '<policymap><policy domain="resource" name="memory" value="4GiB"/><policy domain="resource" name="map" value="8GiB"/><policy domain="resource" name="disk" value="16GiB"/><policy domain="resource" name="area" value="1GP"/><policy domain="resource" name="width" value="100KP"/><policy domain="resource" name="height" value="100KP"/></policymap>\n' >"$policy/policy.xml"
MAGICK_CONFIGURE_PATH="$policy" $IM -size 9000x9000 xc:'#aa6633' -define png:compression-level=9 png24:png_9000x9000.png
rm -r "$policy"
# 8000 x 8000, 8-bit grey: 64 MB once decoded.
$FF -pix_fmt gray -pred none -compression_level 9 png_grey_8000x8000.png

# GIFs of one pixel on a logical screen of 8000 x 8000 and 4000 x 4000.
$IM -size 1x1 xc:red -page 8000x8000+0+0 gif:gif_screen_8000x8000.gif
$IM -size 1x1 xc:red -page 4000x4000+0+0 gif:gif_screen_4000x4000.gif

# JPEGs of 8000 x 8000, baseline and progressive, cut to 8 KB: the library
# sizes its buffers from the header, before the cut is reached.
$IM -size 8000x8000 xc:'#3366aa' -quality 75 jpg:- | head -c 8192 >jpeg_8000x8000_cut.jpg
$IM -size 8000x8000 xc:'#3366aa' -quality 75 -interlace Plane jpg:- | head -c 8192 >jpeg_progressive_8000x8000_cut.jpg

# A CMYK JPEG of 8000 x 8000 (as a print shop's picture comes), cut to 8 KB:
# its inks ask for a 24-bit copy of 192 MB besides the picture. Its pixel
# cache passes Debian's ImageMagick policy, so a policy of its own for this
# one run allows it.
policy=$(mktemp -d)
printf '<policymap><policy domain="resource" name="memory" value="4GiB"/><policy domain="resource" name="map" value="8GiB"/><policy domain="resource" name="disk" value="16GiB"/><policy domain="resource" name="area" value="1GP"/></policymap>\n' >"$policy/policy.xml"
MAGICK_CONFIGURE_PATH="$policy" $IM -size 8000x8000 xc:'#3366aa' -colorspace CMYK -quality 75 jpg:- | head -c 8192 >jpeg_cmyk_8000x8000_cut.jpg
rm -r "$policy"

# A palette TIFF of 6400 x 6400 (160 MB as 32-bit pixels, within a page's
# budget), deflated.
$IM -size 6400x6400 xc:'#3366aa' -type Palette -compress zip tiff:tiff_palette_6400x6400.tif

# BMPs of 8000 x 8000, 8-bit and 24-bit, uncompressed, cut to 4 KB.
$IM -size 8000x8000 xc:'#3366aa' -type Palette -compress None bmp3:- | head -c 4096 >bmp_8000x8000_cut.bmp
$IM -size 8000x8000 xc:'#3366aa' -type TrueColor -compress None bmp3:- | head -c 4096 >bmp_rgb_8000x8000_cut.bmp
# The same 8-bit picture run-length encoded (ImageMagick's choice for a
# palette BMP), cut to 4 KB, and its file and data sizes set to the cut
# (4096 and 3018 bytes): the data leaves most of the picture out.
$IM -size 8000x8000 xc:'#3366aa' -type Palette bmp3:- | head -c 4096 >bmp_rle_8000x8000_cut.bmp
printf '\000\020\000\000' | dd of=bmp_rle_8000x8000_cut.bmp bs=1 seek=2 conv=notrunc status=none
printf '\312\013\000\000' | dd of=bmp_rle_8000x8000_cut.bmp bs=1 seek=34 conv=notrunc status=none

# PCX of 8000 x 8000, one 8-bit plane (ffmpeg) and three (ImageMagick), cut
# to 4 KB.
$FF -pix_fmt pal8 -f image2 -c:v pcx - | head -c 4096 >pcx_8000x8000_cut.pcx
$IM -size 8000x8000 xc:'#3366aa' -type TrueColor pcx:- | head -c 4096 >pcx_rgb_8000x8000_cut.pcx

#!/bin/sh
# Makes the picture fixtures of the image reader tests with Debian's
# ImageMagick 6 (/usr/bin/convert) and Pillow (python3-pil). Run once in
# this folder; the results are committed.
set -eu
IM=/usr/bin/convert
PY=/usr/bin/python3

# The source: 16 x 8 pixels in four quadrants, red (top left), green (top
# right), blue (bottom left) and white (bottom right).
$PY - <<'PYEOF'
from PIL import Image
im = Image.new("RGB", (16, 8))
for y in range(8):
    for x in range(16):
        im.putpixel((x, y), [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)][(y >= 4) * 2 + (x >= 8)])
im.save("quad.png")
bw = Image.new("1", (16, 8))
for y in range(8):
    for x in range(16):
        bw.putpixel((x, y), 1 if (x >= 8) != (y >= 4) else 0)
bw.save("bw.png")
PYEOF

# BMP: every depth and compression.
$IM bw.png -type Bilevel BMP3:bmp_1bit.bmp
$IM quad.png -type Palette -colors 16 -define bmp:format=bmp3 -depth 4 BMP3:bmp_4bit.bmp
$IM quad.png -type Palette -compress RLE BMP3:bmp_rle8.bmp
$IM quad.png -define bmp:subtype=RGB565 BMP:bmp_16bit_565.bmp
$IM quad.png -type TrueColor BMP3:bmp_24bit.bmp
$IM quad.png -type TrueColorAlpha BMP:bmp_32bit.bmp
$IM quad.png -type TrueColor BMP2:bmp_core_24bit.bmp
$PY - <<'PYEOF'
from PIL import Image
Image.open("quad.png").convert("P", palette=Image.ADAPTIVE, colors=4).save("bmp_pil_8bit.bmp")
PYEOF

# GIF: depths, interlace, animation with local tables, transparency,
# disposal and loop counts.
$IM bw.png -type Bilevel gif_2colours.gif
$IM quad.png -colors 4 gif_4colours.gif
$IM quad.png gif_quad.gif
$IM quad.png -interlace GIF gif_interlaced.gif
$PY - <<'PYEOF'
from PIL import Image
# 64 colours on a 16 x 16 screen: an 8-bit frame buffer.
im = Image.new("RGB", (16, 16))
for y in range(16):
    for x in range(16):
        i = (y // 2) * 8 + (x // 2)
        im.putpixel((x, y), ((i * 4) % 256, (i * 16) % 256, 255 - i * 4))
im.save("gif_64colours.gif")
# Three frames, each with its own (local) colour table, 10/20/30 cs, loop 3.
frames = []
for colour in [(255, 0, 0), (0, 255, 0), (0, 0, 255)]:
    f = Image.new("RGB", (8, 8), colour)
    frames.append(f.convert("P", palette=Image.ADAPTIVE, colors=2))
frames[0].save("gif_anim_local_loop3.gif", save_all=True, append_images=frames[1:], duration=[100, 200, 300],
               loop=3, disposal=1)
# Endless loop; the second frame covers a 4 x 4 corner with a transparent
# hole and is disposed to the background.
base = Image.new("P", (8, 8), 1)
base.putpalette([0, 0, 0, 255, 255, 0, 0, 0, 255] + [0] * 759)
over = Image.new("P", (8, 8), 1)
over.putpalette([0, 0, 0, 255, 255, 0, 0, 0, 255] + [0] * 759)
for y in range(4):
    for x in range(4):
        over.putpixel((x, y), 2)
over.putpixel((1, 1), 0)
base.save("gif_anim_transparent_forever.gif", save_all=True, append_images=[over], duration=[50, 50], loop=0,
          transparency=0, disposal=[1, 2])
PYEOF
$IM -delay 10 -dispose Previous \( -size 8x8 xc:red \) -dispose Background \( -size 8x8 xc:lime \) -loop 0 gif_anim_im_dispose.gif
# Partial frames over the quadrants, as ImageMagick writes them with 2-colour
# local tables: left as they are; disposed to the background (with a
# transparent pixel); disposed to the picture before them.
$IM -delay 10 quad.png -dispose none \( -size 4x4 xc:yellow -set page +2+2 \) \( -size 4x4 xc:lime -set page +10+2 \) \
    -loop 0 -set page 16x8 gif_anim_im_local.gif
$IM -delay 10 -dispose none quad.png -dispose background \
    \( -size 4x4 xc:yellow -alpha set -fill none -draw "color 1,1 point" -set page +2+2 \) \
    -dispose none \( -size 4x4 xc:lime -set page +10+2 \) -loop 0 -set page 16x8 gif_anim_im_background.gif
$IM -delay 10 -dispose none quad.png -dispose previous \( -size 4x4 xc:yellow -set page +2+2 \) \
    -dispose none \( -size 4x4 xc:lime -set page +10+2 \) -loop 0 -set page 16x8 gif_anim_im_previous.gif
# A 16 x 16 picture of 256 colours (a global table of 256), then a whole
# frame of 32 colours and one of 256 other colours, each of which ImageMagick
# writes with a local table of its own.
$PY - <<'PYEOF'
def ppm(name, colour):
    with open(name, "wb") as out:
        out.write(b"P6\n16 16\n255\n")
        for i in range(256):
            out.write(bytes(colour(i)))
ppm("many256.ppm", lambda i: (i, (i * 7) % 256, 255 - i))
ppm("other256.ppm", lambda i: ((i * 3) % 256, 255 - i, (i * 11) % 256))
ppm("grad32.ppm", lambda i: ((i % 32) * 8, 255 - (i % 32) * 8, 128))
PYEOF
$IM -delay 10 many256.ppm grad32.ppm -loop 0 gif_anim_im_local32.gif
$IM -delay 10 many256.ppm other256.ppm -loop 0 gif_anim_im_local256.gif
rm many256.ppm other256.ppm grad32.ppm
# The same 256 colours on a 48 x 40 screen, disposed of to the background,
# then eight 2 x 2 frames of four colours each, 20 ms apart, each of which
# ImageMagick writes with a local table of its own: the global table's
# entries are no longer shown when the small frames come.
$PY - <<'PYEOF'
def ppm(name, w, h, colour):
    with open(name, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (w, h))
        for i in range(w * h):
            out.write(bytes(colour(i)))
ppm("many256.ppm", 16, 16, lambda i: (i, (i * 7) % 256, 255 - i))
for f in range(8):
    ppm("dot%d.ppm" % f, 2, 2, lambda i, f=f: ((f * 29 + i * 61) % 256, (f * 53 + i * 17 + 5) % 256,
                                                (f * 97 + i * 131 + 9) % 256))
PYEOF
dots=""
for f in 0 1 2 3 4 5 6 7; do
    dots="$dots ( dot$f.ppm -set page +$((4 + f * 5))+$((20 + (f % 3) * 6)) )"
done
# shellcheck disable=SC2086
$IM -delay 2 -dispose background many256.ppm -dispose none $dots -loop 0 -set page 48x40 gif_anim_im_dots.gif
rm many256.ppm dot?.ppm
# ImageMagick's own decode of every frame of its GIFs (NAME_N.pam, coalesced;
# alpha 0 where the picture leaves a pixel transparent).
for g in gif_anim_im_local gif_anim_im_background gif_anim_im_previous gif_anim_im_dispose \
         gif_anim_im_local32 gif_anim_im_local256 gif_anim_im_dots gif_2colours gif_4colours gif_quad gif_interlaced; do
    $IM $g.gif -coalesce PAM:${g}_%d.pam
done

# JPEG: colour, grey, progressive, 72 dpi.
$IM quad.png -quality 95 -density 72 -units PixelsPerInch jpeg_colour.jpg
$IM quad.png -colorspace Gray -quality 95 jpeg_grey.jpg
$IM quad.png -interlace JPEG -quality 95 jpeg_progressive.jpg
$IM -size 101x3 xc:gray50 -quality 90 jpeg_101wide.jpg
# A photograph of many colours: ImageMagick's built-in rose, 280 x 184.
$IM rose: -resize 400% -quality 90 jpeg_rose.jpg
# The plainest pictures a coder writes: 800 x 800 in one grey, with tables
# made for the picture (2 bits a block), and progressive (1 bit a block in
# each scan of first coefficients).
$IM -size 800x800 xc:gray50 -define jpeg:optimize-coding=true -quality 75 jpeg_plain_grey.jpg
$IM -size 800x800 xc:gray50 -interlace Plane -quality 75 jpeg_plain_progressive.jpg
# Ink pictures: ImageMagick writes CMYK as YCCK (Adobe transform 2), Pillow
# as plain CMYK with Adobe's inverted inks (transform 0). Beside each, the
# picture as ImageMagick itself decodes it.
$IM quad.png -colorspace CMYK -quality 95 jpeg_ycck_im.jpg
$PY - <<'PYEOF'
from PIL import Image
Image.open("quad.png").convert("CMYK").save("jpeg_cmyk_pil.jpg", quality=95)
PYEOF
$IM jpeg_ycck_im.jpg -colorspace sRGB jpeg_ycck_im.ppm
$IM jpeg_cmyk_pil.jpg -colorspace sRGB jpeg_cmyk_pil.ppm

# PNG: every colour type and depth.
$IM quad.png -define png:color-type=2 png_rgb8.png
$IM quad.png -depth 16 -define png:color-type=2 png_rgb16.png
$IM quad.png -alpha set -channel A -evaluate set 50% +channel -define png:color-type=6 png_rgba8.png
$IM quad.png -colorspace Gray -define png:color-type=0 -depth 8 png_grey8.png
$IM quad.png -colorspace Gray -define png:color-type=0 -depth 16 png_grey16.png
$IM bw.png -define png:color-type=0 -depth 1 png_grey1.png
$IM quad.png -colorspace Gray -define png:color-type=0 -define png:bit-depth=2 png_grey2.png
$IM quad.png -colorspace Gray -alpha set -define png:color-type=4 png_greyalpha.png
$IM quad.png -interlace PNG png_interlaced.png
$PY - <<'PYEOF'
from PIL import Image
q = Image.open("quad.png")
q.convert("P", palette=Image.ADAPTIVE, colors=4).save("png_pal2bit.png", bits=2)
q.convert("P", palette=Image.ADAPTIVE, colors=16).save("png_pal4bit.png", bits=4)
q.convert("P", palette=Image.ADAPTIVE, colors=256).save("png_pal8bit.png")
PYEOF

# GIF whose LZW strings run across row ends: 37 x 23 pixels of seven
# colours in diagonal bands three pixels wide, colour ((x / 3) + y) mod 7
# of red, green, blue, yellow, cyan, magenta, white.
$PY - <<'PYEOF'
pal = [(255,0,0),(0,255,0),(0,0,255),(255,255,0),(0,255,255),(255,0,255),(255,255,255)]
with open("gif_strings.ppm", "wb") as f:
    f.write(b"P6\n37 23\n255\n")
    for y in range(23):
        for x in range(37):
            f.write(bytes(pal[((x // 3) + y) % 7]))
PYEOF
$IM gif_strings.ppm gif_strings.gif
rm -f gif_strings.ppm
$IM gif_strings.gif -coalesce PAM:gif_strings_%d.pam

# TIFF: compressions, palette, grey, bilevel, tiles.
$IM quad.png -compress None tiff_none.tif
$IM quad.png -compress LZW tiff_lzw.tif
$IM quad.png -compress Zip tiff_deflate.tif
$IM quad.png -compress RLE tiff_packbits.tif
$IM quad.png -compress JPEG -quality 95 tiff_jpeg.tif
$IM quad.png -type Palette tiff_palette.tif
$IM quad.png -colorspace Gray tiff_grey.tif
$IM bw.png -type Bilevel -compress Group4 tiff_g4.tif
$IM quad.png -define tiff:tile-geometry=16x16 tiff_tiled.tif
# Small files of large pictures in one strip (or one strip a plane): the
# picture budget counts the strips the library decodes into as well.
$IM -size 8000x5000 xc:black -type TrueColor -depth 8 -compress zip -define tiff:rows-per-strip=5000 tiff_budget_one_strip.tif
$IM -size 6000x4200 xc:black -type TrueColor -depth 8 -compress zip -interlace plane -define tiff:rows-per-strip=4200 tiff_budget_planes.tif
$IM -size 3000x3000 xc:black -type TrueColor -depth 8 -compress zip -define tiff:rows-per-strip=3000 tiff_budget_fits.tif
$IM -size 3x2 xc:red tiff_3x2_red.tif

# PCX: monochrome, 256 colours, true colour.
$IM quad.png -type TrueColor pcx_24bit.pcx
$IM quad.png -type Palette pcx_im_8bit.pcx
$PY - <<'PYEOF'
from PIL import Image
Image.open("bw.png").save("pcx_1bit.pcx")
Image.open("quad.png").convert("P", palette=Image.ADAPTIVE, colors=4).save("pcx_8bit.pcx")
PYEOF

rm -f quad.png.tmp

# Plotter (HP-GL) files: GNU plotutils' graph (Debian package plotutils)
# draws two lines.
printf '0 0\n1 1\n2 0\n' | graph -T hpgl -g 0 > plt_graph.plt

# Damaged and empty pictures of every kind, in damaged/: ImageMagick's files
# (and the Inkscape metafiles above) cut short with head, or with bytes
# changed in place with dd; empty files made with : >. Each is a file that
# cannot be shown.
mkdir -p damaged
flip() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
$IM quad.png -resize 64x48 -type TrueColor BMP3:damaged/whole.bmp
$IM quad.png -resize 64x48 damaged/whole.gif
$IM quad.png -resize 64x48 -quality 90 damaged/whole.jpg
$IM quad.png -resize 64x48 -type Palette damaged/whole.pcx
$IM quad.png -resize 64x48 damaged/whole.png
$IM quad.png -resize 64x48 -compress LZW damaged/whole.tif
cp wmf_inkscape_placeable.wmf damaged/whole.wmf
cp emf_inkscape.emf damaged/whole.emf
cp plt_graph.plt damaged/whole.plt
for ext in bmp gif jpg pcx png tif wmf emf plt; do
  : > damaged/empty.$ext
done
for ext in bmp gif jpg pcx png tif wmf emf plt; do
  head -c 10 damaged/whole.$ext > damaged/cut.$ext
  cp damaged/whole.$ext damaged/flipped.$ext
done
flip damaged/flipped.bmp 0 'XX'           # not "BM"
flip damaged/flipped.gif 0 'XIF'          # not "GIF"
flip damaged/flipped.jpg 0 '\000\000'     # no start of image
flip damaged/flipped.pcx 0 '\005'         # not the PCX maker's byte
flip damaged/flipped.png 16 '\377\377\377\377' # an IHDR width past any limit (and a wrong check sum)
flip damaged/flipped.tif 0 'XX'           # no byte order
flip damaged/flipped.wmf 22 '\011\000'    # a metafile type of none
flip damaged/flipped.emf 0 '\002'         # not an EMF header record
dd if=/dev/zero of=damaged/flipped.plt bs=64 count=1 conv=notrunc status=none # its first 64 bytes lost to zeros
cp damaged/whole.bmp damaged/header.bmp
flip damaged/header.bmp 14 '\005'         # an information header of 5 bytes
head -c 200 damaged/whole.png > damaged/halfway.png
head -c 300 damaged/whole.tif > damaged/halfway.tif
# Cut inside their picture data, each still holding part of its picture.
head -c 4500 damaged/whole.bmp > damaged/partly.bmp
head -c 600 damaged/whole.gif > damaged/partly.gif
head -c 560 damaged/whole.jpg > damaged/partly.jpg
head -c 300 damaged/whole.pcx > damaged/partly.pcx
# A header of 6000 x 6000 pixels in 24-bit colour (108 MB of rows) with
# 1,000 bytes of them.
$IM -size 6000x6000 xc:navy -type TrueColor BMP3:damaged/big.bmp
head -c 1054 damaged/big.bmp > damaged/lying.bmp
rm damaged/big.bmp
# The whole JPEG (791 bytes) with its frame header's height and width
# changed to 8000 x 8000 in place; and Pillow's CMYK picture above (413
# bytes) claiming 2000 x 2000: headers that claim far more than their
# data can code.
sof() { LC_ALL=C grep -obUaP '\xff\xc0' "$1" | head -n 1 | cut -d: -f1; }
cp damaged/whole.jpg damaged/lying.jpg
flip damaged/lying.jpg $(( $(sof damaged/lying.jpg) + 5 )) '\037\100\037\100'
cp jpeg_cmyk_pil.jpg damaged/lying_cmyk.jpg
flip damaged/lying_cmyk.jpg $(( $(sof damaged/lying_cmyk.jpg) + 5 )) '\007\320\007\320'
rm damaged/whole.*
# Files of no kind the program shows, named as pictures: a text, and a PNG
# picture named as a text.
printf 'Notes for page 2\r\n' > damaged/notes.xyz
$IM quad.png -resize 64x48 PNG:damaged/quad.txt

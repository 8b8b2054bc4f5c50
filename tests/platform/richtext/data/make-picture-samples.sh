#!/bin/sh
# Makes the pictures and the RTF and HTML files with pictures that a text
# box is given by Text > Import and by a paste. Run once in this folder;
# the results are committed. ImageMagick 6.9.11 (Debian 12) and pandoc
# 2.17.1.1.
set -e
# Small pictures that fit any page.
convert -size 64x48 gradient:'#2060c0-#f0c020' bild-klein.png
convert -size 64x48 -seed 3 plasma:fractal bild-klein.jpg
# 7500 x 7500 in one colour: small files, 225 MB each as the text box
# holds a picture (32 bits a pixel), past what a page's pictures may take.
convert -size 7500x7500 xc:'#3080c0' -depth 8 PNG24:bild-gross.png
# 4600 x 4600: 85 MB, two of them pass what a page's pictures may take.
convert -size 4600x4600 xc:'#c08030' -depth 8 PNG24:bild-mittel.png
convert -size 4600x4600 xc:'#30c080' -depth 8 PNG24:bild-mittel-gruen.png
# CMYK JPEG, cut to 16 KB: its header still asks for the whole picture.
convert -size 7500x7500 xc:'#3080c0' -colorspace CMYK -quality 50 bild-cmyk-whole.jpg
head -c 16384 bild-cmyk-whole.jpg > bild-cmyk.jpg
rm bild-cmyk-whole.jpg
# RTF with the pictures inside (\pngblip, \jpegblip), and HTML with them
# inline as data: addresses, as a browser's or an editor's copy carries
# them.
for f in bilder-gross bilder-cmyk bilder-klein bilder-zwei; do
    pandoc -s "$f.md" -t rtf -o "$f.rtf"
    pandoc -s "$f.md" -t html --self-contained --metadata title=Bilder -o "$f.html"
done

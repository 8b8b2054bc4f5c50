#!/bin/sh
# Makes the plain-text and RTF files that Text > Import is tried with, in
# the encodings other programs write. Run once in this folder; the results
# are committed.
set -e
printf 'Grüße aus Köln … Курс\nZweite Zeile\n' > import-utf8.txt
printf '\357\273\277Grüße aus Köln … Курс\nZweite Zeile\n' > import-utf8-bom.txt
printf 'Grüße aus Köln …\r\nZweite Zeile\r\n' | iconv -f UTF-8 -t WINDOWS-1252 > import-cp1252.txt
pandoc -s import-greeting.md -t rtf -o import-greeting.rtf

#!/usr/bin/env bash
# cmake --install into a scratch prefix: the program, its modules, the help
# file, the sample course, the page templates, the desktop entry (checked by
# desktop-file-validate), the icon, and the course's MIME type, which must
# know a course by its first bytes as well as by its name (checked through
# the shared MIME database the install made in the prefix, as a file
# manager reads it), and courses open with the program.
#   check_install.sh BUILD_DIR
set -euo pipefail
trap 'echo "FAIL: the step at line $LINENO ended with $?"' ERR
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail=0
say() { echo "FAIL: $*"; fail=1; }

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }

for f in bin/brevalincoursia \
         lib/brevalincoursia/libbrevalincoursia_net.so lib/brevalincoursia/libbrevalincoursia_print.so \
         lib/brevalincoursia/libbrevalincoursia_web.so lib/brevalincoursia/libbrevalincoursia_media.so \
         share/brevalincoursia/help/brevalincoursia.html share/brevalincoursia/help/help.css \
         share/brevalincoursia/sample/Sample.QXC \
         share/brevalincoursia/TEMPLATE/Main/GROUP.DAT share/brevalincoursia/TEMPLATE/Main/TITLE.KXF \
         share/brevalincoursia/TEMPLATE/Main/PICTEXT.KXF share/brevalincoursia/TEMPLATE/Main/QUESTION.KXF \
         share/brevalincoursia/TEMPLATE/Main/PICTEXT/LAYOUT.PNG \
         share/applications/brevalincoursia.desktop share/mime/packages/brevalincoursia.xml \
         share/icons/hicolor/48x48/apps/brevalincoursia.png share/icons/hicolor/256x256/apps/brevalincoursia.png; do
  [ -f "$prefix/$f" ] || say "not installed: $f"
done
[ -x "$prefix/bin/brevalincoursia" ] || say "the program is not executable"

# The installed program runs from its place.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/brevalincoursia" --help | grep -q '^Usage: brevalincoursia' ||
  say "the installed program does not print its usage"

desktop-file-validate "$prefix/share/applications/brevalincoursia.desktop" || say "desktop entry not valid"
grep -qx 'Categories=Education;' "$prefix/share/applications/brevalincoursia.desktop" || say "not in Education"
grep -qx 'MimeType=application/x-brevalincoursia-course;' "$prefix/share/applications/brevalincoursia.desktop" ||
  say "the desktop entry does not open courses"

# The install brought the desktop's caches up to date itself.
[ -f "$prefix/share/mime/mime.cache" ] || say "no MIME cache made by the install"
[ -f "$prefix/share/applications/mimeinfo.cache" ] || say "no desktop entry cache made by the install"
files="$scratch/Übungen"
mkdir -p "$files"
cp "$prefix/share/brevalincoursia/sample/Sample.QXC" "$files/Kurs.QXC"
cp "$prefix/share/brevalincoursia/sample/Sample.QXC" "$files/kurs.qxc"
# No name to go by: the bytes alone.
cp "$prefix/share/brevalincoursia/sample/Sample.QXC" "$files/kurs-ohne-endung"
printf 'Plain notes, no course.\n' > "$files/notizen"
mkdir -p "$scratch/home"
type_of() {
  env HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_DATA_DIRS="$prefix/share:/usr/share" \
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
for f in Kurs.QXC kurs.qxc kurs-ohne-endung; do
  t="$(type_of "$files/$f")"
  [ "$t" = application/x-brevalincoursia-course ] || say "$f is $t, not a course"
done
# A file manager opens a course with the program.
app="$(env PATH="$prefix/bin:$PATH" HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
         XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_DIRS="$prefix/share:/usr/share" \
         gio mime application/x-brevalincoursia-course | sed -n 1p)"
case "$app" in
  *brevalincoursia.desktop) ;;
  *) say "courses do not open with the program: $app" ;;
esac
t="$(type_of "$files/notizen")"
[ "$t" != application/x-brevalincoursia-course ] || say "plain text taken for a course"

[ "$fail" = 0 ] && echo "install: all files in place, desktop entry valid, courses known by name and bytes"
exit "$fail"

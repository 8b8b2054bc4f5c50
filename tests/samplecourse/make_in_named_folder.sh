#!/usr/bin/env bash
# The sample course made and indexed in a folder whose name is beyond ASCII:
# its text and media are read from there and the course is written there.
#   make_in_named_folder.sh SOURCE_DIR MAKE_SAMPLE_COURSE INDEX_SAMPLE_COURSE
set -euo pipefail
source_dir="$1"
make_course="$2"
index_course="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/breval-test-sample-XXXXXX")"
trap 'rm -rf "$work"' EXIT
folder="$work/Übungen ä Документы"
mkdir -p "$folder"
cp -r "$source_dir/resources/sample" "$folder/Quelle"
export XDG_CONFIG_HOME="$work/profile" QT_QPA_PLATFORM=offscreen
course="$folder/Kürs.QXC"
"$make_course" "$folder/Quelle/Sample.kxf" "$course"
"$index_course" "$course" "$source_dir/resources/help/ExcludeList.txt"
# Every medium of the text's folder went into the course: the course is no
# smaller than they are together.
media_bytes=$(find "$folder/Quelle/media" -type f ! -name README.md ! -name '.*' -printf '%s\n' | awk '{s += $1} END {print s}')
course_bytes=$(stat -c %s "$course")
if [ "$course_bytes" -le "$media_bytes" ]; then
  echo "the course ($course_bytes bytes) is smaller than its media ($media_bytes bytes)" >&2
  exit 1
fi
echo "made $course ($course_bytes bytes)"

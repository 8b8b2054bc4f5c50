#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program:
#   ./run.sh [course.qxc]   (the course opens with the program's menu)
# Without a course it opens the sample course that the build makes.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${BUILD_DIR:-$top/build}"
"$top/tools/setup.sh"
"$top/tools/build.sh" --target brevalincoursia sample_course_file sample_media template_group
if [ "$#" -eq 0 ]; then
  # A copy, so that the one the build made stays as it was.
  mkdir -p "$build/run"
  cp "$build/sample/Sample.QXC" "$build/run/Sample.QXC"
  set -- "$build/run/Sample.QXC"
fi
# The course opens as File > Open opens it: with the program's menu.
exec "$build/app/brevalincoursia" --open "$@"

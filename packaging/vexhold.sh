#!/bin/sh
# Starts vexhold from any folder. The game loads bmp/ and xm/ from its current
# folder, so it runs inside the installed asset folder; both folders are
# found from where this script lies, so any install prefix works.
here=$(dirname "$(readlink -f "$0")")
prefix=$(cd "$here/.." && pwd)
cd "$prefix/share/vexhold" || {
    echo "vexhold: the game's pictures and music are missing ($prefix/share/vexhold)" >&2
    exit 1
}
exec "$prefix/lib/vexhold/vexhold" "$@"

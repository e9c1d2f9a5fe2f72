#!/bin/sh
# Starts vexhold from any folder. The game and its pictures and music are
# found from where this script lies (PREFIX/games/vexhold), so any install
# prefix works, through symlinks too.
prefix=$(dirname "$(dirname "$(readlink -f "$0")")")
data="$prefix/share/games/vexhold"
if [ ! -d "$data" ]; then
    echo "vexhold: the game's pictures and music are missing ($data)" >&2
    exit 1
fi
# An installed game shares the machine: it sleeps between ticks; and it
# pauses when its window loses focus, unless the player's settings say no.
exec "$prefix/lib/games/vexhold/vexhold" --data "$data" --low-power --pause-on-focus-loss "$@"

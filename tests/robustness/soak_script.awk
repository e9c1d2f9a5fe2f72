# Writes a long vexhold-replay script from a fixed seed: runs along the
# recorded four-item route (ending in the four-item vignette, watched to the
# end or left with Esc), and runs of random walking and jumping that may die
# in the spikes, each brought back to the menu at a known update.
# usage: awk -v seed=N -v updates=N -f soak_script.awk route_all_items.script
#
# Timing the game guarantees (see tests/replay): the splash ends into the
# menu at 121; Space in the menu at S starts the run at S+41; Esc in a run
# or a vignette at E gives the menu at E+1; the route reaches the exit 4014
# updates into the run and the four-item vignette lasts 3160.
#
# A random walk may die and come back to the menu, so it never presses Esc,
# Up or Down: Space in the menu can then only choose Start. It ends with a
# resync that works from either place: all keys released for 130 updates
# (any fall or death is over), Space (a jump on the spot, or a new run from
# the menu), 129 more released updates, then Esc ends the run.

BEGIN { routes = 0 }

/^[0-9]/ {
    if ($1 >= 163 && $1 < 4177) {
        keys = $2
        for (i = 3; i <= NF; ++i)
            keys = keys " " $i
        route_at[routes] = $1 - 163
        route_keys[routes] = keys
        ++routes
    }
}

function emit(t, what) {
    if (t <= last)
        t = last + 1
    print t " " what
    last = t
}

function pick_keys(   r) {
    r = rand()
    if (r < 0.15) return "-"
    if (r < 0.35) return "RIGHT"
    if (r < 0.55) return "LEFT"
    if (r < 0.70) return "RIGHT SPACE"
    if (r < 0.85) return "LEFT SPACE"
    if (r < 0.93) return "SPACE"
    if (r < 0.97) return "OTHER"
    return "MOUSE RIGHT"
}

# From the menu entered at `menu`: a route run. Returns the next menu.
function route_run(menu,   s, p, i, v, leave) {
    emit(menu + 1, "-")
    s = menu + 5
    emit(s, "SPACE")
    emit(s + 1, "-")
    p = s + 41
    for (i = 0; i < routes; ++i) {
        emit(p + route_at[i], route_keys[i])
        if (i == 0)
            emit(p + 1, "ticks 12")
    }
    # Single updates again well before the exit, so the vignette starts on time.
    emit(p + 3990, "ticks 1")
    v = p + 4014
    emit(v, "-")
    emit(v + 2, "ticks 40")
    if (rand() < 0.5) {
        leave = v + 100 + int(rand() * 1500)
        emit(leave - 80, "ticks 1")
        emit(leave, "ESC")
        emit(leave + 1, "-")
        return leave + 1
    }
    emit(v + 3160 - 80, "ticks 1")
    return v + 3160
}

# From the menu entered at `menu`: a random run, then the resync.
function random_run(menu,   s, p, t, end_at) {
    emit(menu + 1, "-")
    s = menu + 5
    emit(s, "SPACE")
    emit(s + 1, "-")
    p = s + 41
    end_at = p + 2000 + int(rand() * 14000)
    emit(p + 1, "ticks " (8 + int(rand() * 40)))
    for (t = p + 2; t < end_at; t += 1 + int(rand() * 90))
        emit(t, pick_keys())
    emit(end_at, "-")
    emit(end_at + 1, "ticks 1")
    emit(end_at + 130, "SPACE")
    emit(end_at + 131, "-")
    emit(end_at + 260, "ESC")
    emit(end_at + 261, "-")
    return end_at + 261
}

END {
    srand(seed)
    last = -1
    emit(0, "-")
    menu = 121
    n = 0
    while (menu < updates) {
        # The route first, so a vignette is seen early; then one run in five.
        if (n % 5 == 0)
            menu = route_run(menu)
        else
            menu = random_run(menu)
        ++n
    }
    emit(menu + 1, "-")
    emit(menu + 5, "ESC")
}

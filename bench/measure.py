#!/usr/bin/env python3
"""Start-up, memory, CPU and headless replay figures for bench/run.sh.

Run from the build folder (bmp/ and xm/ next to the programs), with DISPLAY
set to a private Xvfb (its pid in XVFB_PID) and HOME to a folder whose
.asoundrc sinks the sound.
"""
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.getcwd()
BENCH = os.path.join(BUILD, "bench")


def report_fields(text):
    fields = {}
    for line in text.splitlines():
        parts = line.split(None, 1)
        if len(parts) == 2:
            fields[parts[0]] = parts[1]
    return fields


def first_frame_ms(program, *args):
    """Launch to first frame on screen, both on CLOCK_MONOTONIC."""
    launched = time.monotonic_ns()
    done = subprocess.run([program, *args], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, check=True)
    f = report_fields(done.stderr)
    return (int(f["first_frame_ns"]) - launched) / 1e6, int(f["vmhwm_kb"]), f


def startup(runs):
    bare, full, game, bare_kb, probe_kb, init_ms = [], [], [], [], [], []
    bare_program = os.path.join(BENCH, "bare-allegro")
    for _ in range(runs):   # taking turns, so load on the machine hits all three
        ms, kb, _ = first_frame_ms(bare_program)
        bare.append(ms)
        bare_kb.append(kb)
        full.append(first_frame_ms(bare_program, "--input-and-sound")[0])
        ms, kb, f = first_frame_ms(os.path.join(BENCH, "vexhold-startup-probe"))
        game.append(ms)
        probe_kb.append(kb)
        init_ms.append((int(f["init_game_ns"]) - int(f["main_entered_ns"])) / 1e6)
    b, fu, g = statistics.median(bare), statistics.median(full), statistics.median(game)
    print(f"startup_bare_ms {b:.1f}  (mode only; median of {runs}; min {min(bare):.1f})")
    print(f"startup_bare_full_ms {fu:.1f}  (sound, keyboard, mouse, timer and mode; "
          f"min {min(full):.1f})")
    print(f"startup_game_ms {g:.1f}  (median of {runs}; min {min(game):.1f}; "
          f"init_game alone {statistics.median(init_ms):.1f})")
    print(f"startup_ratio {g / b:.2f}  against the full bare program {g / fu:.2f}  "
          f"goal <= 1.2  {'MET' if g / b <= 1.2 else 'SHORT'}")
    return max(bare_kb), max(probe_kb)


def instructions(program, *args):
    """Instructions from launch to the first frame, counted by callgrind."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", program,
                        *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        with open(out) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
    return 0


def startup_instructions():
    """A steadier figure than wall time on a busy machine."""
    bare_program = os.path.join(BENCH, "bare-allegro")
    bare = instructions(bare_program)
    full = instructions(bare_program, "--input-and-sound")
    game = instructions(os.path.join(BENCH, "vexhold-startup-probe"))
    print(f"startup_instructions_M bare {bare / 1e6:.1f}  full bare {full / 1e6:.1f}  "
          f"game {game / 1e6:.1f}  (ratios {game / bare:.2f} and {game / full:.2f})")


def game_peak_kb():
    """VmHWM of the real game after splash, menu and a few seconds of play."""
    game = subprocess.Popen([os.path.join(BUILD, "vexhold")], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        subprocess.run(["xdotool", "key", "space"], check=False)   # ends the splash
        time.sleep(0.8)
        subprocess.run(["xdotool", "key", "space"], check=False)   # starts a run
        time.sleep(1.0)
        subprocess.run(["xdotool", "keydown", "Right"], check=False)
        time.sleep(2.0)
        subprocess.run(["xdotool", "keyup", "Right"], check=False)
        with open(f"/proc/{game.pid}/status") as status:
            fields = report_fields(status.read().replace(":", " "))
        return int(fields["VmHWM"].split()[0])
    finally:
        game.kill()
        game.wait()


def memory(bare_kb, probe_kb):
    g = game_peak_kb()
    print(f"memory_bare_vmhwm_kb {bare_kb}")
    print(f"memory_game_vmhwm_kb {g}  (at its first frame: {probe_kb})")
    print(f"memory_ratio {g / bare_kb:.2f}  goal <= 2  {'MET' if g / bare_kb <= 2 else 'SHORT'}")


def replay_script(per_pass, updates):
    """Into a run at update 163 one update per pass (the splash and menu only
    look at input between passes), then `per_pass` updates per pass walking
    right and left 100 updates each near the start, ground the recorded
    routes cross without a jump."""
    lines = ["0 -", "122 SPACE", "123 -", f"163 ticks {per_pass}"]
    t, right = 163, True
    while t < updates:
        lines.append(f"{t} {'RIGHT' if right else 'LEFT'}")
        t += 100
        right = not right
    return "\n".join(lines) + "\n"


def replay_wall_s(script_text, limit, build=BUILD):
    with tempfile.TemporaryDirectory() as tmp:
        path, log = os.path.join(tmp, "walk.script"), os.path.join(tmp, "walk.log")
        with open(path, "w") as f:
            f.write(script_text)
        start = time.monotonic_ns()
        subprocess.run([os.path.join(build, "vexhold-replay"), path, "--limit", str(limit),
                        "--log", log], stdout=subprocess.DEVNULL, check=True, cwd=build)
        wall = (time.monotonic_ns() - start) / 1e9
        # A figure only counts if the walk stayed in the run to the limit.
        with open(log) as f:
            events = [line.split() for line in f if " player " not in line]
        scenes = [e[2] for e in events if e[1] == "scene"]
        if events[-1][1:] != ["end", "limit"] or (limit > 163 and scenes[-1] != "play"):
            sys.exit(f"replay walk did not stay in the run: {events[-3:]}")
        return wall


def replay(updates, per_pass_list, runs):
    # Start-up and the 163 updates before the run, paid once per process.
    base = statistics.median(replay_wall_s(replay_script(1, 200), 163) for _ in range(runs))
    print(f"replay_startup_s {base:.3f}  (to update 163; subtracted below)")
    for n in per_pass_list:
        wall = statistics.median(replay_wall_s(replay_script(n, updates), updates)
                                 for _ in range(runs))
        play = updates - 163
        print(f"replay_ticks_{n} wall {wall:.2f} s  updates/s {updates / wall:,.0f}  "
              f"play updates/s without start-up {play / max(wall - base, 1e-9):,.0f}")


def recording_wall_s(build, script):
    start = time.monotonic_ns()
    subprocess.run([os.path.join(build, "vexhold-replay"), script],
                   stdout=subprocess.DEVNULL, check=True, cwd=build)
    return (time.monotonic_ns() - start) / 1e9


def gzip_size(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def web(web_build, updates, per_pass_list, runs):
    """The WebAssembly replay tool under node against the native one, run by
    turns so both meet the same load; then the web build's sizes."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "replay",
                          "every_ending.script")
    walls = [(recording_wall_s(BUILD, script), recording_wall_s(web_build, script))
             for _ in range(runs)]
    native = statistics.median(w[0] for w in walls)
    wasm = statistics.median(w[1] for w in walls)
    print(f"web_every_ending wall native {native:.2f} s  wasm {wasm:.2f} s  "
          f"ratio {native / wasm:.2f}x  goal >= 0.8  {'MET' if native / wasm >= 0.8 else 'SHORT'}")
    # Start-up (node's included) and the updates before the run, paid once a
    # process: subtracted, so the figures are those of the game's updates.
    starts = [(replay_wall_s(replay_script(1, 200), 163, BUILD),
               replay_wall_s(replay_script(1, 200), 163, web_build)) for _ in range(runs)]
    base = (statistics.median(w[0] for w in starts), statistics.median(w[1] for w in starts))
    print(f"web_replay_startup_s native {base[0]:.3f}  wasm {base[1]:.3f}  (to update 163)")
    play = updates - 163
    for n in per_pass_list:
        walks = [(replay_wall_s(replay_script(n, updates), updates, BUILD),
                  replay_wall_s(replay_script(n, updates), updates, web_build))
                 for _ in range(runs)]
        rates = [play / max(statistics.median(w[i] for w in walks) - base[i], 1e-9)
                 for i in (0, 1)]
        print(f"web_replay_ticks_{n} play updates/s without start-up native {rates[0]:,.0f}  "
              f"wasm {rates[1]:,.0f}  ratio {rates[1] / rates[0]:.2f}x")
    files = sorted(f for f in os.listdir(web_build)
                   if f.endswith((".wasm", ".js", ".data")))
    for f in files:
        path = os.path.join(web_build, f)
        print(f"web_size {f} {os.path.getsize(path):,} bytes  gzip {gzip_size(path):,}")
    data = [os.path.join(web_build, d, f) for d in ("bmp", "xm")
            for f in sorted(os.listdir(os.path.join(web_build, d)))]
    print(f"web_size game files (bmp/, xm/) {sum(os.path.getsize(p) for p in data):,} bytes  "
          f"gzip {sum(gzip_size(p) for p in data):,}")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])   # utime + stime


def cores(game_pid, x_pid, seconds):
    """Share of one core the game and the X server took over `seconds`."""
    hz = os.sysconf("SC_CLK_TCK")
    g0, x0 = cpu_ticks(game_pid), cpu_ticks(x_pid)
    time.sleep(seconds)
    g, x = (cpu_ticks(game_pid) - g0) / hz / seconds, (cpu_ticks(x_pid) - x0) / hz / seconds
    return g + x, g, x


def cpu(seconds):
    """The game on the menu and in play, plain and with --low-power, and an
    Allegro program with the same drivers that draws nothing."""
    x_pid = int(os.environ["XVFB_PID"])
    bare = subprocess.Popen([os.path.join(BENCH, "bare-allegro"), "--input-and-sound", "--idle",
                             str(int(seconds) + 5)],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        total, g, x = cores(bare.pid, x_pid, seconds)
    finally:
        bare.kill()
        bare.wait()
    print(f"cpu_bare_idle {total:.3f} cores  (program {g:.3f}, X server {x:.3f}; sound, keyboard, "
          f"mouse, timer, nothing drawn)")
    for label, args in (("default", []), ("low_power", ["--low-power"])):
        game = subprocess.Popen([os.path.join(BUILD, "vexhold"), *args],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3.5)   # start-up and the splash: the menu is up
            menu = cores(game.pid, x_pid, seconds)
            subprocess.run(["xdotool", "key", "space"], check=False)   # starts a run
            time.sleep(1.5)
            play = cores(game.pid, x_pid, seconds)
        finally:
            game.kill()
            game.wait()
        for where, (total, g, x) in (("menu", menu), ("play", play)):
            print(f"cpu_{label}_{where} {total:.3f} cores  (game {g:.3f}, X server {x:.3f}; "
                  f"over {seconds} s)")


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "all"
    if what in ("all", "startup"):
        bare_kb, probe_kb = startup(int(os.environ.get("STARTUP_RUNS", "15")))
        if shutil.which("valgrind"):
            startup_instructions()
        memory(bare_kb, probe_kb)
    if what in ("all", "cpu"):
        cpu(float(os.environ.get("CPU_SECONDS", "10")))
    if what == "web":
        web(os.path.abspath(sys.argv[2]), int(os.environ.get("REPLAY_UPDATES", "20000")),
            [1, 60], int(os.environ.get("REPLAY_RUNS", "3")))
    if what in ("all", "replay"):
        replay(int(os.environ.get("REPLAY_UPDATES", "200000")), [1, 4, 60, 1000],
               int(os.environ.get("REPLAY_RUNS", "3")))


if __name__ == "__main__":
    main()

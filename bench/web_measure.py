#!/usr/bin/python3
"""The page in headless Chromium beside the desktop game, in one run:
navigation to the first splash frame on localhost, and the CPU the browser's
processes take while the page idles on the menu and during play, with the
desktop game's --low-power figures (game plus X server) measured alongside.

Run by bench/web_run.sh (a private Xvfb in DISPLAY, its pid in XVFB_PID,
the build folder as working folder). Arguments: SITE (build-web/site).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import measure  # noqa: E402
import page_test  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def browser_cores(root_pid, seconds):
    """Share of one core all of Chromium's processes took over `seconds`."""
    hz = os.sysconf("SC_CLK_TCK")
    before = {}
    for pid in descendants(root_pid):
        try:
            before[pid] = measure.cpu_ticks(pid)
        except OSError:
            pass
    time.sleep(seconds)
    used = 0
    for pid, ticks in before.items():
        try:
            used += measure.cpu_ticks(pid) - ticks
        except OSError:
            pass
    return used / hz / seconds


def wait_for(driver, expression, timeout=20):
    deadline = time.time() + timeout
    while not driver.execute_script("var stats = window.vexholdStats; return " + expression):
        if time.time() > deadline:
            raise RuntimeError("waited for " + expression)
        time.sleep(0.02)


def web(site, seconds, loads):
    scratch = tempfile.mkdtemp(prefix="vexhold-web-bench-")
    server = page_test.Server(site, scratch)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                              options=page_test.chromium_options(os.path.join(scratch, "p")))
    try:
        firsts = []
        for _ in range(loads):
            driver.get(server.address)
            wait_for(driver, "stats.firstFrameAt !== null")
            firsts.append(driver.execute_script("return window.vexholdStats.firstFrameAt"))
        print(f"web_first_splash_frame median {statistics.median(firsts):.0f} ms  "
              f"min {min(firsts):.0f} ms  (navigation to the first frame, {loads} loads)")
        ActionChains(driver).key_down("a").pause(0.05).key_up("a").perform()
        wait_for(driver, 'stats.scene === "menu"')
        time.sleep(1)
        menu = browser_cores(driver.service.process.pid, seconds)
        ActionChains(driver).key_down(Keys.SPACE).pause(0.05).key_up(Keys.SPACE).perform()
        wait_for(driver, 'stats.scene === "play"')
        time.sleep(1)
        play = browser_cores(driver.service.process.pid, seconds)
        print(f"cpu_web_menu {menu:.3f} cores  (all of headless Chromium's processes; over {seconds} s)")
        print(f"cpu_web_play {play:.3f} cores")
    finally:
        driver.quit()
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)


def desktop(seconds):
    x_pid = int(os.environ["XVFB_PID"])
    game = subprocess.Popen([os.path.join(measure.BUILD, "vexhold"), "--low-power"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3.5)   # start-up and the splash: the menu is up
        menu = measure.cores(game.pid, x_pid, seconds)
        subprocess.run(["xdotool", "key", "space"], check=False)
        time.sleep(1.5)
        play = measure.cores(game.pid, x_pid, seconds)
    finally:
        game.kill()
        game.wait()
    for where, (total, g, x) in (("menu", menu), ("play", play)):
        print(f"cpu_desktop_low_power_{where} {total:.3f} cores  (game {g:.3f}, X server {x:.3f})")


def main():
    seconds = float(os.environ.get("CPU_SECONDS", "10"))
    desktop(seconds)
    web(sys.argv[1], seconds, int(os.environ.get("LOADS", "5")))


if __name__ == "__main__":
    main()

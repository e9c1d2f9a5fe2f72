#!/usr/bin/python3
"""The page as audit tools and players see it, run by bench/web_audit.sh:
Lighthouse's scores (desktop and mobile presets), axe-core's violations on
the menu, in a run and on the end card (desktop and phone), the bytes of a
first visit and the frames a second in play beside a bare canvas loop, in
headless Chromium. Arguments: SITE TOOLS (where npm put lighthouse and
axe-core).
"""
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_test  # noqa: E402
import engines_test  # noqa: E402
from web_measure import wait_for  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

CHROME_FLAGS = "--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader"

BARE_LOOP = """<!DOCTYPE html><title>bare</title><canvas width="800" height="600"></canvas>
<script>
var c = document.querySelector('canvas').getContext('2d'), image = new ImageData(800, 600);
window.frames_drawn = 0;
(function frame(t) {
  image.data.fill(window.frames_drawn & 255);
  c.putImageData(image, 0, 0);
  window.frames_drawn++;
  requestAnimationFrame(frame);
})();
</script>"""


def lighthouse(tools, address):
    cli = os.path.join(tools, "node_modules", "lighthouse", "cli", "index.js")
    for preset in ("desktop", "mobile"):
        with tempfile.NamedTemporaryFile(suffix=".json") as out:
            subprocess.run(["node", cli, address, "--output=json", "--output-path=" + out.name,
                            "--quiet", "--chrome-flags=" + CHROME_FLAGS] +
                           (["--preset=desktop"] if preset == "desktop" else []),
                           check=True)
            report = json.load(open(out.name))
        scores = " ".join("%s %d" % (name, round(c["score"] * 100))
                          for name, c in report["categories"].items())
        audits = report["audits"]
        print("lighthouse_%s %s; layout shift %.3f, blocking time %d ms, largest paint %d ms"
              % (preset, scores, audits["cumulative-layout-shift"]["numericValue"],
                 audits["total-blocking-time"]["numericValue"],
                 audits["largest-contentful-paint"]["numericValue"]))
        failed = [a["id"] for a in audits.values()
                  if a.get("score") is not None and a["score"] < 0.9 and
                  a.get("scoreDisplayMode") in ("binary", "numeric", "metricSavings")]
        print("lighthouse_%s below 0.9: %s" % (preset, ", ".join(sorted(failed)) or "none"))


def browser(scratch, phone):
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                            options=page_test.chromium_options(
                                os.path.join(scratch, "phone" if phone else "desktop"), phone))


def press(driver, *keys):
    chain = ActionChains(driver)
    for key in keys:
        chain.key_down(key).pause(0.05).key_up(key).pause(0.1)
    chain.perform()


def axe(tools, address, scratch):
    with open(os.path.join(tools, "node_modules", "axe-core", "axe.min.js")) as f:
        source = f.read()
    for phone in (False, True):
        driver = browser(scratch, phone)
        try:
            driver.set_script_timeout(60)
            driver.get(address)
            wait_for(driver, "stats.frames > 0")
            for where in ("menu", "play", "end"):
                if where == "menu":
                    press(driver, "a")
                    wait_for(driver, 'stats.scene === "menu"')
                elif where == "play":
                    press(driver, Keys.SPACE)
                    wait_for(driver, 'stats.scene === "play"')
                else:
                    press(driver, Keys.ESCAPE)
                    wait_for(driver, 'stats.scene === "menu"')
                    press(driver, Keys.ARROW_DOWN, Keys.SPACE)
                    wait_for(driver, "stats.ended")
                driver.execute_script(source)
                result = driver.execute_async_script(
                    "var done = arguments[arguments.length - 1];"
                    "axe.run(document).then(function (r) { done({"
                    "  violations: r.violations.map(function (v) { return v.id; }),"
                    "  review: r.incomplete.map(function (v) { return v.id; })}); });")
                print("axe_%s_%s violations: %s; to review: %s"
                      % ("phone" if phone else "desktop", where,
                         ", ".join(result["violations"]) or "none",
                         ", ".join(result["review"]) or "none"))
        finally:
            driver.quit()


def first_visit(site, scratch):
    """Bytes sent for a first visit, the worker's filling of its cache included."""
    sent = []

    class Handler(page_test.serve_handler()):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=site, **kwargs)

        def copyfile(self, source, outputfile):
            data = source.read()
            sent.append(len(data))
            outputfile.write(data)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    driver = browser(scratch, False)
    try:
        driver.get("http://127.0.0.1:%d/" % server.server_address[1])
        wait_for(driver, "stats.frames > 0")
        driver.execute_async_script("var done = arguments[arguments.length - 1];"
                                    "navigator.serviceWorker.ready.then(function () { done(); });")
        time.sleep(1)
    finally:
        driver.quit()
        server.shutdown()
        server.server_close()
    print("first_visit_bytes %d  (%d responses, the worker's included)" % (sum(sent), len(sent)))


class Chromium(engines_test.SeleniumBrowser):
    """Headless Chromium, driven as engines_test drives the others."""

    def __init__(self, scratch):
        self.driver = browser(scratch, False)


class DenseChromium(engines_test.SeleniumBrowser):
    """Headless Chromium at density 2, its window 1200x744 page pixels: a
    picture of about the 1440x1080 device pixels full screen gives on a
    1920x1080 screen of density 2."""

    def __init__(self, scratch):
        options = page_test.chromium_options(scratch, False, 2)
        options.add_argument("--window-size=1200,744")   # the last one counts
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def frame_rates(address, scratch, seconds=6):
    """Frames a second in play, walking right then left (the picture changes
    every frame), beside a bare loop putting an 800x600 frame into a canvas
    every animation frame, in each engine."""
    bare = os.path.join(scratch, "bare.html")
    with open(bare, "w") as f:
        f.write(BARE_LOOP)
    for name, engine, display in (("chromium", Chromium, False),
                                  ("chromium_density2", DenseChromium, False),
                                  ("firefox", engines_test.Marionette, False),
                                  ("webkit", engines_test.WebKit, True)):
        xvfb = None
        if display:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            os.environ["DISPLAY"] = ":" + xvfb.stdout.readline().decode().strip()
        driver = None
        try:
            driver = engine(scratch + "/" + name)
            count = "return [window.vexholdStats.frames, window.vexholdStats.animationFrames]"
            driver.get(address)
            wait_for(driver, "stats && stats.frames > 0", 60)
            driver.press([("a", 0.05)])
            wait_for(driver, 'stats.scene === "menu"')
            driver.press([(Keys.SPACE, 0.05)])
            wait_for(driver, 'stats.scene === "play"')
            drawn, animation = driver.execute_script(count)
            start = time.time()
            driver.press([(Keys.ARROW_RIGHT, seconds / 2), (Keys.ARROW_LEFT, seconds / 2)])
            elapsed = time.time() - start
            drawn2, animation2 = driver.execute_script(count)
            presenter, width, height = driver.execute_script(
                "var c = document.getElementById('screen');"
                "return [window.vexholdStats.presenter, c.width, c.height]")
            driver.get("file://" + bare)
            time.sleep(1)
            looped = driver.execute_script("return window.frames_drawn")
            time.sleep(seconds)
            loop = (driver.execute_script("return window.frames_drawn") - looped) / seconds
            print("fps_%s play %.1f drawn, %.1f animation frames; bare canvas loop %.1f  "
                  "(%s presenter, %dx%d)" % (name, (drawn2 - drawn) / elapsed,
                                             (animation2 - animation) / elapsed, loop, presenter,
                                             width, height))
        except Exception as e:
            print("fps_%s failed: %s" % (name, e))
        finally:
            if driver:
                driver.quit()
            if xvfb:
                xvfb.terminate()
                xvfb.wait()
                xvfb.stdout.close()
                del os.environ["DISPLAY"]


def main():
    site, tools = sys.argv[1], sys.argv[2]
    only_rates = os.environ.get("ONLY_RATES")
    scratch = tempfile.mkdtemp(prefix="vexhold-web-audit-")
    server = page_test.Server(site, scratch)
    try:
        if not only_rates:
            lighthouse(tools, server.address)
            axe(tools, server.address, scratch)
            first_visit(site, scratch)
        frame_rates(server.address, scratch)
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

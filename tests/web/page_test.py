#!/usr/bin/python3
"""The web page in a real browser: Debian's chromium, headless, driven by
selenium through chromium-driver, against the site served as web.sh serves
it. Frames read back from the page's canvas are compared pixel for pixel
with the native replay tool's frames of the same input.

Usage: page_test.py --site build-web/site --replay build/vexhold-replay [unittest args]
"""
import argparse
import base64
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import zipfile

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, '..', '..', 'scripts', 'web_serve.py')
ARGS = None


def chromium_options(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--no-sandbox', '--headless', '--disable-gpu', '--disable-quic',
                 '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync',
                 '--window-size=1024,800', '--user-data-dir=' + profile):
        options.add_argument(flag)
    return options


class Server:
    """web_serve.py on the first free port from 8000, as web.sh runs it."""

    def __init__(self, folder, scratch):
        address_file = os.path.join(scratch, 'address-%d' % id(self))
        self.process = subprocess.Popen(
            [sys.executable, SERVE, folder, '--address-file', address_file],
            stdout=subprocess.DEVNULL)
        deadline = time.time() + 20
        while not os.path.exists(address_file):
            if self.process.poll() is not None or time.time() > deadline:
                raise RuntimeError('web_serve.py did not start')
            time.sleep(0.05)
        with open(address_file) as f:
            self.address = f.read().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def read_bmp(path):
    """RGB rows of an uncompressed 24- or 32-bit BMP, top row first."""
    with open(path, 'rb') as f:
        data = f.read()
    offset = struct.unpack_from('<I', data, 10)[0]
    width, height = struct.unpack_from('<ii', data, 18)
    bits = struct.unpack_from('<H', data, 28)[0]
    step = bits // 8
    stride = (width * step + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row_y = abs(height) - 1 - y if height > 0 else y
        start = offset + row_y * stride
        row = bytearray()
        for x in range(width):
            b, g, r = data[start + x * step:start + x * step + 3]
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return width, abs(height), b''.join(rows)


def native_frame(script_text, update, scratch):
    """The frame the native replay tool shows after update `update` of
    `script_text` (the script's input, then a snap at that update)."""
    script = os.path.join(scratch, 'native-%d.script' % update)
    frames = os.path.join(scratch, 'native-%d' % update)
    os.makedirs(frames, exist_ok=True)
    # The input up to that update (a recording read back from a page that
    # plays on holds more), then the snap, in the script's ascending order.
    kept = [line for line in script_text.splitlines()
            if not line.split() or not line.split()[0].isdigit() or int(line.split()[0]) <= update]
    with open(script, 'w') as f:
        f.write('\n'.join(kept) + '\n%d snap\n' % update)
    replay = os.path.abspath(ARGS.replay)
    result = subprocess.run([replay, script, '--frames', frames, '--limit', str(update + 2)],
                            cwd=os.path.dirname(replay), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError('vexhold-replay failed: ' + result.stderr)
    return read_bmp(os.path.join(frames, '%d.bmp' % update))


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix='vexhold-web-test-')
        cls.server = Server(ARGS.site, cls.scratch)
        cls.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'),
                                      options=chromium_options(os.path.join(cls.scratch, 'profile')))
        cls.driver.set_script_timeout(30)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    # --- helpers ---------------------------------------------------------
    def open(self, query='', server=None):
        self.driver.get((server or self.server).address + query)
        self.wait_for('stats.frames > 0 || !document.getElementById("error").hidden',
                      'the first frame')

    def stats(self, expression):
        return self.driver.execute_script('var stats = window.vexholdStats; return ' + expression)

    def wait_for(self, expression, what, timeout=20):
        try:
            WebDriverWait(self.driver, timeout, 0.05).until(
                lambda d: d.execute_script('var stats = window.vexholdStats; return ' + expression))
        except TimeoutException:
            self.fail('waited %ds for %s; page: %s' % (timeout, what, self.stats(
                'JSON.stringify(stats) + " " + document.getElementById("error-text").textContent')))

    def wait_ticks(self, count):
        start = self.stats('stats.ticks')
        self.wait_for('stats.ticks >= %d' % (start + count), '%d ticks' % count)

    def keys(self, *steps):
        """Key presses and waits: a Keys value is pressed and released; a
        (key, seconds) pair is held that long; a number waits."""
        chain = ActionChains(self.driver)
        for step in steps:
            if isinstance(step, tuple):
                chain.key_down(step[0]).pause(step[1]).key_up(step[0])
            elif isinstance(step, (int, float)):
                chain.pause(step)
            else:
                chain.key_down(step).pause(0.05).key_up(step)
        chain.perform()

    def canvas(self):
        """The canvas's pixels (RGB) and the updates run when that frame was drawn."""
        updates, data = self.driver.execute_script('''
            var canvas = document.getElementById("screen");
            var pixels = canvas.getContext("2d").getImageData(0, 0, 800, 600).data;
            var text = "";
            for (var i = 0; i < pixels.length; i += 4)
              text += String.fromCharCode(pixels[i], pixels[i + 1], pixels[i + 2]);
            return [window.vexholdStats.frameUpdates, btoa(text)];''')
        self.assertEqual(self.driver.execute_script(
            'return [document.getElementById("screen").width, document.getElementById("screen").height]'),
            [800, 600])
        return updates, base64.b64decode(data)

    def assert_same_frame(self, page, native, what):
        width, height, pixels = native
        self.assertEqual((width, height), (800, 600))
        if page == pixels:
            return
        differing = [i // 3 for i in range(0, len(pixels), 3) if page[i:i + 3] != pixels[i:i + 3]]
        first = differing[0]
        self.fail('%s: %d pixels differ from the native frame, the first at %d,%d '
                  '(page %s, native %s)' % (what, len(differing), first % 800, first // 800,
                                            tuple(page[first * 3:first * 3 + 3]),
                                            tuple(pixels[first * 3:first * 3 + 3])))

    def to_menu(self):
        self.keys('a')
        self.wait_for('stats.scene === "menu"', 'the menu')

    # --- tests ---------------------------------------------------------------
    def test_splash_menu_and_sound_after_the_first_key(self):
        self.open()
        self.assertEqual(self.stats('stats.scene'), 'splash')
        # Browsers allow sound only after a gesture: silent until then.
        self.assertEqual(self.stats('stats.audioState'), 'none')
        self.wait_ticks(10)
        self.assertEqual(self.stats('stats.scene'), 'splash')
        self.to_menu()
        self.wait_ticks(5)
        updates, page = self.canvas()
        # The menu does not move until a key: any of its frames is the one.
        self.assert_same_frame(page, native_frame('0 OTHER\n1 -\n', 5, self.scratch), 'the menu')
        self.wait_for('stats.audioState === "running" && stats.audioFed > 2048',
                      'the audio context to run and take samples')
        self.assertEqual(self.stats('stats.track'), 2, 'the menu plays the track the native log names')

    def test_walk_and_jump_as_the_native_replay_of_the_same_input(self):
        self.open('?record')
        self.to_menu()
        self.keys(Keys.SPACE)
        self.wait_for('stats.scene === "play"', 'a run', timeout=10)
        self.wait_ticks(5)
        _, before = self.canvas()
        self.keys((Keys.ARROW_RIGHT, 0.6), Keys.SPACE, 0.2)
        updates, after = self.canvas()
        self.assertNotEqual(before, after, 'the hero did not move')
        script = self.driver.execute_script(
            'return new TextDecoder().decode(Module.FS.readFile("/session.script"))')
        self.assertIn('RIGHT', script)
        self.assertIn('SPACE', script)
        self.assert_same_frame(after, native_frame(script, updates - 1, self.scratch),
                               'the run after update %d' % (updates - 1))
        # Esc leaves the run for the menu.
        self.keys(Keys.ESCAPE)
        self.wait_for('stats.scene === "menu"', 'the menu after Esc', timeout=10)
        self.assertEqual(self.stats('stats.scenes'), ['splash', 'menu', 'play', 'menu'])

    def test_exit_shows_the_end_card(self):
        self.open()
        self.to_menu()
        self.keys(Keys.ARROW_DOWN, Keys.SPACE)
        self.wait_for('stats.ended', 'the end of the game', timeout=10)
        end = self.driver.find_element('id', 'end')
        self.assertTrue(end.is_displayed())
        self.assertIn('Play again', end.text)
        self.assertFalse(self.driver.find_element('id', 'error').is_displayed())

    def test_a_stall_runs_at_most_a_few_ticks(self):
        # A hidden tab gets no animation frames, and the first frame after it
        # brings the whole time away at once. Headless Chromium keeps its tab
        # visible, so the page's thread is held instead: the same gap.
        self.open()
        self.to_menu()
        self.wait_ticks(5)
        ticks = self.stats('stats.ticks')
        self.driver.execute_script(
            'window.vexholdStats.maxTicks = 0; var start = performance.now();'
            'while (performance.now() - start < 2000) {}')
        self.wait_ticks(5)
        self.assertEqual(self.stats('stats.maxTicks'), 10, 'the frame after the gap runs the cap')
        self.assertLess(self.stats('stats.ticks') - ticks, 60,
                        'two seconds away must not come back as 120 ticks')

    def test_the_site_is_small_static_and_typed(self):
        # Everything the page fetches, as a host would send it gzipped.
        total = 0
        for folder, _, files in os.walk(ARGS.site):
            for name in files:
                with open(os.path.join(folder, name), 'rb') as f:
                    total += len(gzip.compress(f.read(), 9))
        self.assertLessEqual(total, 1024 * 1024, 'the site is over 1 MB gzipped')
        with urllib.request.urlopen(self.server.address + 'vexhold.wasm') as response:
            self.assertEqual(response.headers['Content-Type'], 'application/wasm')
            response.read()
        # Relative addresses only: it works from any folder of any host.
        with open(os.path.join(ARGS.site, 'index.html')) as f:
            page = f.read()
        self.assertNotRegex(page, r'(src|href)="(/|https?:)')
        # The zip for game portals: the same files, index.html at its root.
        zip_path = os.path.join(os.path.dirname(os.path.abspath(ARGS.site)), 'vexhold-web.zip')
        with zipfile.ZipFile(zip_path) as z:
            names = set(z.namelist())
        site_files = {os.path.relpath(os.path.join(folder, name), ARGS.site)
                      for folder, _, files in os.walk(ARGS.site) for name in files}
        self.assertIn('index.html', names)
        self.assertEqual(names, site_files)

    def test_a_missing_file_is_named_on_the_page(self):
        site = os.path.join(self.scratch, 'site-without-tiles')
        shutil.copytree(ARGS.site, site)
        os.remove(os.path.join(site, 'data', 'bmp', 'leveltiles.bmp'))
        server = Server(site, self.scratch)
        try:
            self.open(server=server)
            error = self.driver.find_element('id', 'error')
            self.assertTrue(error.is_displayed())
            self.assertIn('leveltiles.bmp', error.text)
        finally:
            server.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='build-web/site')
    parser.add_argument('--replay', required=True, help='the native vexhold-replay')
    ARGS, rest = parser.parse_known_args()
    for path in (os.path.join(ARGS.site, 'index.html'), ARGS.replay):
        if not os.path.exists(path):
            sys.exit('page_test.py: %s is missing: build with sh scripts/web.sh --build-only '
                     'and sh scripts/setup.sh --tests' % path)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()

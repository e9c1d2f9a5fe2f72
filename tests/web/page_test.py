#!/usr/bin/python3
"""The web page in a real browser: Debian's chromium, headless, driven by
selenium through chromium-driver, against the site served as web.sh serves
it. Frames read back from the page's canvas are compared pixel for pixel
with the native replay tool's frames of the same input.

Usage: page_test.py --site build-web/site --replay build/vexhold-replay [unittest args]
"""
import argparse
import atexit
import base64
import gzip
import hashlib
import http.server
import importlib.util
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
import zipfile
import zlib

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, '..', '..', 'scripts', 'web_serve.py')
ARGS = None


def chromium_options(profile, phone=False, density=1):
    options = webdriver.ChromeOptions()
    if density != 1:
        # A screen of that density (the DevTools protocol's emulated one does
        # not reach the canvas's device-pixel size).
        options.add_argument('--force-device-scale-factor=%g' % density)
    if phone:
        # A phone held upright: touch events, a coarse primary pointer.
        options.add_experimental_option('mobileEmulation', {'deviceMetrics': {
            'width': 390, 'height': 844, 'pixelRatio': 3.0, 'touch': True}})
    options.binary_location = '/usr/bin/chromium'
    # WebGL on the CPU: the machines that run the tests have no GPU.
    for flag in ('--no-sandbox', '--headless', '--use-angle=swiftshader',
                 '--enable-unsafe-swiftshader', '--disable-quic',
                 '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync',
                 '--window-size=1024,800', '--user-data-dir=' + profile):
        options.add_argument(flag)
    return options


class Server:
    """web_serve.py on the first free port from 8000, as web.sh runs it (or
    on the given port)."""
    running = set()   # stopped at exit, however the test ends

    def __init__(self, folder, scratch, port=None):
        address_file = os.path.join(scratch, 'address-%d' % id(self))
        self.process = subprocess.Popen(
            [sys.executable, SERVE, folder, '--address-file', address_file] +
            (['--port', str(port)] if port else []),
            stdout=subprocess.DEVNULL)
        Server.running.add(self)
        deadline = time.time() + 20
        while not os.path.exists(address_file):
            if self.process.poll() is not None or time.time() > deadline:
                self.stop()
                raise RuntimeError('web_serve.py did not start')
            time.sleep(0.05)
        with open(address_file) as f:
            self.address = f.read().strip()
        self.port = int(self.address.rstrip('/').rsplit(':', 1)[1])

    def stop(self):
        Server.running.discard(self)
        self.process.terminate()
        self.process.wait(10)


def stop_servers():
    for server in list(Server.running):
        server.stop()


def stop_on_signal(*_):
    # unittest records other exceptions as a test's error and goes on.
    raise KeyboardInterrupt


def serve_handler():
    """web_serve.py's request handler class."""
    module_spec = importlib.util.spec_from_file_location('web_serve', SERVE)
    web_serve = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(web_serve)
    return web_serve.Handler


class CountingServer:
    """web_serve.py's handler in this process, noting each answer: the path
    asked for and the status."""

    def __init__(self, folder):
        self.answers = []
        answers = self.answers

        class Handler(serve_handler()):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def send_response(self, code, message=None):
                answers.append((self.path, code))
                super().send_response(code, message)

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.address = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def site_files(site):
    """The site's files (not the compressed copies beside them), relative."""
    return sorted(os.path.relpath(os.path.join(folder, name), site)
                  for folder, _, names in os.walk(site) for name in names
                  if not name.endswith(('.gz', '.br')))


def sha256_of(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


def new_build(site):
    """Turns the site in `site` into a newer build: its page titled "vexhold,
    new build", its page script marking the page (data-build="new"), its
    code with one more (empty) custom section, and the worker's version
    and hashes its own. Returns the new version."""
    def edit(name, change):
        path = os.path.join(site, name)
        with open(path, 'rb') as f:
            data = f.read()
        with open(path, 'wb') as f:
            f.write(change(data))
        # The compressed copies would be the old build's.
        for suffix in ('.gz', '.br'):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)
    edit('index.html', lambda d: d.replace(b'<title>vexhold</title>', b'<title>vexhold, new build</title>'))
    edit('vexhold-page.js', lambda d: d + b'document.documentElement.dataset.build = "new";\n')
    edit('vexhold.wasm', lambda d: d + b'\x00\x04\x03new')
    with open(os.path.join(site, 'vexhold-sw.js')) as f:
        worker = f.read()
    version = 'new' + re.search(r"var version = '(\w+)'", worker).group(1)
    worker = re.sub(r"var version = '\w+'", "var version = '%s'" % version, worker)
    worker = re.sub(r"'([^']+)': '[0-9a-f]{64}'",
                    lambda m: "'%s': '%s'" % (m.group(1), sha256_of(os.path.join(site, m.group(1)))),
                    worker)
    edit('vexhold-sw.js', lambda d: worker.encode())
    return version


def read_png(data):
    """Width, height and RGB rows of an 8-bit RGBA PNG, as a canvas writes them."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    at, chunks = 8, b''
    while at < len(data):
        length, kind = struct.unpack_from('>I4s', data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack_from('>IIBB', body)
            assert (depth, colour) == (8, 6), 'not 8-bit RGBA'
        elif kind == b'IDAT':
            chunks += body
        at += 12 + length
    raw = zlib.decompress(chunks)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        previous = row
    rgba = b''.join(rows)
    rgb = bytearray(len(rgba) // 4 * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    return width, height, bytes(rgb)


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


def hidden_tab_runs_no_updates(case, hide, show):
    """The game in `case`'s browser, shown, then hidden (`hide`) for three
    seconds and shown again (`show`): no update runs while hidden (some
    browsers still give a hidden tab a frame a second), and coming back
    runs at most the clock's cap of ticks in one frame."""
    case.wait_for('stats.ticks > 0', 'the game running')
    hide()
    case.assertTrue(case.stats('document.hidden'), 'the tab is not hidden')
    ticks = case.stats('stats.ticks')
    time.sleep(3)
    case.assertTrue(case.stats('document.hidden'), 'the tab is not hidden')
    case.assertEqual(case.stats('stats.ticks'), ticks, 'updates ran while the tab was hidden')
    case.stats('(stats.maxTicks = 0)')
    show()
    case.wait_for('!document.hidden && stats.ticks >= %d' % (ticks + 20), 'the game again')
    case.assertLessEqual(case.stats('stats.maxTicks'), 10, 'the time away was played')


class BrowserCase(unittest.TestCase):
    """One browser and one server for a class of tests, and what they share."""
    phone = False
    density = 1

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix='vexhold-web-test-')
        cls.server = Server(ARGS.site, cls.scratch)
        cls.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'),
                                      options=chromium_options(os.path.join(cls.scratch, 'profile'),
                                                               cls.phone, cls.density))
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
        """The frame shown (RGB, through window.vexholdFrame()) and the
        updates run when it was drawn."""
        updates, url = self.driver.execute_script(
            'return [window.vexholdStats.frameUpdates, window.vexholdFrame()]')
        width, height, pixels = read_png(base64.b64decode(url.split(',', 1)[1]))
        self.assertEqual((width, height), (800, 600))
        return updates, pixels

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

    def recording(self):
        """What the page has recorded so far (opened with ?record)."""
        return self.driver.execute_script(
            'return new TextDecoder().decode(Module.FS.readFile("/session.script"))')

    def to_menu(self):
        self.keys('a')
        self.wait_for('stats.scene === "menu"', 'the menu')

    def to_end_card(self):
        """Exit from the menu: the end card, Play again in focus."""
        self.keys(Keys.ARROW_DOWN, Keys.SPACE)
        self.wait_for('stats.ended', 'the end of the game', timeout=10)
        self.assertTrue(self.driver.find_element('id', 'end').is_displayed())
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'again')
        # Gone once the page loads anew.
        self.driver.execute_script('window.vexholdOldPage = true')

    def wait_started_again(self, what):
        self.wait_for('!window.vexholdOldPage && stats && stats.frames > 0 && stats.scene === "splash"',
                      'a new game after ' + what)


class PageTest(BrowserCase):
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

    def test_the_page_is_painted_before_the_game_loads(self):
        # The first paint waits for none of the game's downloads, and making a
        # WebGL context (100 ms and more with SwiftShader) holds no page task.
        self.open()
        painted, fetched = self.driver.execute_script(
            'return [performance.getEntriesByName("first-contentful-paint")[0].startTime,'
            ' performance.getEntriesByName(new URL("vexhold.wasm", location).href)[0].startTime]')
        self.assertLess(painted, fetched, 'vexhold.wasm was asked for before the first paint')
        self.assertEqual(self.stats('stats.webglAskedOf'), 'worker')
        self.assertRegex(self.stats('stats.webglRenderer'), '(?i)swiftshader')
        self.assertEqual(self.stats('stats.presenter'), '2d', 'WebGL on the CPU takes the 2D presenter')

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
        script = self.recording()
        self.assertIn('RIGHT', script)
        self.assertIn('SPACE', script)
        self.assert_same_frame(after, native_frame(script, updates - 1, self.scratch),
                               'the run after update %d' % (updates - 1))
        # Esc leaves the run for the menu.
        self.keys(Keys.ESCAPE)
        self.wait_for('stats.scene === "menu"', 'the menu after Esc', timeout=10)
        self.assertEqual(self.stats('stats.scenes'), ['splash', 'menu', 'play', 'menu'])

    def test_no_touch_controls_for_a_mouse(self):
        self.open()
        buttons = self.driver.find_elements('css selector', '.pad button')
        self.assertEqual(len(buttons), 9)
        self.assertEqual([b.accessible_name for b in buttons if b.is_displayed()], [])

    def test_exit_shows_the_end_card_and_each_way_starts_again(self):
        again = {'Enter': Keys.ENTER, 'Space': Keys.SPACE, 'Esc': Keys.ESCAPE,
                 'a click': lambda: ActionChains(self.driver).move_to_element_with_offset(
                     self.driver.find_element('id', 'end'), 0, -100).click().perform()}
        for way, action in again.items():
            with self.subTest(way=way):
                self.open()
                self.to_menu()
                self.to_end_card()
                end = self.driver.find_element('id', 'end')
                self.assertIn('Play again', end.text)
                self.assertFalse(self.driver.find_element('id', 'error').is_displayed())
                # A key that does not choose leaves the card be.
                self.keys(Keys.ARROW_LEFT, 0.3)
                self.assertTrue(self.driver.execute_script('return window.vexholdOldPage'))
                action() if callable(action) else self.keys(action)
                self.wait_started_again(way)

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

    def test_the_music_plays_through_a_stall_of_the_page(self):
        # The music plays on the audio thread from blocks mixed ahead: the
        # page's thread held for 200 ms is no gap; held for 1.5 s, longer
        # than what is mixed ahead, it is (so a gap is seen where there is one).
        self.open()
        self.to_menu()
        self.wait_for('stats.audioPath === "worklet" && stats.audioFed > 11000', 'the music')
        time.sleep(0.5)
        for stall, gaps in ((200, False), (1500, True)):
            with self.subTest(stall=stall):
                self.driver.execute_script('window.vexholdStats.audioGaps = 0')
                fed = self.stats('stats.audioFed')
                self.driver.execute_script(
                    'var start = performance.now(); while (performance.now() - start < %d) {}' % stall)
                time.sleep(0.6)
                self.assertEqual(self.stats('stats.audioGaps') > 0, gaps,
                                 self.stats('JSON.stringify(stats)'))
                self.assertGreater(self.stats('stats.audioFed'), fed + 5000, 'the mixing stopped')
                self.assertEqual(self.stats('stats.audioState'), 'running')

    def test_the_music_keeps_its_pace_when_frames_are_few(self):
        # Each animation frame held by a script burning the time in it: the
        # game slows, the music (paced by the audio thread) never gaps. The
        # gaps are counted on the audio thread, over 6 s of music played
        # once the page has been that slow for a second.
        self.open()
        self.to_menu()
        self.wait_for('stats.audioPath === "worklet" && stats.audioFed > 11000', 'the music')
        rates = []
        try:
            for hold in (100, 200, 400):
                with self.subTest(hold=hold):
                    self.driver.execute_script('''
                        window.vexholdHold = arguments[0];
                        if (window.vexholdBurning) return;
                        window.vexholdBurning = true;
                        requestAnimationFrame(function burn() {
                          var start = performance.now();
                          while (performance.now() - start < window.vexholdHold) {}
                          requestAnimationFrame(burn);
                        });''', hold)
                    frames = self.stats('stats.animationFrames')
                    self.wait_for('stats.animationFrames >= %d' % (frames + max(3, 1000 // hold)),
                                  'a second of slow frames', timeout=60)
                    before = self.stats('[stats.audioTaken, stats.audioGaps, stats.audioSilent,'
                                        ' stats.ticks, stats.animationFrames, performance.now()]')
                    self.wait_for('stats.audioTaken >= %d' % (before[0] + 6 * 11000),
                                  '6 s of music', timeout=90)
                    after = self.stats('[stats.audioTaken, stats.audioGaps, stats.audioSilent,'
                                       ' stats.ticks, stats.animationFrames, performance.now()]')
                    seconds = (after[5] - before[5]) / 1000
                    rates.append('%d ms: %.1f frames and %.1f updates a second, %d gaps'
                                 % (hold, (after[4] - before[4]) / seconds,
                                    (after[3] - before[3]) / seconds, after[1] - before[1]))
                    self.assertEqual(after[1] - before[1], 0, '%d gaps (%d frames silent) with frames held '
                                     '%d ms' % (after[1] - before[1], after[2] - before[2], hold))
                    self.assertGreater(after[3], before[3], 'the game stood still')
        finally:
            self.driver.execute_script('window.vexholdHold = 0')
            sys.stderr.write('\nframes held: ' + '; '.join(rates) + '\n')

    def test_the_canvas_shows_keyboard_focus(self):
        # Tab reaches the picture, which then has a ring.
        self.open()
        for _ in range(5):
            if self.driver.execute_script('return document.activeElement.id') == 'screen':
                break
            self.keys(Keys.TAB)
        self.assertEqual(self.driver.execute_script('return document.activeElement.id'), 'screen')
        style, width = self.driver.execute_script(
            'var s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth]')
        self.assertNotEqual(style, 'none', 'no focus ring on the picture')
        self.assertGreaterEqual(float(width.rstrip('px')), 2)

    def test_without_scripts_the_page_says_so(self):
        self.driver.execute_cdp_cmd('Emulation.setScriptExecutionDisabled', {'value': True})
        try:
            self.driver.get(self.server.address)
            text = self.driver.find_element('id', 'loading').text
        finally:
            self.driver.execute_cdp_cmd('Emulation.setScriptExecutionDisabled', {'value': False})
        self.assertIn('allow scripts', text)
        self.assertNotIn('Loading', text)

    def test_a_hidden_tab_runs_no_updates(self):
        # Headless Chromium keeps a tab behind another visible; a minimised
        # window is hidden.
        self.open()
        self.to_menu()
        hidden_tab_runs_no_updates(self, self.driver.minimize_window,
                                   lambda: self.driver.set_window_rect(0, 0, 1024, 800))

    def test_the_site_is_small_static_and_typed(self):
        # Everything the page fetches, as a host would send it gzipped.
        total = 0
        for name in site_files(ARGS.site):
            with open(os.path.join(ARGS.site, name), 'rb') as f:
                total += len(gzip.compress(f.read(), 9))
        self.assertLessEqual(total, 1024 * 1024, 'the site is over 1 MB gzipped')
        # Brotli or gzip to a browser that takes it (from the copies beside
        # the file, Brotli first), plain to one that takes neither; the type
        # is the file's either way.
        for name, kind, compressed in (('', 'text/html; charset=utf-8', True),   # the folder
                                    ('vexhold.wasm', 'application/wasm', True),
                                    ('vexhold.webmanifest', 'application/manifest+json', True),
                                    ('data/xm/%s' % sorted(os.listdir(
                                        os.path.join(ARGS.site, 'data', 'xm')))[0],
                                     'application/octet-stream', True),
                                    ('icons/vexhold-192.png', 'image/png', False)):
            with open(os.path.join(ARGS.site, name or 'index.html'), 'rb') as f:
                original = f.read()
            for accept, expected in (('gzip, deflate, br', 'br'), ('gzip, deflate', 'gzip'),
                                     ('identity', None), (None, None)):
                with self.subTest(name=name, accept=accept):
                    request = urllib.request.Request(self.server.address + name)
                    if accept:
                        request.add_header('Accept-Encoding', accept)
                    with urllib.request.urlopen(request) as response:
                        self.assertEqual(response.headers['Content-Type'], kind)
                        body = response.read()
                        encoding = response.headers['Content-Encoding']
                    if compressed and expected:
                        self.assertEqual(encoding, expected)
                        self.assertLess(len(body), len(original))
                        body = (gzip.decompress(body) if expected == 'gzip' else
                                subprocess.run(['brotli', '-d', '-c'], input=body,
                                               stdout=subprocess.PIPE, check=True).stdout)
                    else:
                        self.assertIsNone(encoding)
                    self.assertEqual(body, original)
        # Each icon the manifest names is there, a PNG of the size it says.
        with open(os.path.join(ARGS.site, 'vexhold.webmanifest')) as f:
            icons = json.load(f)['icons']
        self.assertTrue(icons)
        for icon in icons:
            with open(os.path.join(ARGS.site, icon['src']), 'rb') as f:
                head = f.read(24)
            self.assertEqual(head[:8], b'\x89PNG\r\n\x1a\n', icon['src'])
            self.assertEqual('%dx%d' % struct.unpack('>II', head[16:24]), icon['sizes'], icon['src'])
        # Relative addresses only: it works from any folder of any host.
        with open(os.path.join(ARGS.site, 'index.html')) as f:
            page = f.read()
        self.assertNotRegex(page, r'(src|href)="(/|https?:)')
        # The zip for game portals: the same files, index.html at its root.
        zip_path = os.path.join(os.path.dirname(os.path.abspath(ARGS.site)), 'vexhold-web.zip')
        with zipfile.ZipFile(zip_path) as z:
            names = set(z.namelist())
        every_file = {os.path.relpath(os.path.join(folder, name), ARGS.site)
                      for folder, _, files in os.walk(ARGS.site) for name in files}
        self.assertIn('index.html', names)
        self.assertEqual(names, every_file)

    def test_the_first_visit_asks_for_each_file_once(self):
        # Opened as the folder, as a player does. The worker keeps the files
        # the page has just loaded from the browser's HTTP cache (checked
        # against their hashes), the page under the address it was asked
        # for: the host is asked for each file once, downloads or not.
        server = CountingServer(ARGS.site)
        try:
            self.open(server=server)
            self.kept_builds()
            self.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})   # the icons, once loaded
        finally:
            server.stop()
        # Every answer counts, "not modified" too: the browser's own icon
        # loads come after the page's.
        asked = {}
        for path, code in server.answers:
            asked[path] = asked.get(path, 0) + 1
        self.assertEqual({path: n for path, n in asked.items() if n > 1}, {}, 'asked more than once')
        self.assertIn('/vexhold.wasm', asked)

    def kept_builds(self):
        """The page's service worker, once it runs: the builds it keeps, each
        with the addresses of its files."""
        return self.driver.execute_async_script('''
            var done = arguments[arguments.length - 1];
            navigator.serviceWorker.ready.then(function () {
              return caches.keys();
            }).then(function (names) {
              return Promise.all(names.map(function (name) {
                return caches.open(name).then(function (c) { return c.keys(); }).then(function (r) {
                  return [name, r.map(function (request) { return request.url; }).sort()];
                });
              }));
            }).then(done, function (e) { done(String(e)); });''')

    def wait_kept(self, name):
        """Waits until the build `name` is the only one kept."""
        self.driver.execute_async_script('''
            var expected = arguments[0], done = arguments[arguments.length - 1];
            (function wait() {
              caches.keys().then(function (names) {
                if (names.length === 1 && names[0] === expected) done();
                else setTimeout(wait, 50);
              });
            })();''', name)

    def test_a_second_visit_plays_offline_and_a_new_build_replaces_the_old(self):
        # The game in a folder of the host; beside it a page the game's
        # worker does not serve, to watch the worker from.
        host = os.path.join(self.scratch, 'host')
        site = os.path.join(host, 'game')
        shutil.copytree(ARGS.site, site)
        with open(os.path.join(host, 'probe.html'), 'w') as f:
            f.write('<!DOCTYPE html><title>probe</title>\n')
        server = Server(host, self.scratch)
        self.addCleanup(server.stop)
        self.open('game/', server=server)
        builds = self.kept_builds()
        self.assertEqual(len(builds), 1, builds)
        files = [server.address + 'game/' + name for name in site_files(site)
                 if name != 'vexhold-sw.js']
        self.assertEqual(builds[0][1], files)
        server.stop()
        with self.assertRaises(OSError):
            urllib.request.urlopen(server.address, timeout=5)
        self.open('game/', server=server)
        self.to_menu()

        # A new build at the same address. The page open now was loaded
        # from the old one and keeps it; once no page of it is open, the
        # next visit is wholly the new build, and only the new one is kept.
        new_version = new_build(site)
        server = Server(host, self.scratch, port=server.port)
        try:
            self.open('game/', server=server)
            self.assertEqual(self.driver.title, 'vexhold')
            self.driver.execute_async_script('''
                var done = arguments[arguments.length - 1];
                navigator.serviceWorker.getRegistration().then(function (r) {
                  (function wait() {
                    if (r.waiting) done();
                    else setTimeout(wait, 50);
                  })();
                });''')
            # Closing the tab closes the old build's last page (a page left
            # by navigating away may linger in the back-forward cache).
            old_tab = self.driver.current_window_handle
            self.driver.switch_to.new_window('tab')
            new_tab = self.driver.current_window_handle
            self.driver.switch_to.window(old_tab)
            self.driver.close()
            self.driver.switch_to.window(new_tab)
            self.driver.get(server.address + 'probe.html')
            self.wait_kept('vexhold-' + new_version)
            self.open('game/', server=server)
            self.assertEqual(self.driver.title, 'vexhold, new build')
            self.assertEqual([name for name, _ in self.kept_builds()], ['vexhold-' + new_version])
        finally:
            server.stop()

    def test_a_damaged_or_lost_kept_file_never_mixes_builds(self):
        # A file of the kept build damaged or lost in the browser's storage
        # while the host has moved on to a newer build: the page is one
        # whole build (its title and its script's mark agree) and plays,
        # on this visit and the next. Each case on an origin of its own.
        damages = {
            'damaged': 'cache.put("vexhold.wasm", new Response("garbage"))',
            'lost': 'cache.delete("vexhold-page.js")',
        }
        for damage, script in damages.items():
            with self.subTest(damage=damage):
                site = os.path.join(self.scratch, 'site-' + damage)
                shutil.copytree(ARGS.site, site)
                server = Server(site, self.scratch)
                self.addCleanup(server.stop)
                self.open(server=server)
                self.kept_builds()
                self.driver.execute_async_script('''
                    var done = arguments[arguments.length - 1];
                    caches.keys().then(function (names) {
                      return caches.open(names[0]);
                    }).then(function (cache) { return %s; }).then(done, done);''' % script)
                new_version = new_build(site)
                for visit in ('after the damage', 'the next visit'):
                    self.open(server=server)
                    self.assertFalse(self.driver.find_element('id', 'error').is_displayed(),
                                    '%s, %s: the game failed: %s' % (damage, visit, self.stats(
                                        'document.getElementById("error-text").textContent')))
                    title, mark = self.driver.execute_script(
                        'return [document.title, document.documentElement.dataset.build || "old"]')
                    self.assertIn((title, mark), [('vexhold', 'old'), ('vexhold, new build', 'new')],
                                  '%s, %s: builds mixed' % (damage, visit))
                self.wait_kept('vexhold-' + new_version)

    def test_installable(self):
        # The browser's own judgement: a valid manifest whose icons load, and
        # a worker that serves the page.
        self.open()
        self.kept_builds()
        self.assertEqual(self.driver.execute_cdp_cmd('Page.getAppManifest', {})['errors'], [])
        self.assertEqual(self.driver.execute_cdp_cmd('Page.getInstallabilityErrors', {}),
                         {'installabilityErrors': []})

    def test_a_missing_file_is_named_on_the_page(self):
        site = os.path.join(self.scratch, 'site-without-tiles')
        shutil.copytree(ARGS.site, site)
        os.remove(os.path.join(site, 'data', 'bmp', 'leveltiles.bmp'))
        server = Server(site, self.scratch)
        try:
            # The port may be one an earlier test's host had: its worker
            # would play the whole build it kept there.
            self.driver.execute_cdp_cmd('Storage.clearDataForOrigin', {
                'origin': server.address.rstrip('/'), 'storageTypes': 'all'})
            self.open(server=server)
            error = self.driver.find_element('id', 'error')
            self.assertTrue(error.is_displayed())
            self.assertIn('leveltiles.bmp', error.text)
        finally:
            server.stop()


class SharpPicture:
    """The picture's scaling, at the device's pixels, by the presenter
    named (the page's ?presenter=): WebGL's shader or the game's code into
    a 2D canvas."""
    PROFILES = '''
        // The canvas's light, row by row (or column by column), for test
        // frames of every period-th game row (column) lit: one profile a
        // phase. Shown and read back in one go, so no game frame comes in
        // between (the test frames stay: the page is opened anew after).
        var axis = arguments[0], period = arguments[1];
        var canvas = document.getElementById('screen');
        var copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = canvas.height;
        var context = copy.getContext('2d', { willReadFrequently: true });
        var profiles = [];
        var pattern = new Uint8Array(800 * 600 * 4);
        for (var phase = 0; phase < period; phase++) {
          for (var y = 0; y < 600; y++)
            for (var x = 0; x < 800; x++) {
              var on = (axis === 'rows' ? y : x) % period === phase ? 255 : 0;
              var i = (y * 800 + x) * 4;
              pattern[i] = pattern[i + 1] = pattern[i + 2] = on;
              pattern[i + 3] = 255;
            }
          Module.page.showFrame(pattern, 0, 0, 600);
          context.drawImage(canvas, 0, 0);
          var pixels = context.getImageData(0, 0, copy.width, copy.height).data;
          var along = axis === 'rows' ? copy.height : copy.width;
          var across = axis === 'rows' ? copy.width : copy.height;
          var profile = new Array(along).fill(0);
          for (var y = 0; y < copy.height; y++)
            for (var x = 0; x < copy.width; x++)
              profile[axis === 'rows' ? y : x] += pixels[(y * copy.width + x) * 4];
          profiles.push(profile.map(function (v) { return v / (255 * across); }));
        }
        return [canvas.width, canvas.height, profiles];'''

    def test_the_picture_keeps_every_row_and_column_at_any_size(self):
        # At each of self.widths (CSS pixels) on a screen of self.density.
        # The canvas is drawn at the device's pixels, scaled sharp-bilinear:
        # every game row and column gives the picture its share of light
        # (nearest neighbour at 0.99x drops rows, at 1.09x doubles some), a
        # lit row is solid with at most one blended pixel at each edge, and
        # a whole scale is exact.
        # The full density kept: a dozen whole pictures at 3x in a row on a
        # busy machine are not what a smaller canvas is for.
        self.open('?canvas=full&presenter=' + self.presenter)
        self.assertEqual(self.stats('stats.presenter'), self.presenter)
        period = 6
        # picture width in CSS pixels, device pixel ratio
        ratio = self.density
        canvas = self.driver.find_element('id', 'screen')
        try:
            for width in self.widths:
                height = width * 3 // 4
                with self.subTest(width=width, ratio=ratio):
                    self.driver.execute_script(
                        'arguments[0].style.width = arguments[1] + "px";'
                        'arguments[0].style.height = arguments[2] + "px"', canvas, width, height)
                    self.wait_for('Math.abs(document.getElementById("screen").width - %d) <= 1'
                                  % (width * ratio), 'the canvas at the device\'s pixels')
                    for axis, size in (('rows', 600), ('columns', 800)):
                        out_w, out_h, profiles = self.driver.execute_script(
                            self.PROFILES, axis, period)
                        out = out_h if axis == 'rows' else out_w
                        scale = out / size
                        share = [0.0] * size
                        blended = [0] * size
                        for phase, profile in enumerate(profiles):
                            for y, light in enumerate(profile):
                                lit = phase + period * round(((y + 0.5) / scale - 0.5 - phase) / period)
                                if 0 <= lit < size:
                                    share[lit] += light
                                    blended[lit] += 0.02 < light < 0.98
                        worst = max(range(size), key=lambda i: abs(share[i] - scale))
                        # Sharp-bilinear gives a row one to 1.3 pixels at
                        # 1.26x, nearest neighbour one or two.
                        self.assertLess(abs(share[worst] - scale), 0.25 * scale,
                                        '%s %d has %.2f pixels of light at %.3fx'
                                        % (axis, worst, share[worst], scale))
                        if scale >= 1:
                            self.assertLessEqual(max(blended), 2, '%s blurred at %.3fx' % (axis, scale))
                        if scale == int(scale):
                            self.assertEqual(max(blended), 0, '%s not exact at %dx' % (axis, scale))
        finally:
            self.driver.execute_script('arguments[0].style.width = arguments[0].style.height = ""',
                                       canvas)



class PictureTest(SharpPicture, BrowserCase):
    presenter = 'webgl'
    # 0.5x to 1.5x, the uneven scales of common windows among them
    widths = (400, 504, 720, 792, 800, 872, 1200)


class DensePictureTest(SharpPicture, BrowserCase):
    """On a screen of twice the density: 1x to 3x."""
    presenter = 'webgl'
    density = 2
    widths = (400, 504, 872, 1200)


class CanvasPictureTest(PictureTest):
    presenter = '2d'


class DenseCanvasPictureTest(DensePictureTest):
    presenter = '2d'


class DenseCanvasSizeTest(BrowserCase):
    """The 2D presenter at twice the density: a canvas smaller than the
    device's pixels where presenting them costs too much."""
    density = 2
    # Whole pictures, one an animation frame besides the game's, and what
    # they cost the page (its own clock): the canvas, its CSS box, the
    # presents' mean cost and the frames a second over 2 s.
    WATCH = '''
        var done = arguments[arguments.length - 1], stats = window.vexholdStats;
        var canvas = document.getElementById('screen');
        if (!window.flickering) {
          window.flickering = true;
          var lit = new Uint8Array(800 * 600 * 4).fill(255), dark = new Uint8Array(800 * 600 * 4);
          var odd = false;
          (function next() {
            Module.page.showFrame((odd = !odd) ? lit : dark, 0, 0, 600);
            requestAnimationFrame(next);
          })();
        }
        var frames = stats.frames, start = performance.now();
        stats.presentMs = null;
        (function wait() {
          if (stats.presentMs === null || performance.now() - start < 2000)
            return setTimeout(wait, 50);
          var box = canvas.getBoundingClientRect();
          done([canvas.width, canvas.height, box.width, box.height, stats.presentMs,
                stats.canvasSteps, (stats.frames - frames) * 1000 / (performance.now() - start)]);
        })();'''

    def watch(self):
        return self.driver.execute_async_script(self.WATCH)

    def test_a_costly_present_steps_the_canvas_down_and_only_then(self):
        self.driver.set_script_timeout(60)
        # Each whole present made 20 ms dearer for each 800x600 pixels: 125
        # ms at 2x here, 31 at 1x.
        for query, full in (('', True), ('&presentcost=20', False),
                            ('&presentcost=20&canvas=full', True)):
            with self.subTest(query=query):
                self.open('?presenter=2d' + query)
                self.wait_for('Math.abs(document.getElementById("screen").width - 2 * '
                              'document.getElementById("screen").getBoundingClientRect().width)'
                              ' <= 1', 'the canvas at the device\'s pixels')
                width, height, css_width, css_height, cost, steps, rate = self.watch()
                if full:
                    # Two windows measured, nothing stepped.
                    width, height, _, _, cost, steps, _ = self.watch()
                    self.assertEqual(steps, 0, 'stepped at %.1f ms a present' % cost)
                    self.assertAlmostEqual(width, css_width * 2, delta=1)
                    continue
                self.wait_for('stats.canvasSteps >= 1', 'a smaller canvas', 60)
                stepped = self.watch()[5]   # a window of presents at the new size
                width, height, _, _, cost, steps, after = self.watch()
                self.assertEqual(steps, stepped, 'stepped again at %.1f ms a present' % cost)
                # A whole multiple of 800x600 or the CSS pixels, never below those.
                self.assertLess(width, css_width * 2 - 1)
                self.assertGreaterEqual(width, css_width - 1)
                self.assertGreaterEqual(height, css_height - 1)
                self.assertTrue(width % 800 == 0 or abs(width - css_width) <= 1, width)
                self.assertLess(cost, 40)
                self.assertGreater(after, rate, 'no more frames at the smaller canvas')


class TouchTest(BrowserCase):
    """The page on a phone: played with the touch controls alone."""
    phone = True

    def button(self, name):
        """A touch control, found by its accessible name."""
        found = [b for b in self.driver.find_elements('css selector', '.pad button')
                 if b.accessible_name == name]
        self.assertEqual(len(found), 1, name)
        return found[0]

    touching = False

    def touch(self, *elements):
        """Puts fingers on the middles of `elements`, the whole set touching
        from now on: finger n goes down on or slides to the n-th, fingers
        past the list lift (no elements: all lift)."""
        points = []
        for n, element in enumerate(elements):
            r = element.rect
            points.append({'x': r['x'] + r['width'] / 2, 'y': r['y'] + r['height'] / 2, 'id': n})
        kind = 'touchEnd' if not points else 'touchMove' if self.touching else 'touchStart'
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})
        self.touching = bool(points)

    def tap(self, element):
        self.touch(element)
        time.sleep(0.05)
        self.touch()

    def rect(self, element):
        r = self.driver.execute_script('return arguments[0].getBoundingClientRect().toJSON()', element)
        return r['left'], r['top'], r['right'], r['bottom']

    def test_plays_with_touches_alone(self):
        self.open('?record')
        canvas = self.driver.find_element('id', 'screen')
        self.tap(canvas)
        self.wait_for('stats.scene === "menu"', 'the menu after a touch')
        # Jump chooses in the menu: Start.
        self.tap(self.button('Jump'))
        self.wait_for('stats.scene === "play"', 'a run', timeout=10)
        self.wait_ticks(5)
        _, before = self.canvas()
        right, jump = self.button('Right'), self.button('Jump')
        self.touch(right)
        time.sleep(0.6)
        self.touch()
        _, walked = self.canvas()
        self.assertNotEqual(before, walked, 'holding Right did not move the hero')
        # Two thumbs: walking, then jumping while still walking.
        self.touch(right)
        time.sleep(0.2)
        self.touch(right, jump)
        time.sleep(0.3)
        self.touch()
        time.sleep(0.3)
        updates, after = self.canvas()
        script = self.recording()
        self.assertTrue([line for line in script.splitlines()
                         if set(line.split()[1:]) == {'RIGHT', 'SPACE'}],
                        'Right and Jump were never down together:\n' + script)
        self.assert_same_frame(after, native_frame(script, updates - 1, self.scratch),
                               'the run after update %d' % (updates - 1))
        self.assertEqual(self.stats('stats.audioState'), 'running', 'a touch starts the sound')
        # One thumb rocking from Right to Left without lifting.
        self.touch(right)
        time.sleep(0.2)
        self.touch(self.button('Left'))
        time.sleep(0.2)
        self.touch()
        self.wait_ticks(2)
        script = self.recording()
        keys = [line.split()[1:] for line in script.splitlines() if line[:1].isdigit()
                and line.split()[1] != 'ticks']
        self.assertIn([['RIGHT'], ['LEFT'], ['-']], [keys[i:i + 3] for i in range(len(keys))],
                      'sliding from Right to Left:\n' + script)
        self.tap(self.button('Back'))
        self.wait_for('stats.scene === "menu"', 'the menu after Back', timeout=10)
        self.assertEqual(self.stats('stats.scenes'), ['splash', 'menu', 'play', 'menu'])
        self.assertEqual(self.driver.execute_script(
            'return [scrollX, scrollY, visualViewport.scale, getSelection().toString()]'),
            [0, 0, 1, ''], 'the touches scrolled, zoomed or selected')
        # Down to Exit, Jump: the end card, where Jump starts again.
        self.tap(self.button('Down'))
        self.wait_ticks(2)
        self.tap(self.button('Jump'))
        self.wait_for('stats.ended', 'the end card', timeout=10)
        self.driver.execute_script('window.vexholdOldPage = true')
        self.assertTrue(self.button('Jump').is_displayed(), 'the end card covers Jump')
        self.tap(self.button('Jump'))
        self.wait_for('!window.vexholdOldPage && stats && stats.scene === "splash"',
                      'a new game after Jump')

    def test_the_controls_fit_beside_or_below_the_picture(self):
        names = ['Left', 'Right', 'Up', 'Down', 'Jump', 'Back']
        # width, height, safe-area insets (top, right, bottom, left), where the controls go
        cases = [
            (390, 844, (47, 0, 34, 0), 'below'),        # a phone upright, notch at the top
            (844, 390, (0, 47, 21, 47), 'fills height'),  # the same phone on its side
            (667, 375, (0, 0, 0, 0), 'beside'),          # a small phone on its side
            (1024, 768, (0, 0, 0, 0), 'beside'),         # a 4:3 tablet on its side
        ]
        self.open()
        canvas = self.driver.find_element('id', 'screen')
        try:
            for width, height, (top, right, bottom, left), where in cases:
                with self.subTest(width=width, height=height):
                    landscape = width > height
                    self.driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
                        'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': True,
                        'screenOrientation': {'type': 'landscapePrimary' if landscape else 'portraitPrimary',
                                              'angle': 90 if landscape else 0}})
                    self.driver.execute_cdp_cmd('Emulation.setSafeAreaInsetsOverride', {
                        'insets': {'top': top, 'right': right, 'bottom': bottom, 'left': left}})
                    time.sleep(0.5)
                    x0, y0, x1, y1 = self.rect(canvas)
                    self.assertGreaterEqual(min(x0 - left, y0 - top, width - right - x1,
                                                height - bottom - y1), -0.5,
                                            'the picture reaches under the notch or off the screen')
                    self.assertAlmostEqual((x1 - x0) * 3, (y1 - y0) * 4, delta=4)
                    if where == 'fills height':
                        self.assertAlmostEqual(y1 - y0, height - top - bottom, delta=1)
                    turn = self.driver.find_element('css selector', '.turn')
                    self.assertEqual(turn.is_displayed(), not landscape,
                                     'the line suggesting turning the phone')
                    for tool in ('Full screen', 'Mute music', 'Settings'):
                        found = [b for b in self.driver.find_elements('css selector', 'button')
                                 if b.is_displayed() and b.accessible_name == tool]
                        self.assertEqual(len(found), 1, 'one control: ' + tool)
                        fx0, fy0, fx1, fy1 = self.rect(found[0])
                        self.assertTrue(left <= fx0 and top <= fy0 and fx1 <= width - right and
                                        fy1 <= height - bottom, tool + ' is off the safe area')
                        self.assertGreaterEqual(min(fx1 - fx0, fy1 - fy0), 48, tool + ' is too small')
                        if landscape:
                            self.assertTrue(fx1 <= x0 or fx0 >= x1, tool + ' covers the picture')
                    if where == 'below':
                        # The picture takes the width, the controls the rest.
                        self.assertAlmostEqual(x1 - x0, width - left - right, delta=1)
                        tops = [self.rect(self.button(n))[1] for n in names]
                        bottoms = [self.rect(self.button(n))[3] for n in names]
                        self.assertLessEqual(min(tops) - y1, 16, 'a band between picture and controls')
                        self.assertGreaterEqual(max(bottoms), height - bottom - 16,
                                                'a band below the controls')
                    for name in names:
                        bx0, by0, bx1, by1 = self.rect(self.button(name))
                        self.assertGreaterEqual(min(bx1 - bx0, by1 - by0), 48, name + ' is too small')
                        self.assertTrue(left <= bx0 and top <= by0 and bx1 <= width - right and
                                        by1 <= height - bottom, name + ' is off the safe area')
                        if where == 'below':
                            self.assertGreaterEqual(by0, y1, name + ' is not below the picture')
                        else:
                            self.assertTrue(bx1 <= x0 or bx0 >= x1, name + ' covers the picture')
        finally:
            self.driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
            self.driver.execute_cdp_cmd('Emulation.setSafeAreaInsetsOverride', {'insets': {}})


def main(tool='page_test.py', modules=()):
    """Runs the tests of the program run (`tool`), with the arguments also
    given to `modules`."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='build-web/site')
    parser.add_argument('--replay', required=True, help='the native vexhold-replay')
    ARGS, rest = parser.parse_known_args()
    for module in modules:
        module.ARGS = ARGS
    for path in (os.path.join(ARGS.site, 'index.html'), ARGS.replay):
        if not os.path.exists(path):
            sys.exit('%s: %s is missing: build with sh scripts/web.sh --build-only '
                     'and sh scripts/setup.sh --tests' % (tool, path))
    # A test stopped from outside (ctest's timeout) still stops its servers.
    atexit.register(stop_servers)
    signal.signal(signal.SIGTERM, stop_on_signal)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Recordings on the page: the all-items run watched from a #watch= link in
Chromium, Firefox and WebKit and from a dropped file, each trace equal to the
native replay tool's byte for byte; a game played on the page, saved and
shared as a link, the same trace from vexhold-replay and from the link; and
bad recordings by link and by file refused with the replay tool's line.

Usage: watch_test.py --site build-web/site --replay build/vexhold-replay [unittest args]
"""
import base64
import glob
import os
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import engines_test  # noqa: E402
import page_test  # noqa: E402
from page_test import BrowserCase  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROUTE = os.path.join(HERE, '..', 'replay', 'route_all_items.script')
# The desktop's recording of that route, as the game writes one: made by
# SDL_VIDEODRIVER=dummy vexhold --play route_all_items.script --record FILE.
DESKTOP = os.path.join(HERE, 'all_items_desktop.script')
ARGS = None


def link_data(data):
    """A recording's bytes as a #watch= link carries them."""
    return base64.urlsafe_b64encode(zlib.compress(data, 9)).rstrip(b'=').decode()


def replay(path):
    """vexhold-replay's trace of the recording at `path`, its status and
    its standard error."""
    tool = os.path.abspath(ARGS.replay)
    result = subprocess.run([tool, os.path.abspath(path)], cwd=os.path.dirname(tool),
                            capture_output=True, timeout=300)
    return result.stdout.decode(), result.returncode, result.stderr.decode()


def route(path=DESKTOP):
    """The all-items run's bytes and vexhold-replay's trace of them."""
    with open(path, 'rb') as f:
        data = f.read()
    trace, status, errors = replay(path)
    assert status == 0, errors
    return data, trace


# Recordings vexhold-replay refuses, for a link and a file alike: its line
# (after the file's name) is what the page says.
BAD_RECORDINGS = [
    ('a key of no name', b'0 OTHER\n5 JUMP\n'),
    ('updates out of order', b'5 -\n3 RIGHT\n'),
    ('no input at all', b'# vexhold recording\n'),
    ('cut inside a line', b'0 OTHER\n12'),
    ('markup for a key', b'0 <img src=x onerror="window.vexholdMarkup=1">\n'),
    ('larger than a recording may be', b'0 OTHER\n' + b'#' * (16 << 20) + b'\n'),
]
# What only a link can get wrong, and the words the page says (None: the
# replay tool's line for a file over the size limit).
def bomb():
    """Some 700 MB of one byte packed into a link the page takes: unpacked
    no further than the limit."""
    packer = zlib.compressobj(9)
    block = b'#' * (1 << 20)
    packed = packer.compress(b'0 OTHER\n') + b''.join(packer.compress(block) for _ in range(700))
    return '#watch=' + base64.urlsafe_b64encode(packed + packer.flush()).rstrip(b'=').decode()


BAD_LINKS = [
    ('not base64url', lambda route: '#watch=abc$def', 'cannot read it (not base64url)'),
    ('a single character left over', lambda route: '#watch=AAAAA',
     'cannot read it (not base64url)'),
    ('not zlib', lambda route: '#watch=' + base64.urlsafe_b64encode(b'not packed').rstrip(b'=')
     .decode(), 'cannot read it (not a whole packed recording)'),
    ('cut', lambda route: '#watch=' + link_data(route)[:-40],
     'cannot read it (not a whole packed recording)'),
    ('too long', lambda route: '#watch=' + 'A' * 1000001, 'too long for this page'),
    ('unpacked far past the limit', lambda route: bomb(), None),
]


class WatchCase:
    """What the three engines share: a watch of the all-items run from a
    link, fast forward held, compared with the native trace."""

    def watched_trace(self):
        return self.stats('window.vexholdWatch.watchedTrace()')

    def watch_route(self, hold_right, release_right, how):
        """Waits through a watch of the route already opened (fast forward
        held), then for the new game after it; the trace it printed."""
        self.wait_for('stats && stats.frames > 0 && document.documentElement.classList'
                      '.contains("watching")', 'the recording to play (%s)' % how)
        self.stats('(window.vexholdOldPage = true)')
        hold_right()
        try:
            self.wait_for('!window.vexholdOldPage && stats && stats.frames > 0', 'the watch to end '
                          'and a new game to start (%s)' % how, timeout=400)
        finally:
            release_right()
        self.assertFalse(self.stats('document.documentElement.classList.contains("watching")'),
                         'the game after the watch plays a recording')
        self.assertEqual(self.stats('location.hash'), '', 'the new game keeps the link')
        self.assertEqual(self.stats('stats.scenes[0]'), 'splash')
        return self.watched_trace()


class ChromiumWatchTest(BrowserCase, WatchCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.route, cls.route_trace = route()
        cls.downloads = os.path.join(cls.scratch, 'downloads')
        os.makedirs(cls.downloads)
        cls.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                   {'behavior': 'allow', 'downloadPath': cls.downloads})

    def hold(self, key):
        return (lambda: ActionChains(self.driver).key_down(key).perform(),
                lambda: ActionChains(self.driver).key_up(key).perform())

    def test_a_link_plays_the_desktop_trace_with_pause_and_fast_forward(self):
        self.driver.get(self.server.address + '?trace#watch=' + link_data(self.route))
        self.wait_for('stats.scene === "menu"', 'the recording to reach the menu', timeout=60)
        # Space pauses: frames come, the clock and the game stand still.
        self.keys(Keys.SPACE)
        paused = []
        for _ in range(2):
            frames = self.stats('stats.animationFrames')
            self.wait_for('stats.animationFrames > %d' % (frames + 30), 'frames while paused')
            paused.append(self.stats('[stats.ticks, stats.frameUpdates]'))
        self.assertEqual(paused[0], paused[1], 'the recording went on while paused')
        self.keys(Keys.SPACE)
        self.wait_for('stats.ticks > %d' % paused[0][0], 'the recording to go on')
        trace = self.watch_route(*self.hold(Keys.ARROW_RIGHT), how='link')
        self.assertEqual(trace + '\n', self.route_trace)

    def drop(self, name, data):
        """`data` dropped on the page as a file called `name`."""
        self.driver.execute_script(
            'var bytes = Uint8Array.from(atob(arguments[1]), function (c) { return c.charCodeAt(0); });'
            'var files = new DataTransfer();'
            'files.items.add(new File([bytes], arguments[0]));'
            'document.getElementById("screen").dispatchEvent(new DragEvent("drop",'
            ' { dataTransfer: files, bubbles: true, cancelable: true }));',
            name, base64.b64encode(data).decode())

    def test_a_dropped_file_plays_the_replay_tools_trace(self):
        # The route as written by hand, comments and snap lines with it.
        data, native = route(ROUTE)
        self.open('?trace')
        self.drop('all-items.script', data)
        trace = self.watch_route(*self.hold(Keys.ARROW_RIGHT), how='a dropped file')
        self.assertEqual(trace + '\n', native)

    def saved(self, button):
        """The recording `button` saves, as the browser downloads it: its
        name and bytes."""
        for old in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, old))
        button.click()
        deadline = time.time() + 20
        while not glob.glob(os.path.join(self.downloads, 'vexhold-*.script')):
            self.assertLess(time.time(), deadline, 'no recording was saved')
            time.sleep(0.1)
        saved = glob.glob(os.path.join(self.downloads, 'vexhold-*.script'))[0]
        with open(saved, 'rb') as f:
            return os.path.basename(saved), f.read()

    def assert_replays_as_traced(self, data, what):
        """vexhold-replay plays `data` into the trace the page printed."""
        path = os.path.join(self.scratch, 'saved.script')
        with open(path, 'wb') as f:
            f.write(data)
        self.assertTrue(data.endswith(b' end\n'), what + ': no end line')
        trace, status, errors = replay(path)
        self.assertEqual(status, 0, errors)
        page_trace = '\n'.join(self.stats('window.vexholdWatch.trace()')) + '\n'
        self.assertEqual(trace, page_trace, what + ': vexhold-replay plays another game')
        return page_trace

    def test_a_game_played_here_saved_and_shared_replays_the_same(self):
        self.open('?trace')
        self.to_menu()
        self.keys(Keys.SPACE)
        self.wait_for('stats.scene === "play"', 'a run', timeout=10)
        self.keys((Keys.ARROW_RIGHT, 0.8), Keys.SPACE, (Keys.ARROW_LEFT, 0.3), 0.3)
        # Saved while the game runs (the panel holds it): what ran so far.
        self.driver.find_element('id', 'recordings-button').click()
        name, data = self.saved(self.driver.find_element('css selector',
                                                         '#recordings [data-action=save]'))
        self.assert_replays_as_traced(data, 'saved in the run')
        self.driver.find_element('id', 'recordings-close').click()
        self.keys(Keys.ESCAPE)
        self.wait_for('stats.scene === "menu"', 'the menu after Esc', timeout=10)
        self.to_end_card()
        end = self.driver.find_element('id', 'end')
        name, data = self.saved(end.find_element('css selector', '[data-action=save]'))
        self.assertRegex(name, r'^vexhold-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.script$')
        page_trace = self.assert_replays_as_traced(data, 'saved on the end card')
        self.assertFalse(self.stats('window.vexholdOldPage === undefined'),
                         'saving started the game again')

        # The link holds the same bytes, from the clipboard or shown.
        self.driver.execute_cdp_cmd('Browser.grantPermissions', {
            'origin': self.server.address.rstrip('/'),
            'permissions': ['clipboardReadWrite', 'clipboardSanitizedWrite']})
        end.find_element('css selector', '[data-action=copy]').click()
        self.wait_for('!document.querySelector("#end .recording-note").hidden', 'the link')
        field = end.find_element('css selector', '.recording-link')
        if field.is_displayed():
            link = field.get_attribute('value')
        else:
            link = self.driver.execute_async_script(
                'navigator.clipboard.readText().then(arguments[0], function (e) {'
                ' arguments[0]("no clipboard: " + e); })')
        address, packed = link.split('#watch=')
        self.assertEqual(address, self.server.address)
        self.assertNotIn('=', packed)
        self.assertEqual(zlib.decompress(base64.urlsafe_b64decode(packed + '=' * (-len(packed) % 4))),
                         data)
        # Watched from that link, the page plays the very game again.
        self.driver.get(self.server.address + '?trace#watch=' + packed)
        trace = self.watch_route(lambda: None, lambda: None, how='its own link')
        self.assertEqual(trace + '\n', page_trace)

    def assert_nothing_ran(self, what):
        """Thirty of the page's animation frames later, the game has not started."""
        self.driver.execute_async_script(
            'var done = arguments[0], left = 30;'
            'requestAnimationFrame(function frame() {'
            ' if (--left) requestAnimationFrame(frame); else done(); });')
        self.assertEqual(self.stats('[stats.frames, stats.scenes.length, stats.ticks]'), [0, 0, 0],
                         what + ': the game ran')

    def refused(self, what):
        """The link's or file's refusal, shown as text; nothing ran."""
        self.assertIsNone(self.stats('window.vexholdMarkup'), what + ': markup ran')
        self.assertFalse(self.driver.find_elements('css selector', '#error img, #recordings img'),
                         what + ': markup was made')

    def test_bad_recordings_by_link_and_by_file_are_refused(self):
        too_large = None
        for name, data in BAD_RECORDINGS:
            path = os.path.join(self.scratch, 'bad.script')
            with open(path, 'wb') as f:
                f.write(data)
            _, status, errors = replay(path)
            self.assertEqual(status, 2, name)
            # "vexhold-replay: PATH: the line"
            line = errors.strip().split(': ', 2)[2]
            if len(data) > 16 << 20:
                too_large = line
            with self.subTest(name, by='link'):
                self.driver.get(self.server.address + '?trace#watch=' + link_data(data))
                self.wait_for('!document.getElementById("error").hidden', 'the refusal')
                self.assertEqual(self.driver.find_element('id', 'error-text').text,
                                 'This recording cannot be watched: the link: ' + line)
                self.refused(name)
                self.assert_nothing_ran(name)
            with self.subTest(name, by='file'):
                self.open('?trace')
                self.stats('(window.vexholdOldPage = true)')
                self.driver.find_element('id', 'recordings-button').click()
                self.driver.find_element('id', 'watch-file').send_keys(path)
                self.wait_for('!document.querySelector("#recordings .recording-note").hidden',
                              'the refusal')
                self.assertEqual(
                    self.driver.find_element('css selector', '#recordings .recording-note').text,
                    'This recording cannot be watched: bad.script: ' + line)
                self.refused(name)
                self.assertTrue(self.stats('window.vexholdOldPage'), 'the page started anew')
                self.assertIsNone(self.stats('sessionStorage.getItem("vexhold-watch")'))
        self.assertTrue(too_large)
        for name, make_hash, words in BAD_LINKS:
            with self.subTest(name, by='link'):
                self.driver.get(self.server.address + '?trace' + make_hash(self.route))
                self.wait_for('!document.getElementById("error").hidden', 'the refusal')
                self.assertIn('This recording cannot be watched: the link: ' + (words or too_large),
                              self.driver.find_element('id', 'error-text').text)
                self.assert_nothing_ran(name)


class FirefoxWatchTest(engines_test.EngineCase, WatchCase, unittest.TestCase):
    engine = engines_test.Marionette
    test_menu_a_run_and_the_end_card = None   # web.engines runs it

    def hold_right(self):
        actions = [{'type': 'key', 'id': 'keyboard',
                    'actions': [{'type': 'keyDown', 'value': Keys.ARROW_RIGHT}]}]
        return (lambda: self.browser.command('WebDriver:PerformActions', {'actions': actions}),
                lambda: self.browser.command('WebDriver:ReleaseActions', {}))

    def test_a_link_plays_the_desktop_trace(self):
        data, native = route()
        self.browser.get(self.address + '?trace#watch=' + link_data(data))
        self.assertEqual(self.watch_route(*self.hold_right(), how='link') + '\n', native)


class WebKitWatchTest(engines_test.EngineCase, WatchCase, unittest.TestCase):
    engine = engines_test.WebKit
    display = True
    test_menu_a_run_and_the_end_card = None   # web.engines runs it

    def hold_right(self):
        driver = self.browser.driver
        return (lambda: ActionChains(driver).key_down(Keys.ARROW_RIGHT).perform(),
                lambda: ActionChains(driver).key_up(Keys.ARROW_RIGHT).perform())

    def test_a_link_plays_the_desktop_trace(self):
        data, native = route()
        self.browser.get(self.address + '?trace#watch=' + link_data(data))
        self.assertEqual(self.watch_route(*self.hold_right(), how='link') + '\n', native)


if __name__ == '__main__':
    page_test.main('watch_test.py', [sys.modules[__name__], engines_test])

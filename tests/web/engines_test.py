#!/usr/bin/python3
"""The page in the two other engines: Debian's firefox-esr, headless, driven
through its own Marionette protocol (Debian has no geckodriver), and WebKit
(Debian's webkit2gtk-driver with its MiniBrowser) in a private Xvfb. In each
the page reaches the menu, plays a run, shows the end card and starts again.

Usage: engines_test.py --site build-web/site [unittest args]
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import Server, hidden_tab_runs_no_updates  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

ARGS = None
# The WebKit driver's class passes options selenium has since deprecated.
warnings.filterwarnings('ignore', category=DeprecationWarning)
MINIBROWSER = '/usr/lib/%s/webkit2gtk-4.1/MiniBrowser' % subprocess.run(
    ['dpkg-architecture', '-qDEB_HOST_MULTIARCH'], capture_output=True, text=True).stdout.strip()


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Marionette:
    """Firefox's own remote protocol: each message is LENGTH:JSON, a command
    [0, id, name, parameters], its answer [1, id, error, result]."""

    def __init__(self, scratch):
        profile = os.path.join(scratch, 'firefox')
        os.makedirs(profile)
        port = free_port()
        prefs = {'marionette.port': port, 'browser.shell.checkDefaultBrowser': False,
                 'datareporting.policy.dataSubmissionEnabled': False,
                 'browser.startup.homepage_override.mstone': 'ignore', 'app.update.auto': False,
                 'toolkit.telemetry.reportingpolicy.firstRun': False}
        with open(os.path.join(profile, 'user.js'), 'w') as f:
            for name, value in prefs.items():
                f.write('user_pref(%s, %s);\n' % (json.dumps(name), json.dumps(value)))
        self.process = subprocess.Popen(
            ['firefox-esr', '--marionette', '--headless', '--no-remote', '--profile', profile,
             'about:blank'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 60
        while True:
            try:
                self.socket = socket.create_connection(('127.0.0.1', port), timeout=60)
                break
            except OSError:
                if self.process.poll() is not None or time.time() > deadline:
                    raise RuntimeError('firefox-esr did not open Marionette')
                time.sleep(0.2)
        self.buffer = b''
        self.receive()   # its greeting
        self.id = 0
        self.command('WebDriver:NewSession', {'capabilities': {'alwaysMatch': {}}})

    def receive(self):
        while b':' not in self.buffer:
            self.buffer += self.read()
        length, rest = self.buffer.split(b':', 1)
        while len(rest) < int(length):
            rest += self.read()
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def read(self):
        data = self.socket.recv(65536)
        if not data:
            raise RuntimeError('Marionette closed the connection')
        return data

    def command(self, name, parameters):
        self.id += 1
        text = json.dumps([0, self.id, name, parameters]).encode()
        self.socket.sendall(b'%d:%s' % (len(text), text))
        _, answer_id, error, result = self.receive()
        assert answer_id == self.id
        if error:
            raise RuntimeError('%s: %s' % (name, error))
        return result

    def get(self, url):
        self.command('WebDriver:Navigate', {'url': url})

    def execute_script(self, script):
        return self.command('WebDriver:ExecuteScript', {'script': script, 'args': []})['value']

    def press(self, steps):
        actions = []
        for key, seconds in steps:
            actions += [{'type': 'keyDown', 'value': key},
                        {'type': 'pause', 'duration': int(seconds * 1000)},
                        {'type': 'keyUp', 'value': key}, {'type': 'pause', 'duration': 100}]
        self.command('WebDriver:PerformActions',
                     {'actions': [{'type': 'key', 'id': 'keyboard', 'actions': actions}]})

    def hide_tab(self):
        """Another tab in front; scripts still run in the game's, now hidden."""
        self.game_tab = self.command('WebDriver:GetWindowHandle', {})['value']
        self.other_tab = self.command('WebDriver:NewWindow', {'type': 'tab', 'focus': True})['handle']
        self.command('WebDriver:SwitchToWindow', {'handle': self.other_tab, 'focus': True})
        self.command('WebDriver:SwitchToWindow', {'handle': self.game_tab, 'focus': False})

    def show_tab(self):
        self.command('WebDriver:SwitchToWindow', {'handle': self.other_tab, 'focus': True})
        self.command('WebDriver:CloseWindow', {})
        self.command('WebDriver:SwitchToWindow', {'handle': self.game_tab, 'focus': True})

    def quit(self):
        try:
            self.command('Marionette:Quit', {'flags': ['eForceQuit']})
            self.process.wait(20)
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.socket.close()


class SeleniumBrowser:
    """A selenium driver with Marionette's few calls."""
    driver = None

    def get(self, url):
        self.driver.get(url)

    def execute_script(self, script):
        return self.driver.execute_script(script)

    def press(self, steps):
        chain = ActionChains(self.driver)
        for key, seconds in steps:
            chain.key_down(key).pause(seconds).key_up(key).pause(0.1)
        chain.perform()

    def quit(self):
        self.driver.quit()


class WebKit(SeleniumBrowser):
    """WebKitGTK's MiniBrowser through WebKitWebDriver, in the display given."""

    def __init__(self, scratch):
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument('--automation')
        self.driver = webdriver.WebKitGTK(executable_path='/usr/bin/WebKitWebDriver',
                                          options=options)
        self.driver.set_window_size(1024, 800)


class EngineCase:
    """One engine's browser, a server and the smoke run; a TestCase with it
    names the engine."""
    engine = None
    display = False

    @classmethod
    def setUpClass(cls):
        # Each thing started is stopped even when a later one fails to start.
        cls.scratch = tempfile.mkdtemp(prefix='vexhold-engine-test-')
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        saved_environment = dict(os.environ)
        cls.addClassCleanup(lambda: (os.environ.clear(), os.environ.update(saved_environment)))
        # No sound card where the tests run: sound goes nowhere, with no dialog.
        os.environ['HOME'] = cls.scratch
        with open(os.path.join(cls.scratch, '.asoundrc'), 'w') as f:
            f.write('pcm.!default { type null }\nctl.!default { type null }\n')
        if cls.display:
            xvfb = subprocess.Popen(['Xvfb', '-displayfd', '1', '-screen', '0', '1280x1024x24',
                                     '-nolisten', 'tcp'], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
            cls.addClassCleanup(lambda: (xvfb.terminate(), xvfb.wait(10), xvfb.stdout.close()))
            os.environ['DISPLAY'] = ':' + xvfb.stdout.readline().decode().strip()
        server = Server(ARGS.site, cls.scratch)
        cls.addClassCleanup(server.stop)
        cls.address = server.address
        cls.browser = cls.engine(cls.scratch)
        cls.addClassCleanup(cls.browser.quit)

    def stats(self, expression):
        return self.browser.execute_script('var stats = window.vexholdStats; return ' + expression)

    def wait_for(self, expression, what, timeout=30):
        deadline = time.time() + timeout
        while not self.stats(expression):
            if time.time() > deadline:
                self.fail('waited %ds for %s; page: %s' % (timeout, what, self.stats(
                    'JSON.stringify(stats) + " " + document.getElementById("error-text").textContent')))
            time.sleep(0.1)

    def settle(self):
        """A few updates in the scene just entered, as a player's eye takes."""
        ticks = self.stats('stats.ticks')
        self.wait_for('stats.ticks >= %d' % (ticks + 10), 'ten ticks')

    def test_menu_a_run_and_the_end_card(self):
        self.browser.get(self.address)
        self.wait_for('stats && stats.frames > 0', 'the first frame')
        self.browser.press([('a', 0.05)])
        self.wait_for('stats.scene === "menu"', 'the menu')
        self.settle()
        self.browser.press([(Keys.SPACE, 0.05)])
        self.wait_for('stats.scene === "play"', 'a run')
        frames = self.stats('stats.frames')
        ticks = self.stats('stats.ticks')
        self.browser.press([(Keys.ARROW_RIGHT, 1.0)])
        self.assertGreater(self.stats('stats.frames'), frames + 5, 'walking drew no frames')
        self.assertGreater(self.stats('stats.ticks'), ticks + 30, 'the clock stood still')
        self.browser.press([(Keys.ESCAPE, 0.05)])
        self.wait_for('stats.scene === "menu"', 'the menu after Esc')
        self.settle()
        self.browser.press([(Keys.ARROW_DOWN, 0.05), (Keys.SPACE, 0.05)])
        self.wait_for('stats.ended && !document.getElementById("end").hidden', 'the end card')
        self.assertEqual(self.browser.execute_script('return document.activeElement.id'), 'again')
        self.browser.execute_script('window.vexholdOldPage = true; return 0')
        self.browser.press([(Keys.ENTER, 0.05)])
        self.wait_for('!window.vexholdOldPage && stats && stats.scene === "splash"',
                      'a new game after Enter')


class FirefoxTest(EngineCase, unittest.TestCase):
    engine = Marionette

    def test_a_hidden_tab_runs_no_updates(self):
        # Firefox gives a hidden tab a frame a second.
        self.browser.get(self.address)
        self.wait_for('stats && stats.frames > 0', 'the first frame')
        hidden_tab_runs_no_updates(self, self.browser.hide_tab, self.browser.show_tab)


class WebKitTest(EngineCase, unittest.TestCase):
    engine = WebKit
    display = True


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='build-web/site')
    ARGS, rest = parser.parse_known_args()
    if not os.path.exists(os.path.join(ARGS.site, 'index.html')):
        sys.exit('engines_test.py: %s has no site: build with sh scripts/web.sh --build-only'
                 % ARGS.site)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""The player's settings on the page, in headless Chromium: kept over a
reload (and read back field by field where the stored ones are damaged),
the mute button silencing what reaches the speakers, a key put on a
control walking as that control, and the dialog holding the game, keeping
the focus and passing axe-core.

Usage: settings_test.py --site build-web/site --replay build/vexhold-replay
                        --axe axe.min.js [unittest args]
"""
import argparse
import json
import os
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

import page_test
from page_test import BrowserCase

AXE = None

# Put before the page's scripts: everything connected to the speakers is
# also heard by an analyser, whose loudest sample since the last look the
# test reads (window.vexholdTap.peak).
AUDIO_TAP = """
(function () {
  var connect = AudioNode.prototype.connect;
  var tap = window.vexholdTap = { peak: 0, analyser: null };
  AudioNode.prototype.connect = function (target) {
    var result = connect.apply(this, arguments);
    if (target instanceof AudioDestinationNode) {
      if (!tap.analyser) {
        tap.analyser = this.context.createAnalyser();
        tap.analyser.fftSize = 512;
        var samples = new Float32Array(512);
        setInterval(function () {
          tap.analyser.getFloatTimeDomainData(samples);
          for (var i = 0; i < samples.length; i++)
            tap.peak = Math.max(tap.peak, Math.abs(samples[i]));
        }, 10);
      }
      connect.call(this, tap.analyser);
    }
    return result;
  };
})();
"""


class SettingsTest(BrowserCase):
    def tearDown(self):
        # The next test starts from no settings.
        self.driver.execute_script('localStorage.clear()')

    def open_settings(self, with_f1=False):
        if with_f1:
            self.keys(Keys.F1)
        else:
            self.driver.find_element('css selector', 'header .settings-button').click()
        self.wait_for('document.getElementById("settings") && '
                      'document.getElementById("settings").open', 'the settings')
        return self.driver.find_element('id', 'settings')

    def close_settings(self):
        self.keys(Keys.ESCAPE)
        self.wait_for('!document.getElementById("settings").open', 'the settings closed')

    def shown(self):
        """The dialog's values: volume (as written beside its slider, which
        would hold any value in range), mute, speed and each key button's text."""
        return self.driver.execute_script(
            'var v = function (id) { var e = document.getElementById(id);'
            '  return e.type === "checkbox" ? e.checked : e.value; };'
            'return [parseInt(document.getElementById("settings-volume-shown").textContent),'
            '  v("settings-mute"), Number(v("settings-speed")),'
            '  Array.prototype.map.call(document.querySelectorAll("#settings button[data-kind=key]"),'
            '    function (b) { return b.textContent; })]')

    def held_ticks(self):
        """The ticks run once the clock is held: the time up to the hold
        may still bring a tick with the next frame, never later ones."""
        frames = self.stats('stats.animationFrames')
        self.wait_for('stats.animationFrames >= %d' % (frames + 3), 'frames')
        return self.stats('[stats.ticks, stats.animationFrames]')

    def slot(self, control, slot, kind='key'):
        return self.driver.find_element(
            'css selector', '#settings button[data-kind=%s][data-control=%s][data-slot="%d"]'
            % (kind, control, slot))

    def choose_key(self, control, slot, key):
        self.slot(control, slot).click()
        self.keys(key)

    def test_settings_survive_a_reload_and_damaged_ones_fall_back_one_by_one(self):
        self.open()
        self.open_settings()
        Select(self.driver.find_element('id', 'settings-speed')).select_by_value('50')
        self.driver.find_element('id', 'settings-mute').click()
        self.choose_key('jump', 1, 'x')
        self.close_settings()
        # The speed holds the clock to half: never more than 30 updates a
        # second (a full-speed clock gives 60 however few frames come), but
        # for the ticks already due and not yet run when the count began (at
        # most the 10 one frame runs) and the half tick of phase.
        start = self.stats('[stats.ticks, performance.now()]')
        self.wait_for('performance.now() > %f' % (start[1] + 3000), 'three seconds')
        ticks, now = self.stats('[stats.ticks, performance.now()]')
        self.assertGreater(ticks, start[0], 'the game stopped')
        self.assertLessEqual(ticks - start[0], 30 * (now - start[1]) / 1000 + 11,
                             'more than half the updates at half speed')
        self.open()
        self.open_settings()
        full = ['Left', 'None', 'Right', 'None', 'Up', 'None', 'Down', 'None']
        self.assertEqual(self.shown(), [100, True, 50, full + ['Space', 'X', 'Esc', 'None']])
        self.assertEqual(self.driver.find_element('css selector', 'header .mute-button')
                         .get_attribute('aria-pressed'), 'true')
        self.close_settings()
        # Stored, then damaged: each field that cannot be read is its
        # default; a key already on a control keeps it.
        cases = [
            ('not JSON {', [100, False, 100, full + ['Space', 'None', 'Esc', 'None']]),
            (json.dumps({'musicVolume': 250, 'mute': 'yes', 'speed': 70,
                         'keys': {'left': ['KeyA', 'Space'], 'jump': 'Space',
                                  'up': ['KeyW', 'KeyW'], 'back': ['F1']}}),
             [100, False, 70, ['A', 'Space', 'Right', 'None', 'Up', 'None', 'Down', 'None',
                               'None', 'None', 'Esc', 'None']]),
            (json.dumps({'musicVolume': 35, 'speed': 75, 'keys': {'right': ['KeyA'],
                                                                  'left': ['KeyA']}}),
             [35, False, 100, ['A', 'None', 'Right', 'None', 'Up', 'None', 'Down', 'None',
                               'Space', 'None', 'Esc', 'None']]),
        ]
        for stored, expected in cases:
            with self.subTest(stored=stored):
                self.driver.execute_script('localStorage.setItem("vexhold.settings", arguments[0])',
                                           stored)
                self.open()
                self.open_settings()
                self.assertEqual(self.shown(), expected)
                self.close_settings()

    def test_the_mute_button_silences_the_music(self):
        tap = self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                                          {'source': AUDIO_TAP})['identifier']
        try:
            self.open()
            self.to_menu()
            mute = self.driver.find_element('css selector', 'header .mute-button')
            self.assertEqual(mute.get_attribute('aria-pressed'), 'false')
            self.wait_for('stats.audioState === "running" && window.vexholdTap.peak > 0.01',
                          'the music at the speakers')
            for pressed, heard in (('true', False), ('false', True)):
                with self.subTest(muted=pressed):
                    mute.click()
                    self.assertEqual(mute.get_attribute('aria-pressed'), pressed)
                    # The audio thread takes the change a little after the click
                    # (and the analyser still holds what came before): then a
                    # second of music, silent or heard.
                    taken = self.stats('stats.audioTaken')
                    self.wait_for('stats.audioTaken > %d' % (taken + 2750), 'a quarter second')
                    taken = self.stats('(window.vexholdTap.peak = 0, stats.audioTaken)')
                    self.wait_for('stats.audioTaken > %d' % (taken + 11000), 'a second of music')
                    peak = self.stats('window.vexholdTap.peak')
                    if heard:
                        self.assertGreater(peak, 0.01, 'unmuted, the music is not heard')
                    else:
                        self.assertEqual(peak, 0, 'muted, the music is heard')
        finally:
            self.driver.execute_cdp_cmd('Page.removeScriptToEvaluateOnNewDocument',
                                        {'identifier': tap})

    def test_a_key_put_on_a_control_walks_as_that_control(self):
        self.open('?record')
        self.open_settings()
        self.choose_key('left', 0, 'a')
        self.choose_key('left', 1, 'd')
        self.assertEqual(self.slot('left', 1).text, 'D')
        # A key given to a second control leaves the first.
        self.choose_key('right', 0, 'd')
        self.assertEqual([self.slot(c, s).text for c, s in
                          (('left', 0), ('left', 1), ('right', 0), ('right', 1))],
                         ['A', 'None', 'D', 'None'])
        self.close_settings()
        # The line of keys above the picture names them.
        self.assertEqual([self.driver.find_element('css selector', 'kbd[data-keys=%s]' % c).text
                          for c in ('left', 'right', 'jump')], ['A', 'D', 'Space'])
        self.keys('b')
        self.wait_for('stats.scene === "menu"', 'the menu')
        self.keys(Keys.SPACE)
        self.wait_for('stats.scene === "play"', 'a run', timeout=10)
        self.wait_ticks(5)
        _, before = self.canvas()
        # The arrows are no longer Left and Right: the hero stands.
        self.keys((Keys.ARROW_RIGHT, 0.3), (Keys.ARROW_LEFT, 0.3))
        self.wait_ticks(2)
        self.assertNotRegex(self.recording(), 'LEFT|RIGHT')
        self.keys(('d', 0.6), ('a', 0.3), 0.2)
        updates, after = self.canvas()
        self.assertNotEqual(before, after, 'the hero did not move')
        script = self.recording()
        self.assertIn('RIGHT', script, 'd is not Right in the recording')
        self.assertIn('LEFT', script, 'a is not Left in the recording')
        self.assert_same_frame(after, page_test.native_frame(script, updates - 1, self.scratch),
                               'the run after update %d' % (updates - 1))

    def test_losing_the_focus_pauses_unless_the_player_said_not_to(self):
        # Headless Chromium gives every window the focus: the loss is stood
        # in for by the window's blur with document.hasFocus() false.
        self.open()
        lose = ('document.hasFocus = function () { return false; };'
                'window.dispatchEvent(new Event("blur"))')
        back = 'delete document.hasFocus; window.dispatchEvent(new Event("focus"))'
        paused = '!document.getElementById("paused").hidden'
        for pause in (True, False):
            with self.subTest(pause=pause):
                if not pause:
                    self.open_settings()
                    self.driver.find_element('id', 'settings-focus-pause').click()
                    self.close_settings()
                self.wait_ticks(2)
                self.driver.execute_script(lose)
                ticks, frames = self.held_ticks() if pause else self.stats(
                    '[stats.ticks, stats.animationFrames]')
                self.wait_for('stats.animationFrames >= %d' % (frames + 30), 'half a second of frames')
                self.assertEqual(self.stats(paused), pause)
                if pause:
                    self.assertEqual(self.stats('stats.ticks'), ticks, 'updates ran without the focus')
                else:
                    self.assertGreater(self.stats('stats.ticks'), ticks, 'the game paused')
                self.driver.execute_script(back)
                self.assertFalse(self.stats(paused))
                self.wait_ticks(5)

    def test_p_and_pause_hold_the_game_and_its_keys_until_pressed_again(self):
        self.open()
        self.to_menu()
        paused = '!document.getElementById("paused").hidden'
        for key in ('p', Keys.PAUSE):
            with self.subTest(key=key):
                self.keys(key)
                ticks, frames = self.held_ticks()
                # Space would start a run from the menu: not while paused.
                self.keys(Keys.SPACE)
                self.wait_for('stats.animationFrames >= %d' % (frames + 30), 'half a second of frames')
                self.assertTrue(self.stats(paused))
                self.assertEqual(self.stats('stats.ticks'), ticks, 'updates ran while paused')
                self.keys(key)
                self.assertFalse(self.stats(paused))
                self.wait_for('stats.ticks > %d' % (ticks + 30), 'the game to go on')
                self.assertEqual(self.stats('stats.scene'), 'menu', 'a key reached the paused game')
        # P put on a control is that control's: it no longer pauses.
        self.open_settings()
        self.choose_key('down', 0, 'p')
        self.close_settings()
        ticks = self.stats('stats.ticks')
        self.keys('p')
        self.wait_for('stats.ticks > %d' % (ticks + 30), 'the game to go on')
        self.assertFalse(self.stats(paused))

    def test_the_dialog_holds_the_game_keeps_the_focus_and_passes_axe(self):
        self.open('?record')
        self.to_menu()
        self.keys(Keys.SPACE)
        self.wait_for('stats.scene === "play"', 'a run', timeout=10)
        self.driver.find_element('id', 'screen').click()
        self.wait_ticks(5)
        dialog = self.open_settings(with_f1=True)
        ticks, frames = self.held_ticks()
        script = self.recording()
        # Keys in the dialog (the arrows move the volume) and a second of
        # frames: no update runs, no key reaches the game.
        self.keys((Keys.ARROW_RIGHT, 0.3), Keys.ARROW_LEFT, Keys.SPACE)
        self.wait_for('stats.animationFrames >= %d' % (frames + 60), 'a second of frames')
        self.assertEqual(self.stats('stats.ticks'), ticks, 'updates ran with the settings open')
        self.assertEqual(self.recording(), script)
        # Focus goes round inside the dialog, both ways.
        count = len(dialog.find_elements('css selector', 'input, select, button'))
        inside = 'document.getElementById("settings").contains(document.activeElement)'
        for key in (Keys.TAB, Keys.SHIFT):
            for _ in range(count + 2):
                if key == Keys.SHIFT:
                    ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB) \
                        .key_up(Keys.SHIFT).perform()
                else:
                    self.keys(Keys.TAB)
                self.assertTrue(self.stats(inside), 'the focus left the dialog')
        # Esc while choosing a key cancels the choice, not the dialog.
        self.slot('up', 1).click()
        self.assertEqual(self.slot('up', 1).get_attribute('aria-pressed'), 'true')
        self.keys(Keys.ESCAPE)
        self.assertTrue(self.stats('document.getElementById("settings").open'))
        self.assertEqual(self.slot('up', 1).text, 'None')
        with open(AXE) as f:
            self.driver.execute_script(f.read())
        violations = self.driver.execute_async_script(
            'var done = arguments[arguments.length - 1];'
            'axe.run(document.getElementById("settings")).then(function (r) {'
            '  done(r.violations.map(function (v) {'
            '    return v.id + ": " + v.nodes.map(function (n) { return n.html; }).join(" "); }));'
            '}, function (e) { done(["axe failed: " + e]); });')
        self.assertEqual(violations, [])
        self.close_settings()
        self.assertEqual(self.stats('document.activeElement.id'), 'screen',
                         'the focus is not back on the game')
        # The keys pressed in the dialog never reach the game, not even once
        # it runs again.
        self.wait_ticks(10)
        self.assertNotRegex(self.recording()[len(script):], 'LEFT|RIGHT|SPACE')


def main():
    global AXE
    parser = argparse.ArgumentParser()
    parser.add_argument('--axe', required=True, help="axe-core's axe.min.js")
    args, rest = parser.parse_known_args()
    if not os.path.exists(args.axe):
        sys.exit('settings_test.py: %s is missing: sh scripts/setup.sh --tests installs it' % args.axe)
    AXE = args.axe
    sys.argv = [sys.argv[0]] + rest
    page_test.main()


if __name__ == '__main__':
    main()

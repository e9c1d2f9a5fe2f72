#!/usr/bin/python3
"""The page's input when the player's hands leave it: keys held when the
page loses focus, and a finger that slides off every touch button. The
game must see them released, although the browser never sends their
release. Read back from the page's own recording (?record).

Usage: input_test.py --site build-web/site --replay build/vexhold-replay [unittest args]
"""
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

import page_test
from page_test import BrowserCase


class HeldInputCase(BrowserCase):
    def start_run(self):
        self.open('?record')
        self.to_menu()
        self.keys(Keys.SPACE)
        self.wait_for('stats.scene === "play"', 'a run', timeout=10)

    def last_keys(self):
        """The keys the game read last, as the recording tells them."""
        lines = [line.split() for line in self.recording().splitlines() if line[:1].isdigit()]
        return [words[1:] for words in lines if words[1] not in ('ticks', 'end')][-1]

    def assert_held_then_released(self, release, what):
        self.wait_ticks(10)
        self.assertEqual(self.last_keys(), ['RIGHT'], 'Right is not down before ' + what)
        release()
        self.wait_ticks(10)
        self.assertEqual(self.last_keys(), ['-'], what + ' left Right down:\n' + self.recording())


class FocusTest(HeldInputCase):
    def test_losing_focus_releases_the_held_keys(self):
        self.start_run()
        ActionChains(self.driver).key_down(Keys.ARROW_RIGHT).perform()
        try:
            # Another tab or window taking the focus: the key's release goes there.
            self.assert_held_then_released(
                lambda: self.driver.execute_script('window.dispatchEvent(new Event("blur"))'),
                'losing focus')
        finally:
            ActionChains(self.driver).key_up(Keys.ARROW_RIGHT).perform()


class TouchSlideTest(HeldInputCase):
    phone = True
    touching = False
    touch = page_test.TouchTest.touch
    button = page_test.TouchTest.button

    def test_a_finger_sliding_off_every_button_releases_its_control(self):
        self.start_run()
        self.touch(self.button('Right'))
        try:
            # Still touching, now on the picture: no control is under it.
            self.assert_held_then_released(
                lambda: self.touch(self.driver.find_element('id', 'screen')), 'sliding off')
        finally:
            self.touch()


if __name__ == '__main__':
    page_test.main()

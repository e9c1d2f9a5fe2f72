"""scripts/web_serve.py as a hostile client meets it: only regular files
inside its folder are served (links out of it are not), no folder is listed,
a bad path is a 400 and not a dropped connection, and idle connections
neither pile up threads nor stay open.

usage: web_serve_test.py
"""
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                     'web_serve.py')
MAX_CONNECTIONS = 4
IDLE_TIMEOUT = 1


class WebServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        site = os.path.join(cls.work, 'site')
        outside = os.path.join(cls.work, 'outside')
        for folder in site, outside, os.path.join(site, 'sub'), os.path.join(site, 'empty'):
            os.mkdir(folder)
        for path, text in (('site/index.html', 'the page'), ('site/sub/index.html', 'sub page'),
                           ('site/game.js', 'the game'), ('outside/secret.txt', 'secret')):
            with open(os.path.join(cls.work, path), 'w') as f:
                f.write(text)
        os.symlink(os.path.join(outside, 'secret.txt'), os.path.join(site, 'secret.txt'))
        os.symlink('/etc/passwd', os.path.join(site, 'passwd'))
        os.symlink(outside, os.path.join(site, 'out'))
        os.symlink('game.js', os.path.join(site, 'same.js'))
        os.mkfifo(os.path.join(site, 'fifo'))
        address_file = os.path.join(cls.work, 'address')
        cls.stderr = open(os.path.join(cls.work, 'stderr'), 'w+')
        cls.server = subprocess.Popen(
            [sys.executable, SERVE, site, '--address-file', address_file,
             '--max-connections', str(MAX_CONNECTIONS), '--idle-timeout', str(IDLE_TIMEOUT)],
            stdout=subprocess.DEVNULL, stderr=cls.stderr)
        deadline = time.monotonic() + 30
        while not os.path.exists(address_file):
            if cls.server.poll() is not None or time.monotonic() > deadline:
                cls.tearDownClass()
                raise RuntimeError('web_serve.py did not start')
            time.sleep(0.05)
        with open(address_file) as f:
            cls.port = int(f.read().strip().rsplit(':', 1)[1].rstrip('/'))

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.stderr.close()
        shutil.rmtree(cls.work)

    def get(self, path):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=10)
        try:
            connection.request('GET', path)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def test_files_inside_the_folder_only_and_no_listings(self):
        cases = [
            ('/', 200, b'the page'),
            ('/game.js', 200, b'the game'),
            ('/same.js', 200, b'the game'),        # a link that stays inside
            ('/sub/', 200, b'sub page'),
            ('/secret.txt', 404, None),            # a link out to a file
            ('/passwd', 404, None),                # ... to a system file
            ('/out/secret.txt', 404, None),        # through a link to a folder out
            ('/out/', 404, None),
            ('/empty/', 404, None),                # a folder without a page: no listing
            ('/empty', 404, None),
            ('/fifo', 404, None),                  # never waited on
            ('/../outside/secret.txt', 404, None),
            ('/%00', 400, None),
            ('/game.js%00.html', 400, None),
            ('/%ED%A0%80', 400, None),             # not a name the system can hold
        ]
        for path, status, body in cases:
            with self.subTest(path=path):
                got_status, got_body = self.get(path)
                self.assertEqual(got_status, status)
                if body is not None:
                    self.assertEqual(got_body, body)
                self.assertNotIn(b'secret', got_body)
                self.assertNotIn(b'root:', got_body)
        self.stderr.seek(0)
        self.assertNotIn('Traceback', self.stderr.read())

    def test_idle_connections_are_bounded_and_closed(self):
        idle = [socket.create_connection(('127.0.0.1', self.port)) for _ in range(25)]
        try:
            time.sleep(0.5)
            with open('/proc/%d/status' % self.server.pid) as f:
                threads = int(next(line for line in f if line.startswith('Threads:')).split()[1])
            self.assertLessEqual(threads, MAX_CONNECTIONS + 1)
            # Each is closed by the server once silent for the time-out.
            for s in idle:
                s.settimeout(60)
                self.assertEqual(s.recv(1), b'')
        finally:
            for s in idle:
                s.close()
        self.assertEqual(self.get('/game.js'), (200, b'the game'))


if __name__ == '__main__':
    unittest.main()

"""scripts/web_serve.py as a hostile client meets it: only regular files
inside its folder are served (no link is followed, even one swapped in
while requests run), no folder is listed, a bad path is a 400 and not a
dropped connection, slow and silent connections keep no new client waiting
and are closed by their deadline, and the connections open are bounded.

usage: web_serve_test.py
"""
import http.client
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                     'web_serve.py')
# Above the slow clients opened at once below, so the deadline closes them,
# not the limit.
MAX_CONNECTIONS = 100
# Longer than the slow clients' test: the request time-out closes them.
IDLE_TIMEOUT = 30
# Seconds from a connection to its whole request.
REQUEST_TIMEOUT = 3
# What a loaded machine may add to the server's deadlines.
SLACK = 10

# Swaps site/race.txt and site/race.txt.gz between a regular file and a link
# out of the site until stopped.
SWAPPER = r'''
import os, sys
site, secret = sys.argv[1:]
inside = os.path.join(site, 'inside.txt')
while True:
    for name in 'race.txt', 'race.txt.gz':
        path = os.path.join(site, name)
        os.symlink(secret, path + '.link')
        os.rename(path + '.link', path)
        os.link(inside, path + '.file')
        os.rename(path + '.file', path)
'''


class WebServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.site = site = os.path.join(cls.work, 'site')
        outside = os.path.join(cls.work, 'outside')
        # Beside the site, its name a prefix of this one's.
        sibling = os.path.join(cls.work, 'site-old')
        for folder in (site, outside, sibling, os.path.join(site, 'sub'),
                       os.path.join(site, 'empty')):
            os.mkdir(folder)
        for path, text in (('site/index.html', 'the page'), ('site/sub/index.html', 'sub page'),
                           ('site/game.js', 'the game'), ('site/inside.txt', 'inside'),
                           ('site/icon.png', 'an icon'),
                           ('site/race.txt', 'inside'), ('site/race.txt.gz', 'inside'),
                           ('outside/secret.txt', 'secret'), ('site-old/secret.txt', 'secret')):
            with open(os.path.join(cls.work, path), 'w') as f:
                f.write(text)
        os.symlink(os.path.join(outside, 'secret.txt'), os.path.join(site, 'secret.txt'))
        os.symlink('/etc/passwd', os.path.join(site, 'passwd'))
        os.symlink(outside, os.path.join(site, 'out'))
        os.symlink(os.path.join('..', 'site-old'), os.path.join(site, 'old'))
        os.symlink('game.js', os.path.join(site, 'same.js'))
        os.mkfifo(os.path.join(site, 'fifo'))
        with open(os.path.join(site, 'big.bin'), 'wb') as f:
            f.write(b'\0' * (8 << 20))
        address_file = os.path.join(cls.work, 'address')
        cls.stderr = open(os.path.join(cls.work, 'stderr'), 'w+')
        cls.server = subprocess.Popen(
            [sys.executable, SERVE, site, '--address-file', address_file,
             '--max-connections', str(MAX_CONNECTIONS), '--idle-timeout', str(IDLE_TIMEOUT),
             '--request-timeout', str(REQUEST_TIMEOUT)],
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

    def setUp(self):
        self.stderr_start = self.stderr.seek(0, os.SEEK_END)

    def tearDown(self):
        # What the server wrote during the test.
        self.stderr.seek(self.stderr_start)
        self.assertNotIn('Traceback', self.stderr.read())

    def get(self, path, headers={}):
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=10)
        try:
            connection.request('GET', path, headers=headers)
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def connect(self, count):
        return [socket.create_connection(('127.0.0.1', self.port), timeout=10)
                for _ in range(count)]

    def server_sockets(self):
        fds = '/proc/%d/fd' % self.server.pid
        count = 0
        for fd in os.listdir(fds):
            try:
                count += os.readlink(os.path.join(fds, fd)).startswith('socket:')
            except OSError:
                pass
        return count

    def wait_closed_by_server(self, sockets, until, trickling=()):
        """Waits until the server has closed each of SOCKETS or UNTIL, while
        those of them TRICKLING send a byte every quarter of a second: the
        ones left open."""
        left = list(sockets)
        while left and time.monotonic() < until:
            for s in left:
                if s in trickling:
                    try:
                        s.send(b'X')
                    except OSError:
                        pass
            readable, _, _ = select.select(left, [], [], 0.25)
            for s in readable:
                try:
                    s.recv(1 << 16)
                except OSError:
                    pass
                left.remove(s)  # an end, a reset, or an answer it should not get
        return left

    def test_files_inside_the_folder_only_and_no_listings(self):
        cases = [
            ('/', 200, b'the page'),
            ('/game.js', 200, b'the game'),
            ('/sub/', 200, b'sub page'),
            ('/same.js', 404, None),               # a link, even one that stays inside
            ('/secret.txt', 404, None),            # a link out to a file
            ('/passwd', 404, None),                # ... to a system file
            ('/out/secret.txt', 404, None),        # through a link to a folder out
            ('/out/', 404, None),
            ('/old/secret.txt', 404, None),        # ... to a sibling named like the site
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

    def test_only_the_icons_are_kept_unasked(self):
        # One connection, kept open: what one answer allowed does not carry
        # over to the next.
        connection = http.client.HTTPConnection('127.0.0.1', self.port, timeout=10)
        try:
            for path, headers, status, cache in (
                    ('/icon.png', {}, 200, 'max-age=3600'),
                    ('/missing.png', {}, 404, 'no-cache'),
                    ('/icon.png', {'If-Modified-Since': 'Fri, 01 Jan 2100 00:00:00 GMT'},
                     304, 'max-age=3600'),
                    ('/', {}, 200, 'no-cache'),
                    ('/game.js', {}, 200, 'no-cache'),
                    ('/race.txt', {'Accept-Encoding': 'gzip'}, 200, 'no-cache')):
                with self.subTest(path=path, status=status):
                    connection.request('GET', path, headers=headers)
                    response = connection.getresponse()
                    response.read()
                    self.assertEqual(response.status, status)
                    self.assertEqual(response.getheader('Cache-Control'), cache)
        finally:
            connection.close()

    def test_a_link_swapped_in_is_never_served(self):
        # race.txt and its copy race.txt.gz turn into links to a file out of
        # the site and back, as fast as they can, while they are asked for.
        swapper = subprocess.Popen([sys.executable, '-c', SWAPPER, self.site,
                                    os.path.join(self.work, 'outside', 'secret.txt')])
        served = {200: 0, 404: 0}
        try:
            # 2000 requests, 50 at a time: few turns of a loaded machine's
            # scheduler.
            for _ in range(40):
                clients = self.connect(50)
                try:
                    for n, s in enumerate(clients):
                        s.sendall(b'GET /race.txt HTTP/1.0\r\n' +
                                  (b'Accept-Encoding: gzip\r\n' if n % 2 else b'') + b'\r\n')
                    for s in clients:
                        response = http.client.HTTPResponse(s)
                        response.begin()
                        body = response.read()
                        self.assertIn(response.status, served)
                        self.assertNotIn(b'secret', body)
                        served[response.status] += 1
                finally:
                    for s in clients:
                        s.close()
            self.assertIsNone(swapper.poll(), 'the swapper stopped')
        finally:
            swapper.kill()
            swapper.wait()
        # The race ran both ways.
        self.assertGreater(served[200], 0, served)
        self.assertGreater(served[404], 0, served)

    def test_slow_clients_keep_no_new_one_waiting(self):
        # 40 connections trickle a request's head a byte at a time, 40 say
        # nothing, 10 ask for a big file and never read it. (The time the
        # test takes to open them is not counted.)
        trickling = self.connect(40)
        silent = self.connect(40)
        opened = time.monotonic()
        not_reading = self.connect(10)
        try:
            for s in trickling:
                s.send(b'GET /game.js HTTP/1.0\r\n')
            for s in not_reading:
                s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                s.send(b'GET /big.bin HTTP/1.0\r\n\r\n')
            time.sleep(0.2)
            for s in trickling:
                s.send(b'X')
            start = time.monotonic()
            self.assertEqual(self.get('/game.js'), (200, b'the game'))
            self.assertLess(time.monotonic() - start, 2)
            # However they trickle, they are closed by their deadline (the
            # idle time-out is longer than this test).
            self.assertEqual(self.wait_closed_by_server(
                trickling + silent, opened + REQUEST_TIMEOUT + SLACK, trickling), [])
        finally:
            for s in trickling + silent + not_reading:
                s.close()

    def test_idle_connections_are_bounded_and_closed(self):
        before = self.server_sockets()
        idle = self.connect(MAX_CONNECTIONS + 20)
        opened = time.monotonic()
        try:
            # Past the limit the oldest are closed for the new ones.
            most = 0
            while time.monotonic() < opened + 1:
                most = max(most, self.server_sockets() - before)
                time.sleep(0.05)
            # (+ 1: the one accepted while the oldest is being closed)
            self.assertLessEqual(most, MAX_CONNECTIONS + 1)
            # The others by the request time-out.
            self.assertEqual(self.wait_closed_by_server(idle, opened + REQUEST_TIMEOUT + SLACK), [])
        finally:
            for s in idle:
                s.close()
        self.assertEqual(self.get('/game.js'), (200, b'the game'))


if __name__ == '__main__':
    unittest.main()

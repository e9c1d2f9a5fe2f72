#!/usr/bin/env python3
"""Serves a static folder on 127.0.0.1, on the first free port from 8000 up
(or the one given), prints the address and runs until Ctrl+C.

Only regular files inside the folder are served: each name on the way is
opened from the folder before it without following a link, so no link is
ever served or followed, whatever it points to or however it is swapped in.
Folders are never listed. A file with a compressed copy beside it (NAME.br,
NAME.gz) is sent as that copy to a browser that takes its encoding, Brotli
first.

Slow clients keep nobody waiting: one thread waits on every connection at
once (asyncio), a request must have come whole within the request time-out
of its connection's accept however it trickles in, a connection silent for
the idle time-out (its request, or its reading of the answer) is closed,
and past the connection limit the oldest connection still waiting for its
request (or else the oldest) is closed for the new one.

Usage: web_serve.py FOLDER [--port N] [--address-file F]
                           [--max-connections N] [--idle-timeout S]
                           [--request-timeout S]
"""
import argparse
import asyncio
import contextlib
import datetime
import email.utils
import http.server
import io
import os
import re
import socket
import stat
import sys
import traceback
import urllib.parse
from http import HTTPStatus

# Opens one name in a folder: never through a link (ELOOP), never waiting
# (a FIFO), never taking a terminal.
ENTRY_FLAGS = os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_NOCTTY


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile .wasm while it downloads only with this type; the
    # rest is named here too so no machine's mime.types decides.
    extensions_map = {
        '': 'application/octet-stream',
        '.html': 'text/html; charset=utf-8',
        '.js': 'text/javascript; charset=utf-8',
        '.wasm': 'application/wasm',
        '.txt': 'text/plain; charset=utf-8',
        '.webmanifest': 'application/manifest+json',
        '.png': 'image/png',
    }

    # Content-Encoding and the copy's suffix, the smaller first.
    encodings = (('br', '.br'), ('gzip', '.gz'))

    encoding = None     # the copy's encoding, when a copy goes out
    varies = False      # the file has such a copy
    kept_for = None     # seconds a browser may keep the answer unasked

    # The icons are drawn the same by every build: a browser keeps them an
    # hour, so its own icon loads after the page's do not ask again. The
    # rest is asked again each time (no-cache): the page is developed
    # against this server, and the service worker's install and the page's
    # version check count on every other answer being the host's latest.
    kept = {'.png': 3600}

    def send_head(self):
        """SimpleHTTPRequestHandler's, on descriptors: the file sent is the
        one checked, each name on its way opened without following a link."""
        self.encoding = None
        self.varies = False
        self.kept_for = None
        path = self.translate_path(self.path)
        try:
            os.fsencode(path)
            bad = '\0' in path
        except UnicodeError:
            bad = True
        if bad:
            self.send_error(HTTPStatus.BAD_REQUEST, 'Bad path')
            return None
        address = urllib.parse.urlsplit(self.path)
        with contextlib.ExitStack() as opened:
            def entry(name, folder):
                """NAME in the open FOLDER: its descriptor and status if it
                is a regular file or a folder (not a link), else None."""
                try:
                    fd = os.open(name, ENTRY_FLAGS, dir_fd=folder)
                except OSError:
                    return None
                opened.callback(os.close, fd)
                status = os.fstat(fd)
                if stat.S_ISREG(status.st_mode) or stat.S_ISDIR(status.st_mode):
                    return fd, status
                return None

            # The served folder by its name (a link or not), then each name
            # below it in the folder opened before.
            try:
                fd = os.open(self.directory, os.O_RDONLY | os.O_DIRECTORY)
                opened.callback(os.close, fd)
                found = fd, os.fstat(fd)
            except OSError:
                found = None
            folder = name = None
            for word in filter(None, path[len(self.directory):].split('/')):
                if not found:
                    break
                folder, name = found[0], word
                found = entry(word, folder)
            if found and stat.S_ISDIR(found[1].st_mode):
                # A folder's index page, if any (never a listing).
                folder, found = found[0], None
                for name in 'index.html', 'index.htm':
                    found = entry(name, folder)
                    if found and stat.S_ISREG(found[1].st_mode):
                        break
                    found = None
                if found and not address.path.endswith('/'):
                    # SimpleHTTPRequestHandler's redirect, as Apache does.
                    self.send_response(HTTPStatus.MOVED_PERMANENTLY)
                    self.send_header('Location', address._replace(path=address.path + '/').geturl())
                    self.send_header('Content-Length', '0')
                    self.end_headers()
                    return None
                if found:
                    # Asked for as the file, so its copy can go too.
                    self.path = address._replace(path=address.path + name).geturl()
            elif path.endswith('/'):
                found = None    # a file asked for as a folder
            if not found:
                self.send_error(HTTPStatus.NOT_FOUND, 'File not found')
                return None
            ctype = self.guess_type(name)
            self.kept_for = self.kept.get(os.path.splitext(name)[1])
            accepted = [part.split(';')[0].strip()
                        for part in self.headers.get('Accept-Encoding', '').split(',')]
            for encoding, suffix in self.encodings:
                copy = entry(name + suffix, folder)
                if not (copy and stat.S_ISREG(copy[1].st_mode)):
                    continue
                self.varies = True
                if encoding in accepted and not self.encoding:
                    self.encoding = encoding
                    found = copy
            fd, status = found
            if 'If-Modified-Since' in self.headers and 'If-None-Match' not in self.headers:
                try:
                    since = email.utils.parsedate_to_datetime(self.headers['If-Modified-Since'])
                except (TypeError, IndexError, OverflowError, ValueError):
                    since = None    # ill-formed: ignored
                if since is not None and since.tzinfo is None:
                    since = since.replace(tzinfo=datetime.timezone.utc)
                if since is not None and since.tzinfo is datetime.timezone.utc:
                    modified = datetime.datetime.fromtimestamp(
                        status.st_mtime, datetime.timezone.utc).replace(microsecond=0)
                    if modified <= since:
                        self.send_response(HTTPStatus.NOT_MODIFIED)
                        self.end_headers()
                        return None
            f = os.fdopen(os.dup(fd), 'rb')
        try:
            self.send_response(HTTPStatus.OK)
            self.send_header('Content-type', ctype)
            self.send_header('Content-Length', str(status.st_size))
            self.send_header('Last-Modified', self.date_time_string(status.st_mtime))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def send_error(self, *args, **kwargs):
        self.kept_for = None    # an error is never kept
        super().send_error(*args, **kwargs)

    def end_headers(self):
        self.send_header('Cache-Control', 'max-age=%d' % self.kept_for if self.kept_for
                         else 'no-cache')
        if self.encoding:
            self.send_header('Content-Encoding', self.encoding)
        if self.varies:
            self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Answer(Handler):
    """The handler run on a request already read: its answer is kept in
    memory, the file to follow it left open (`body`)."""

    body = None

    def setup(self):
        self.rfile = io.BytesIO(self.request)
        self.wfile = io.BytesIO()

    def do_GET(self):
        self.body = self.send_head()

    def finish(self):
        pass


# A request's head ends at its first empty line.
HEAD_END = re.compile(rb'\r?\n\r?\n')
# Past this without its end, a head is answered as it is (a request line
# longer than the handler's 65536 bytes is a 414).
HEAD_LIMIT = 65536 + 2


class Server:
    def __init__(self, folder, limit, idle_timeout, request_timeout):
        self.folder = folder
        self.limit = limit
        self.idle_timeout = idle_timeout
        self.request_timeout = request_timeout
        # Every open connection's writer, oldest first: True while its
        # request is awaited.
        self.open = {}

    def make_room(self, room):
        """Closes the oldest connections waiting for their request (or else
        the oldest) until fewer than ROOM are open."""
        while self.open and len(self.open) >= room:
            oldest = next((writer for writer, waiting in self.open.items() if waiting),
                          next(iter(self.open)))
            del self.open[oldest]
            oldest.transport.abort()

    async def read_head(self, reader, accepted):
        """The request's head, or None when it has not come whole within the
        request time-out from ACCEPTED (the loop's time of the accept) or the
        client went silent for the idle time-out."""
        loop = asyncio.get_running_loop()
        deadline = accepted + self.request_timeout
        head = b''
        searched = 0
        while not HEAD_END.search(head, searched) and len(head) < HEAD_LIMIT:
            searched = max(0, len(head) - 3)
            left = deadline - loop.time()
            if left <= 0:
                return None
            try:
                part = await asyncio.wait_for(reader.read(65536), min(left, self.idle_timeout))
            except asyncio.TimeoutError:
                return None
            if not part:
                return head or None     # a half-closed client is answered
            head += part
        return head

    async def connection(self, reader, writer, accepted):
        body = None
        try:
            head = await self.read_head(reader, accepted)
            if head is None or writer not in self.open:
                return
            self.open[writer] = False
            # drain() then waits for every byte to be with the system, so
            # the abort below cuts nothing off.
            writer.transport.set_write_buffer_limits(0)
            try:
                answer = Answer(head, writer.get_extra_info('peername'), self,
                                directory=self.folder)
            except Exception:
                traceback.print_exc()
                return
            body = answer.body
            part = answer.wfile.getvalue()
            if body:
                part += body.read(max(0, 65536 - len(part)))   # one send for a small file
            while part:
                writer.write(part)
                await asyncio.wait_for(writer.drain(), self.idle_timeout)
                part = body.read(65536) if body else b''
        except (OSError, asyncio.TimeoutError):
            pass
        finally:
            if body:
                body.close()
            self.open.pop(writer, None)
            writer.transport.abort()

    async def serve(self, listener):
        """Accepts one connection at a time, making room for it first: never
        more than the limit open."""
        loop = asyncio.get_running_loop()
        listener.setblocking(False)
        tasks = set()
        while True:
            try:
                sock, _ = await loop.sock_accept(listener)
                accepted = loop.time()
            except (ConnectionAbortedError, InterruptedError):
                continue
            except OSError:
                # Out of descriptors: the oldest one makes room.
                self.make_room(len(self.open))
                await asyncio.sleep(0.1)
                continue
            self.make_room(self.limit)
            try:
                reader, writer = await asyncio.open_connection(sock=sock)
            except OSError:
                sock.close()
                continue
            self.open[writer] = True
            task = asyncio.create_task(self.connection(reader, writer, accepted))
            tasks.add(task)
            task.add_done_callback(tasks.discard)


def listen(port):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(('127.0.0.1', port))
        listener.listen(64)
    except OSError:
        listener.close()
        raise
    return listener


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder')
    parser.add_argument('--port', type=int, default=0, help='this port only')
    parser.add_argument('--address-file', help='also write the address here')
    parser.add_argument('--max-connections', type=int, default=32,
                        help='connections open at a time (past it the oldest one still '
                        'waiting for its request is closed)')
    parser.add_argument('--idle-timeout', type=float, default=20,
                        help='seconds a connection may stay silent')
    parser.add_argument('--request-timeout', type=float, default=10,
                        help='seconds from a connection to its whole request')
    args = parser.parse_args()
    server = Server(os.path.abspath(args.folder), max(1, args.max_connections),
                    args.idle_timeout, args.request_timeout)
    ports = [args.port] if args.port else range(8000, 8100)
    listener = None
    for port in ports:
        try:
            listener = listen(port)
            break
        except OSError:
            continue
    if listener is None:
        sys.exit('web_serve.py: no free port from %d to %d' % (ports[0], ports[-1]))
    address = 'http://127.0.0.1:%d/' % listener.getsockname()[1]
    print('vexhold is served at ' + address + ' (Ctrl+C stops)', flush=True)
    if args.address_file:
        with open(args.address_file + '.tmp', 'w') as f:
            f.write(address + '\n')
        os.replace(args.address_file + '.tmp', args.address_file)
    try:
        asyncio.run(server.serve(listener))
    except KeyboardInterrupt:
        pass
    listener.close()


if __name__ == '__main__':
    main()

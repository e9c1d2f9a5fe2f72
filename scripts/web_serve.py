#!/usr/bin/env python3
"""Serves a static folder on 127.0.0.1, on the first free port from 8000 up
(or the one given), prints the address and runs until Ctrl+C.

Only regular files inside the folder are served (a link that leads out of
it is not), folders are never listed, and at most a bounded number of
connections are served at a time, each closed after a time without a word.
A file with a compressed copy beside it (NAME.br, NAME.gz) is sent as that
copy to a browser that takes its encoding, Brotli first.

Usage: web_serve.py FOLDER [--port N] [--address-file F]
                           [--max-connections N] [--idle-timeout S]
"""
import argparse
import functools
import http.server
import os
import sys
import threading
import urllib.parse
from http import HTTPStatus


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

    compressed = None   # the file whose copy goes out
    encoding = None     # and the copy's encoding
    varies = False      # the file has such a copy

    def send_head(self):
        self.compressed = None
        self.encoding = None
        self.varies = False
        path = self.translate_path(self.path)
        try:
            os.fsencode(path)
            bad = '\0' in path
        except UnicodeError:
            bad = True
        if bad:
            self.send_error(HTTPStatus.BAD_REQUEST, 'Bad path')
            return None
        # What the library would open: a folder's index page, if any.
        address = urllib.parse.urlsplit(self.path)
        if os.path.isdir(path):
            for index in 'index.html', 'index.htm':
                if os.path.isfile(os.path.join(path, index)):
                    path = os.path.join(path, index)
                    if address.path.endswith('/'):
                        # Asked for as the file, so its copy can go too.
                        self.path = address._replace(path=address.path + index).geturl()
                    break
        if os.path.lexists(path) and not self.inside_folder(path):
            self.send_error(HTTPStatus.NOT_FOUND, 'File not found')
            return None
        accepted = [part.split(';')[0].strip()
                    for part in self.headers.get('Accept-Encoding', '').split(',')]
        for encoding, suffix in self.encodings:
            copy = path + suffix
            if not (self.inside_folder(path) and os.path.lexists(copy) and
                    self.inside_folder(copy)):
                continue
            self.varies = True
            if encoding in accepted and not self.encoding:
                self.compressed = path
                self.encoding = encoding
        return super().send_head()

    def translate_path(self, path):
        path = super().translate_path(path)
        if path == self.compressed:
            return path + dict(self.encodings)[self.encoding]
        return path

    def guess_type(self, path):
        return super().guess_type(self.compressed or path)

    def inside_folder(self, path):
        real = os.path.realpath(path)
        root = os.path.realpath(self.directory)
        # A FIFO or a device would hold the thread; a folder is for listing.
        return real.startswith(root + os.sep) and os.path.isfile(real)

    def list_directory(self, path):
        self.send_error(HTTPStatus.NOT_FOUND, 'File not found')
        return None

    def end_headers(self):
        # The page is developed against this server: no stale copies.
        self.send_header('Cache-Control', 'no-cache')
        if self.encoding:
            self.send_header('Content-Encoding', self.encoding)
        if self.varies:
            self.send_header('Vary', 'Accept-Encoding')
        super().end_headers()

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    """One thread a connection, at most `limit` of them: further ones wait
    to be accepted until one ends."""

    request_queue_size = 64

    def __init__(self, address, handler, limit):
        self.slots = threading.BoundedSemaphore(limit)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder')
    parser.add_argument('--port', type=int, default=0, help='this port only')
    parser.add_argument('--address-file', help='also write the address here')
    parser.add_argument('--max-connections', type=int, default=32,
                        help='connections served at a time')
    parser.add_argument('--idle-timeout', type=float, default=20,
                        help='seconds a connection may stay silent')
    args = parser.parse_args()
    # Bounds every wait on the client (StreamRequestHandler's socket time-out).
    Handler.timeout = args.idle_timeout
    handler = functools.partial(Handler, directory=os.path.abspath(args.folder))
    ports = [args.port] if args.port else range(8000, 8100)
    server = None
    for port in ports:
        try:
            server = Server(('127.0.0.1', port), handler, args.max_connections)
            break
        except OSError:
            continue
    if server is None:
        sys.exit('web_serve.py: no free port from %d to %d' % (ports[0], ports[-1]))
    address = 'http://127.0.0.1:%d/' % server.server_address[1]
    print('vexhold is served at ' + address + ' (Ctrl+C stops)', flush=True)
    if args.address_file:
        with open(args.address_file + '.tmp', 'w') as f:
            f.write(address + '\n')
        os.replace(args.address_file + '.tmp', args.address_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


if __name__ == '__main__':
    main()

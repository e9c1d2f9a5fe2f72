#!/usr/bin/env python3
"""Serves a static folder on 127.0.0.1, on the first free port from 8000 up
(or the one given), prints the address and runs until Ctrl+C.

Usage: web_serve.py FOLDER [--port N] [--address-file F]
"""
import argparse
import functools
import http.server
import os
import sys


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

    def end_headers(self):
        # The page is developed against this server: no stale copies.
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('folder')
    parser.add_argument('--port', type=int, default=0, help='this port only')
    parser.add_argument('--address-file', help='also write the address here')
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=os.path.abspath(args.folder))
    ports = [args.port] if args.port else range(8000, 8100)
    server = None
    for port in ports:
        try:
            server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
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

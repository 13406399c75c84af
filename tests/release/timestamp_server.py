#!/usr/bin/python3
"""An RFC 3161 time-stamp server on 127.0.0.1 for the signing test, so that no
request leaves the machine: each POSTed query is answered by `openssl ts -reply`
with the throwaway TSA of CONFIG. Writes its URL to URL_FILE once it listens and
one line per query to LOG.
usage: timestamp_server.py CONFIG URL_FILE LOG"""
import http.server
import os
import subprocess
import sys


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        made = subprocess.run(['openssl', 'ts', '-reply', '-config', self.server.config,
                               '-queryfile', '/dev/stdin', '-out', '/dev/stdout'],
                              input=query, capture_output=True)
        with open(self.server.log, 'a') as log:
            print('query %s, %d bytes: %s' % (self.headers.get('Content-Type'), len(query),
                                               'answered' if made.returncode == 0 else 'refused'), file=log)
        if made.returncode != 0 or not made.stdout:
            self.send_error(500, 'openssl ts -reply failed')
            return
        self.send_response(200)
        self.send_header('Content-Type', 'application/timestamp-reply')
        self.send_header('Content-Length', str(len(made.stdout)))
        self.end_headers()
        self.wfile.write(made.stdout)

    def log_message(self, format, *args):
        pass  # the queries are logged above


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    server = http.server.HTTPServer(('127.0.0.1', 0), TimeStampHandler)
    server.config, server.log = argv[1], argv[3]
    # Written whole, then renamed: whoever waits for the file reads all of it.
    with open(argv[2] + '.part', 'w') as url:
        print('http://127.0.0.1:%d/' % server.server_port, file=url)
    os.replace(argv[2] + '.part', argv[2])
    server.serve_forever()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""The demo's update server: Python's http.server on 127.0.0.1 at a free port.

Usage: updateserver.py ROOT PORT_FILE
Serves the folder ROOT (read-only) and writes the port it listens on to
PORT_FILE once it listens. Logs one line per request on stderr. Ends on
SIGTERM or SIGINT, or when the process that started it goes away.
"""
import functools
import http.server
import signal
import sys

from portfile import exit_with_parent, write_port


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, port_file = sys.argv[1:3]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    exit_with_parent()
    write_port(port_file, server.server_address[1])
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

"""Local FTP server for the feedback upload tests and benchmark.

Usage: ftpserver.py ROOT USER PASSWORD [--silent]
Binds 127.0.0.1 on a free port and prints "PORT <n>" once it listens.
--silent accepts connections and never answers (a hung server).
--no-store lets the account make folders but refuses to store files.
Runs until stdin closes or the process is killed.
"""
import os
import socket
import sys
import threading


def watch_stdin():
    # The test owns us: when it goes away (stdin closed), so do we.
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def serve_silent():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    held = []
    while True:
        conn, _ = listener.accept()
        held.append(conn)


def serve_ftp(root, user, password, perm):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm=perm)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=False)


def main():
    import logging
    logging.disable(logging.CRITICAL)
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    threading.Thread(target=watch_stdin, daemon=True).start()
    if "--silent" in sys.argv:
        serve_silent()
    else:
        perm = "elradfmMT" if "--no-store" in sys.argv else "elradfmwMT"
        serve_ftp(*args[:3], perm)


if __name__ == "__main__":
    main()

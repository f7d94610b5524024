#!/usr/bin/python3
"""The demo's feedback server: pyftpdlib on 127.0.0.1 at a free port.

Usage: feedbackserver.py ROOT USER PASSWORD PORT_FILE
One account, USER with PASSWORD, whose login folder is ROOT; ROOT gets the
folder UserFeedback/VARORA/ that voxbox files its submissions under. Writes
the port it listens on to PORT_FILE once it listens. Logs one line per
command on stderr. Ends on SIGTERM or SIGINT, or when the process that started
it goes away.
"""
import os
import signal
import sys

from portfile import exit_with_parent, write_port


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    root, user, password, port_file = sys.argv[1:5]
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    os.makedirs(os.path.join(root, "UserFeedback", "VARORA"), exist_ok=True)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    handler.banner = "demo feedback server"
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server = FTPServer(("127.0.0.1", 0), handler)
    exit_with_parent()
    write_port(port_file, server.address[1])
    try:
        server.serve_forever(handle_exit=False)
    except (KeyboardInterrupt, SystemExit):
        pass
    finally:
        server.close_all()


if __name__ == "__main__":
    main()

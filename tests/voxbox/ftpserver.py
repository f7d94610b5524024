"""Local FTP server for the feedback upload tests and benchmark.

Usage: ftpserver.py ROOT USER PASSWORD [--silent]
Binds 127.0.0.1 on a free port and prints "PORT <n>" once it listens.
--silent accepts connections and never answers (a hung server).
--no-store lets the account make folders but refuses to store files.
--read-rate=N reads uploads at about N bytes/s; with 0 it takes the first
64 KiB of each upload and then stops reading (a stalled transfer).
--hostile-login refuses every login with a long reply line full of markup.
--no-final-reply stores uploads but never says that it has (no 226).
--refuse-attachments stores "user_advice.txt" but refuses every other file.
--no-delete refuses to delete files and folders.
--mute-later greets the first connection only; later ones are never answered.
Prints one line per event the tests look at: "CONNECT", "RECEIVED <path> <size>",
"INCOMPLETE <path> <size>" (the client went away mid-upload), "DISCONNECT".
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


def event(text):
    print(text, flush=True)


def file_event(kind, path):
    try:
        size = os.path.getsize(path)
    except OSError:
        size = -1
    event("%s %s %d" % (kind, path, size))


def serve_ftp(root, user, password, perm, read_rate, hostile_login, final_reply,
              refuse_attachments, mute_later):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    greeted = [0]

    class ReportingHandler(FTPHandler):
        def handle(self):
            greeted[0] += 1
            if mute_later and greeted[0] > 1:
                event("CONNECT")
                return
            FTPHandler.handle(self)

        def on_connect(self):
            event("CONNECT")

        def on_disconnect(self):
            event("DISCONNECT")

        def on_file_received(self, file):
            file_event("RECEIVED", file)

        def on_incomplete_file_received(self, file):
            file_event("INCOMPLETE", file)

        def ftp_STOR(self, file, mode='w'):
            if refuse_attachments and os.path.basename(file) != "user_advice.txt":
                self.respond("550 Attachments are not taken here.")
                return None
            return FTPHandler.ftp_STOR(self, file, mode)

        def ftp_PASS(self, line):
            if not hostile_login:
                return FTPHandler.ftp_PASS(self, line)
            self.respond("530 <b>Login</b> <a href='x'>refused</a>\t" + "x" * 3000)

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm=perm)
    handler = ReportingHandler
    handler.authorizer = authorizer

    class SlowDTPHandler(ThrottledDTPHandler):
        read_limit = max(read_rate, 1)

        def __init__(self, sock, cmd_channel):
            # A small window, so that the client cannot get far ahead of
            # what is read.
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32768)
            super().__init__(sock, cmd_channel)

    class StallingDTPHandler(ThrottledDTPHandler):
        read_limit = 1
        auto_sized_buffers = False

        def _throttle_bandwidth(self, len_chunk, max_speed):
            # Asleep for an hour after the first 64 KiB (small files go
            # through); closing still works as for any throttled channel.
            self._datacount += len_chunk
            if self._datacount > 65536 and self._throttler is None:
                self.del_channel()
                self._throttler = self.ioloop.call_later(
                    3600, lambda: None, _errback=self.handle_error)

    class MuteDTPHandler(DTPHandler):
        def close(self):
            self._resp = None
            super().close()

    if not final_reply:
        handler.dtp_handler = MuteDTPHandler
    elif read_rate == 0:
        handler.dtp_handler = StallingDTPHandler
    elif read_rate > 0:
        handler.dtp_handler = SlowDTPHandler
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
        if "--no-delete" in sys.argv:
            perm = perm.replace("d", "")
        rates = [int(a.split("=", 1)[1]) for a in sys.argv if a.startswith("--read-rate=")]
        serve_ftp(*args[:3], perm, rates[0] if rates else -1, "--hostile-login" in sys.argv,
                  "--no-final-reply" not in sys.argv, "--refuse-attachments" in sys.argv,
                  "--mute-later" in sys.argv)


if __name__ == "__main__":
    main()

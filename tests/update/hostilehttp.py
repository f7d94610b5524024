"""Local HTTP server that misbehaves on purpose, for the update tests.

Usage: hostilehttp.py ROOT [--lifetime SECONDS]
Binds 127.0.0.1 on a free port and prints "PORT <n>" once it listens. Every
request reads ROOT/plan.json, which maps URL paths to answers:

  {"/VORLANE/QOR_OSD/FirmwareUpdate/fw.osdf":
      {"body": "fw.bin", "length": "none", "dripMs": 0, "endless": false}}

"body" names a file under ROOT (default: no body). "length" is "honest" (the
body's own Content-Length, the default), "none" (no Content-Length; the
connection closes after the body) or a number (a Content-Length that may
lie). "dripMs" sends the body one byte every that many ms. "endless" keeps
sending bytes after the body until the client goes. A path not in the plan
gets 404. The server ends when stdin closes, or after --lifetime seconds
(default 120), whichever comes first.
"""
import http.server
import json
import os
import sys
import threading
import time

ROOT = "."


def watch_stdin():
    # The test owns us: when it goes away (stdin closed), so do we.
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def end_after(seconds):
    time.sleep(seconds)
    os._exit(0)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    timeout = 30  # a client that stops reading does not hold a thread forever

    def log_message(self, *args):
        pass

    def do_GET(self):
        try:
            with open(os.path.join(ROOT, "plan.json"), encoding="utf-8") as f:
                plan = json.load(f)
        except (OSError, ValueError):
            plan = {}
        answer = plan.get(self.path.split("?")[0])
        if answer is None:
            self.send_error(404)
            return
        body = b""
        if answer.get("body"):
            with open(os.path.join(ROOT, answer["body"]), "rb") as f:
                body = f.read()
        length = answer.get("length", "honest")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length == "honest":
            self.send_header("Content-Length", str(len(body)))
        elif length != "none":
            self.send_header("Content-Length", str(int(length)))
        self.end_headers()
        try:
            drip = answer.get("dripMs", 0) / 1000.0
            if drip > 0:
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(drip)
            else:
                self.wfile.write(body)
            if answer.get("endless"):
                chunk = b"\xa5" * 65536
                while True:
                    self.wfile.write(chunk)
        except OSError:
            pass  # the client hung up, as it should


def main():
    global ROOT
    ROOT = sys.argv[1]
    lifetime = 120.0
    if "--lifetime" in sys.argv:
        lifetime = float(sys.argv[sys.argv.index("--lifetime") + 1])
    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Thread(target=end_after, args=(lifetime,), daemon=True).start()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()

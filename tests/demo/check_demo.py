"""Runs tools/demo.sh without overlaydesk and checks what it brings up.

Usage: check_demo.py DEMO_SCRIPT BUILD_DIR
The update server's description offers newer firmware than the simulated
module's, with a size and a sha256 that match the file beside it; the file is
one the simulator accepts as its own; the feedback server takes voxbox's
account and a submission under UserFeedback/VARORA/; SIGTERM ends the script
and every process it started (voxbox too, whatever TMPDIR looks like); after
SIGKILL, which runs no clean-up, the simulator and the servers end by
themselves and the simulator's port goes; and a run without feedback leaves no
folder.
"""
import ftplib
import hashlib
import io
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request
import xml.etree.ElementTree as ET

PATIENCE = 30  # s; an upper bound for "it happened", never a speed check


def processes_in(folder):
    """Processes whose command line, environment or working folder names `folder`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmdline = f.read().replace(b"\0", b" ").decode(errors="replace")
            with open("/proc/%s/environ" % entry, "rb") as f:
                environ = f.read().decode(errors="replace")
            cwd = os.readlink("/proc/%s/cwd" % entry)
        except OSError:
            continue
        if folder in cmdline or folder in environ or cwd.startswith(folder):
            found.append("%s %s" % (entry, cmdline))
    return found


def read_banner(demo):
    lines = []
    deadline = time.time() + PATIENCE
    while time.time() < deadline:
        line = demo.stdout.readline()
        if not line:
            break
        lines.append(line.rstrip("\n"))
        if "ready" in line:
            return lines
    sys.exit("demo did not get ready:\n" + "\n".join(lines))


def field(lines, pattern):
    for line in lines:
        match = re.search(pattern, line)
        if match:
            return match.group(1)
    sys.exit("no line matches %r in:\n%s" % (pattern, "\n".join(lines)))


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def main():
    script, build = sys.argv[1:3]
    env = dict(os.environ, QOR_DEMO_NO_DESK="1")
    demo = subprocess.Popen(["/bin/sh", script, build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=env, start_new_session=True)
    work = None
    try:
        lines = read_banner(demo)
        update_url = field(lines, r"update server\s+(http://127\.0\.0\.1:\d+/)")
        feedback_port = int(field(lines, r"feedback server\s+ftp://127\.0\.0\.1:(\d+)"))
        submissions = field(lines, r"submissions in\s+(\S+)")
        work = field(lines, r"server logs in\s+(\S+)")

        folder = update_url + "VORLANE/QOR_OSD/FirmwareUpdate/"
        description = urllib.request.urlopen(folder + "QOR_OSD_updateConfig.xml", timeout=PATIENCE).read()
        root = ET.fromstring(description)
        check(root.get("name") == "qor-osd", "the description is for this product")
        check(int(root.get("version")) > 12 * 10, "the description offers firmware newer than 1.20")
        entry = root.find("files")[0]
        firmware = urllib.request.urlopen(folder + entry.get("name"), timeout=PATIENCE).read()
        check(int(entry.get("size")) == len(firmware), "the announced size is the file's")
        check(entry.get("sha256") == hashlib.sha256(firmware).hexdigest(), "the announced sha256 is the file's")
        check(len(root.find("update")) > 0, "the description has release notes")
        check((len(firmware) - 4) % 16 == 0, "the firmware body is a multiple of 16 bytes")
        check(b"simulated firmware" in firmware[:64], "the firmware is the simulator's own")

        ftp = ftplib.FTP()
        ftp.connect("127.0.0.1", feedback_port, timeout=PATIENCE)
        ftp.login("qorvoxbox1", "Vb7qR2xK9mTz")
        ftp.mkd("UserFeedback/VARORA/20260101000000_1000")
        ftp.storbinary("STOR /UserFeedback/VARORA/20260101000000_1000/user_advice.txt", io.BytesIO(b"hello"))
        ftp.quit()
        with open(os.path.join(submissions, "20260101000000_1000", "user_advice.txt"), "rb") as f:
            check(f.read() == b"hello", "the submission lands in the printed folder")
        check(len(processes_in(work)) >= 3, "the simulator and both servers run")
    finally:
        if demo.poll() is None:
            demo.send_signal(signal.SIGTERM)
        status = demo.wait(PATIENCE)
    check(status == 143, "SIGTERM ends the demo with 143 (got %s)" % status)
    deadline = time.time() + PATIENCE
    while work and processes_in(work) and time.time() < deadline:
        time.sleep(0.1)
    check(not processes_in(work), "nothing keeps running: %s" % processes_in(work))
    check(os.path.isdir(submissions), "a folder that holds feedback is kept")
    subprocess.run(["rm", "-rf", work], check=True)

    # Killed outright, the script runs no clean-up: the simulator and the
    # servers end by themselves all the same, and the simulator's port goes.
    demo = subprocess.Popen(["/bin/sh", script, build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=env, start_new_session=True)
    work = field(read_banner(demo), r"server logs in\s+(\S+)")
    port = os.path.join(work, "ports", "COM1")
    check(os.path.islink(port), "the simulator publishes COM1")
    demo.kill()
    demo.wait(PATIENCE)
    deadline = time.time() + PATIENCE
    while (processes_in(work) or os.path.lexists(port)) and time.time() < deadline:
        time.sleep(0.1)
    check(not processes_in(work), "nothing keeps running after SIGKILL: %s" % processes_in(work))
    check(not os.path.lexists(port), "the simulator's port is removed after SIGKILL")
    subprocess.run(["rm", "-rf", work], check=True)

    # Without feedback or downloads nothing is left behind.
    demo = subprocess.Popen(["/bin/sh", script, build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, env=env, start_new_session=True)
    work = field(read_banner(demo), r"server logs in\s+(\S+)")
    demo.send_signal(signal.SIGTERM)
    demo.wait(PATIENCE)
    check(not os.path.exists(work), "the temporary folder is removed")

    # voxbox, started detached by overlaydesk in its folder, ends with the demo
    # also when TMPDIR ends in a slash or leads through a symbolic link. A copy
    # of sleep named voxbox stands in for it.
    tmp = os.environ.get("TMPDIR", "/tmp")
    fakes = tempfile.mkdtemp(dir=tmp)
    try:
        voxbox = os.path.join(fakes, "voxbox")
        shutil.copy("/bin/sleep", voxbox)
        through_link = os.path.join(fakes, "tmp-link")
        os.symlink(os.path.realpath(tmp), through_link)
        for tmpdir in (tmp.rstrip("/") + "/", through_link):
            demo = subprocess.Popen(["/bin/sh", script, build], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True, env=dict(env, TMPDIR=tmpdir), start_new_session=True)
            lines = read_banner(demo)
            work = field(lines, r"server logs in\s+(\S+)")
            desk = field(lines, r"overlaydesk runs in\s+(\S+)")
            fake = subprocess.Popen([voxbox, str(PATIENCE * 4)], cwd=desk, start_new_session=True)
            demo.send_signal(signal.SIGTERM)
            demo.wait(PATIENCE)
            try:
                fake.wait(PATIENCE)
            except subprocess.TimeoutExpired:
                fake.kill()
                fake.wait()
                raise AssertionError("voxbox is left running with TMPDIR=%s" % tmpdir)
            check(not os.path.exists(work), "the temporary folder is removed with TMPDIR=%s" % tmpdir)
    finally:
        shutil.rmtree(fakes)
    print("demo ok")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the seed corpora under fuzz/corpus/: small inputs made from the
golden byte vectors of the tests and from the files the program ships.
Run it again after a format changes; the fuzzers only read the result."""
import hashlib
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def link_frame(code, device=0, version=0, flash=0, payload=b""):
    frame = bytearray(64)
    frame[0:6] = bytes([0xAB, 0xCD, device, version, flash, code])
    frame[6:6 + len(payload)] = payload
    crc = crc16(frame[:62])
    frame[62:64] = bytes([crc >> 8, crc & 0xFF])
    return bytes(frame)


def loader_frame(payload):
    crc = crc16(payload)
    return bytes([0xEB, 0x90, len(payload), len(payload)]) + payload + bytes([crc >> 8, crc & 0xFF])


def le32(value):
    return value.to_bytes(4, "little")


def reply(status, value):
    return loader_frame(bytes([status]) + le32(value))


RECORD = bytes.fromhex("7d00f4013412feff071234ff0102")  # 12.5 V, 500 m, 4660 m, -2 m, 7, ...
HEAD_WORD = le32(0x44332211)


def body(size):
    return bytes((i * 31 + 7) & 0xFF for i in range(size))


def shipped_font(characters, line_end=b"\r\n"):
    with open(os.path.join(ROOT, "resources/pages/Chars/qor_osd.mcm"), "rb") as f:
        lines = f.read().split(b"\r\n")
    return line_end.join(lines[:1 + 64 * characters]) + line_end


def font_pixels(path):
    """The 256 characters of an MCM file as rows of 2-bit pixel values (12 x 18 each)."""
    with open(os.path.join(ROOT, path), "rb") as f:
        lines = f.read().split(b"\r\n")[1:1 + 256 * 64]
    data = [int(line, 2) for line in lines]
    return [[[(data[c * 64 + y * 3 + x // 4] >> (6 - 2 * (x % 4))) & 3 for x in range(12)] for y in range(18)]
            for c in range(256)]


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)


def png(width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    chunk = png_chunk
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


SHEET_COLOURS = [(0, 0, 0, 255), (128, 128, 128, 255), (255, 255, 255, 255), (0, 0, 0, 0)]


def font_sheet(scale=1, path="resources/pages/Chars/qor_osd.mcm"):
    glyphs = font_pixels(path)

    def pixel(x, y):
        x, y = x // scale, y // scale
        return SHEET_COLOURS[glyphs[(y // 18) * 16 + x // 12][y % 18][x % 12]]
    return png(192 * scale, 288 * scale, pixel)


def seeds():
    damaged = bytearray(link_frame(0x12, 6, 12, 0, RECORD))
    damaged[10] ^= 0x01
    yield "linkframes", {
        "parameters-reply": b"\x00" + link_frame(0x12, 6, 12, 0, RECORD),
        "telemetry-reply-split": b"\x0a" + link_frame(0x21, 6, 12),
        "char-ack-and-flash-saved": b"\x3f" + link_frame(0x01, 6, 12, 1, b"\x03\x01")
                                    + link_frame(0x02, 6, 12, 0x81),
        "second-header-byte-waits": b"\x05\xab" + link_frame(0x12, 6, 12, 0, RECORD),
        "damaged-then-good": b"\x11" + bytes(damaged) + link_frame(0x21, 6, 12),
        "noise-then-good": b"\x20\x00\xcd\x55\xff\x12\x90\xab\x00\xcd" + link_frame(0x12, 6, 12, 0, RECORD),
    }
    # Link session steps: 0 n bytes (received), 1 (poll), 2 c (command:
    # character, write, read, telemetry), 3 v (flash request), 4 (connect),
    # 5 (disconnect), 6 t (time-out t - 2 polls), 7 i (character index),
    # 8 k body (damaged frame), 9 record (parameters to write).
    def got(frame):
        return b"\x00" + bytes([len(frame)]) + frame
    params = link_frame(0x12, 6, 12, 0, RECORD)
    telemetry = link_frame(0x21, 6, 12)
    yield "linksession", {
        "connect-parameters-telemetry": b"\x04\x01" + got(params) + b"\x01" + got(telemetry) + b"\x01",
        "write-acknowledged": b"\x09" + RECORD + b"\x04\x01" + got(params) + b"\x02\x01\x01" + got(telemetry)
                              + b"\x01" + got(link_frame(0x02, 6, 12)) + b"\x01",
        "character-accepted-and-other": b"\x04" + got(params) + b"\x07\x03\x02\x00\x01"
                                        + got(link_frame(0x01, 6, 12, 0, b"\x02\x01"))
                                        + got(link_frame(0x01, 6, 12, 0, b"\x03\x01")) + b"\x01",
        "flash-saved-then-late-answer": b"\x04" + got(params) + b"\x03\x01\x01"
                                        + got(link_frame(0x21, 6, 12, 0x01)) + got(link_frame(0x21, 6, 12, 0x81)),
        "silent-then-back": b"\x06\x05\x04" + got(params) + b"\x01" * 6 + got(telemetry) + b"\x01",
        "damaged-then-split": b"\x04\x08\x00" + params[2:62] + b"\x00\x20" + params[:32] + b"\x01\x00\x20"
                              + params[32:] + b"\x05" + got(telemetry),
        "straddles-reconnect": b"\x04\x00\x28" + params[:40] + b"\x05\x04\x00\x18" + params[40:] + b"\x01",
    }
    yield "loaderreplies", {
        "connect-ok-version-11": reply(1, 11),
        "load-ok-value-128": reply(4, 128),
        "stray-byte-ahead": b"\x00" + reply(2, 0),
        "extra-sync-bytes": b"\xeb\xeb" + reply(3, 0),
        "lengths-differ": bytes.fromhex("eb900506") + reply(5, 0)[4:],
        "two-replies": reply(25, 0) + reply(6, 0),
    }
    yield "mcmfont", {
        "shipped-two-characters": shipped_font(2),
        "line-feeds-only": shipped_font(1, b"\n"),
        "incomplete-character": shipped_font(1) + b"01010101\r\n" * 10,
        "head-lower-case": b"max7456\r\n" + shipped_font(1)[9:],
        "short-lines": b"MAX7456\r\n" + b"1\r\n10000001\r\n" * 32,
        "whole-font": shipped_font(256),
        "whole-font-lf-no-last-break": shipped_font(256, b"\n")[:-1],
    }
    sheet = font_sheet()
    yield "fontsheet", {
        "shipped-font": sheet,
        "large-bold-scaled-2": font_sheet(2, "resources/pages/Chars/qor_osd_large_bold.mcm"),
        "grey-levels": png(192, 288, lambda x, y: ((x * 7) % 256, (y * 3) % 256, (x + y) % 256, (x * y) % 256)),
        "wrong-size": png(200, 300, lambda x, y: (255, 255, 255, 255)),
        "header-claims-huge": sheet[:16] + struct.pack(">II", 60000, 90000) + sheet[24:],
        "truncated": sheet[:len(sheet) // 2],
        "compressed-text-chunks": sheet[:33] + b"".join(
            png_chunk(b"zTXt", b"Comment%d\0\0" % i + zlib.compress(b"A" * 1000000, 9)) for i in range(4))
        + png_chunk(b"iTXt", b"Title\0\1\0\0\0" + zlib.compress(b"B" * 1000000, 9)) + sheet[33:],
        "image-data-past-last-row": b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 192, 288, 8, 6, 0, 0, 0))
        + png_chunk(b"IDAT", zlib.compress(bytes(288 * (1 + 192 * 4) + 1000000), 9)) + png_chunk(b"IEND", b""),
    }
    yield "updateconfig", {
        "description": b'<?xml version="1.0" encoding="UTF-8"?>\n<firmware name="qor-osd" version="120">\n'
                       b' <files><file name="osd.bin" size="4100" path="/fw/osd.bin"/></files>\n'
                       b' <update><line content="Faster font upload"/><line content="Fixes"/></update>\n'
                       b'</firmware>\n',
        "two-files-two-notes": b"<c name='qor-osd' version='121'><files><f name='a.osdf' size='9' path='/p'/>"
                               b"<f name='b.osdf'/></files><update><i content='A'/><x/><i content='B'/></update></c>",
        "sha256": b"<c name='qor-osd' version='121'><files><f name='a.osdf' size='9' sha256='"
                  + hashlib.sha256(b"123456789").hexdigest().upper().encode() + b"'/></files></c>",
        "sha256-malformed": b"<c name='qor-osd' version='121'><files><f name='a.osdf' size='9' sha256='"
                            + b"0" * 63 + b"g'/></files></c>",
        "version-not-a-number": b"<c name='qor-osd' version='abc'/>",
        "other-product": b"<c name='QOR-OSD' version='500'/>",
        "html-error-page": b"<html><body>404</body></html>",
        "entity": b'<!DOCTYPE f [<!ENTITY e "x">]><f name="qor-osd" version="3"><update><l content="&e;"/></update></f>',
    }
    yield "packages", {
        "shipped-form": b'<?xml version="1.0"?>\n<Packages><Package><Name>overlaydesk</Name>'
                        b'<Version>1.2.0</Version></Package></Packages>\n',
        "last-version-wins": b"<Packages><Package><Version>1.0</Version></Package><Other/>"
                             b"<Package><Name>x</Name><Version>2.1</Version></Package></Packages>",
        "singular-root": b"<Package><Package><Version>1.0</Version></Package></Package>",
        "no-version": b"<Packages><Package/></Packages>",
    }
    yield "firmwarefile", {
        "empty-body": HEAD_WORD,
        "one-line": HEAD_WORD + body(16),
        "block-and-a-line": HEAD_WORD + body(144),
        "two-blocks": HEAD_WORD + body(256),
        "size-not-multiple-of-16": HEAD_WORD + body(20),
        "shorter-than-head-word": HEAD_WORD[:3],
    }
    requests = (link_frame(0x12) + link_frame(0x21) + link_frame(0x02, payload=RECORD)
                + link_frame(0x01, payload=b"\x00\x00" + bytes(range(1, 55))) + link_frame(0x21, flash=1))
    yield "moduleresponder", {
        "session": b"\x00\x00" + requests,
        "session-split": b"\x0d\x00" + requests,
        "session-all-faults": b"\x3f\xff" + requests,
        "read-parameters-golden": b"\x00\x00" + bytes.fromhex("abcd00000012") + bytes(56) + bytes.fromhex("406e"),
        "telemetry-golden": b"\x00\x00" + bytes.fromhex("abcd00000021") + bytes(56) + bytes.fromhex("41eb"),
    }
    image = body(144)
    session = (loader_frame(b"\x01@QOR$" + HEAD_WORD) + loader_frame(b"\x02" + le32(0) + image[:128])
               + loader_frame(b"\x03" + le32(len(image))) + loader_frame(b"\x04" + le32(0) + image[:128])
               + loader_frame(b"\x04" + le32(128) + image[128:]) + bytes.fromhex("eb9001010550a5")
               + bytes.fromhex("eb9001010660c6"))
    faults = b"load=sameoffset,check=damaged*2,connect=stray,apphead=24"
    yield "bootloaderresponder", {
        "upgrade": b"\x00\x00" + session,
        "upgrade-split": b"\x07\x00" + session,
        "upgrade-with-faults": b"\x00" + bytes([len(faults)]) + faults + session,
        "erase-256-golden": b"\x00\x00" + bytes.fromhex("eb90050503000100 00d9e2".replace(" ", "")),
        "application-frame-between": b"\x00\x00" + link_frame(0x21) + bytes.fromhex("eb9001010550a5"),
    }


def traffic_record(lines, dropped=0, started=b"2024-05-01T10:32:00.123Z"):
    return (b"# traffic record, format 1\n# started " + started + b"\n# dropped " + str(dropped).encode()
            + b"\nseconds,what,size,data\n" + b"".join(line + b"\n" for line in lines))


def traffic_frame(seconds, what, frame):
    return b"%d.%06d,%s,%d,%s" % (seconds // 1000000, seconds % 1000000, what, len(frame), frame.hex().upper().encode())


def traffic_seeds():
    params = link_frame(0x12, 6, 12, 0, RECORD)
    telemetry = link_frame(0x21, 6, 12)
    poll = link_frame(0x21)
    session = [b"0.000000,connect,4,COM3", traffic_frame(1000, b"sent", link_frame(0x12)),
               traffic_frame(4000, b"received", params[:20]), traffic_frame(4100, b"received", params[20:])]
    for i in range(4):
        session += [traffic_frame(30000 * (i + 1), b"sent", poll), traffic_frame(30000 * (i + 1) + 3000, b"received", telemetry)]
    silent = [traffic_frame(30000 * i, b"sent", poll) for i in range(6)] + [b"0.180000,timeout,0,",
                                                                          b"0.180001,status,12,Disconnected"]
    cut = traffic_frame(5, b"received", bytes(range(256)) * 4).replace(b",1024,", b",5000,")
    yield "trafficrecord", {
        "session": traffic_record(session),
        "silent-module-times-out": traffic_record(silent, dropped=12),
        "cut-read-and-quoted-texts": traffic_record([
            b"0.000001,port-lost,31,\"COM3 went away: \"\"I/O\"\", 5\"", cut,
            b"0.000006,status,27," + "参数已上传, ok".encode() .join([b"\"", b"\""]),
            b"0.000007,note,300," + b"x" * 256]),
        "crlf-lines": traffic_record(session[:3]).replace(b"\n", b"\r\n"),
        "loader-exchange": traffic_record([traffic_frame(0, b"sent", loader_frame(b"\x01@QOR$" + HEAD_WORD)),
                                           traffic_frame(900, b"received", reply(1, 11)),
                                           b"0.001000,status,14,Connect Device"]),
        "time-goes-back": traffic_record([traffic_frame(2, b"sent", poll), traffic_frame(1, b"sent", poll)]),
    }


def channel_seeds():
    yield "channelheader", {
        "archive": b"QORDIAG 1 OK 1234 overlaydesk-diagnostics-2026-12-13-0800.tar.gz\n\x1f\x8b",
        "refused": b"QORDIAG 1 ERROR The diagnostics could not be made: no space left\n",
        "too-large": b"QORDIAG 1 OK 99999999999 a.zip\n",
        "name-with-folder": b"QORDIAG 1 OK 12 ../x.tar.gz\n",
        "request-echoed": b"QORDIAG 1 GET\n",
    }


def main():
    for target, files in list(seeds()) + list(traffic_seeds()) + list(channel_seeds()):
        folder = os.path.join(HERE, "corpus", target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()

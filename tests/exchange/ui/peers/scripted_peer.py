"""A loopback TCP server that plays a script the tests write, for what real
servers will not do on request (replies split over several writes, a
forward, a connection dropped half-way, silence, a flood). Every byte
received is appended to LOG. Prints "PORT <n>" once it listens; serves one
connection at a time.

    scripted_peer.py SCRIPT.json LOG

The script is a list of steps:
    ["send", text]          send the text (JSON escapes for CR LF)
    ["line"]                read up to and including a line feed
    ["until", text]         read until the text has arrived
    ["bytes", n]            read n bytes
    ["sleep", seconds]
    ["flood", n]            send n bytes of "x" (no line break), or until the
                            client goes
    ["accept"]              close the connection and serve the next one
    ["close"]               close the connection
    ["hang"]                say nothing more, keep the connection open
"""
import json
import socket
import sys
import time

steps = json.load(open(sys.argv[1]))
log = open(sys.argv[2], "ab", buffering=0)
srv = socket.socket()
srv.bind(("127.0.0.1", 0))
srv.listen(2)
print("PORT %d" % srv.getsockname()[1], flush=True)
conn, _ = srv.accept()
pending = b""


def read_until(pred):
    global pending
    while not pred(pending):
        data = conn.recv(65536)
        if not data:
            raise SystemExit(0)
        log.write(data)
        pending += data


for step in steps:
    kind = step[0]
    if kind == "send":
        conn.sendall(step[1].encode("latin-1"))
    elif kind == "line":
        read_until(lambda b: b"\n" in b)
        pending = pending[pending.index(b"\n") + 1:]
    elif kind == "until":
        mark = step[1].encode("latin-1")
        read_until(lambda b: mark in b)
        pending = pending[pending.index(mark) + len(mark):]
    elif kind == "bytes":
        read_until(lambda b: len(b) >= int(step[1]))
        pending = pending[int(step[1]):]
    elif kind == "sleep":
        time.sleep(step[1])
    elif kind == "flood":
        left = int(step[1])
        chunk = b"x" * (1 << 20)
        try:
            while left > 0:
                conn.sendall(chunk[:min(left, len(chunk))])
                left -= len(chunk)
        except OSError:
            pass
    elif kind == "accept":
        conn.close()
        conn, _ = srv.accept()
        pending = b""
    elif kind == "close":
        conn.close()
        raise SystemExit(0)
    elif kind == "hang":
        while True:
            time.sleep(3600)
while True:
    time.sleep(3600)

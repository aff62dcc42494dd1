"""Two programs of the user talk to the running program: the first advises the lens title,
the second pokes it. Each request is printed with its answer, each advise line as it
arrives (a tab shows as \\t)."""
import os
import socket
import sys
import time

path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "keru", "kerugui.sock")


def connect():
    deadline = time.monotonic() + 20
    while True:
        s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            s.connect(path)
            return [s, b""]
        except OSError:
            s.close()
            if time.monotonic() > deadline:
                sys.exit("nobody listens at " + path)
            time.sleep(0.05)


def line(c):
    c[1] = c[1]
    while b"\n" not in c[1]:
        c[0].settimeout(10)
        chunk = c[0].recv(4096)
        if not chunk:
            sys.exit("the program hung up")
        c[1] += chunk
    text, _, c[1] = c[1].partition(b"\n")
    return text.decode().replace("\t", "\\t")


def ask(who, c, verb, payload):
    data = payload.encode()
    c[0].sendall(f"{verb} {len(data)}\n".encode() + data)
    shown = payload.replace("\n", "\\n").replace("\t", "\\t")
    print(f"{who}: {verb} {shown} -> {line(c)}")


first, second = connect(), connect()
ask("first", first, "WILDCONNECT", "\t")
ask("first", first, "WILDCONNECT", "KERUGUI\tlens")
ask("first", first, "WILDCONNECT", "another\t")
ask("first", first, "CONNECT", "Lens")
ask("first", first, "ADVSTART", "Title")
ask("second", second, "CONNECT", "Lens")
ask("second", second, "ADVSTART", "Title")
ask("second", second, "POKE", "Title\nCemented doublet f/4")
print("second: " + line(second))
print("first: " + line(first))
ask("second", second, "POKE", "Title\n" + "x" * 33)
ask("first", first, "ADVSTOP", "Title")
ask("second", second, "ADVSTOP", "Title")
ask("second", second, "POKE", "Title\nTriplet")
# Without its loop the first hears nothing more: the next line it reads is its answer.
ask("first", first, "REQUEST", "Title")

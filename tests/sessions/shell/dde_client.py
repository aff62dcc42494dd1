"""Another program of the user: talks to the running program over its local socket and
prints each request with its answer (a tab in an answer shows as \\t)."""
import os
import socket
import stat
import sys
import time

folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "keru")
path = os.path.join(folder, "kerugui.sock")

connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
deadline = time.monotonic() + 20
while True:
    try:
        connection.connect(path)
        break
    except OSError:
        if time.monotonic() > deadline:
            sys.exit("nobody listens at " + path)
        time.sleep(0.05)

# The socket can be reached a moment before the program narrows its mode from the 700 it
# was made with (its folder is private all along): the final mode is what counts.
settle = time.monotonic() + 5
while stat.S_IMODE(os.stat(path).st_mode) != 0o600 and time.monotonic() < settle:
    time.sleep(0.02)
print(f"folder mode {stat.S_IMODE(os.stat(folder).st_mode):o}, socket mode {stat.S_IMODE(os.stat(path).st_mode):o}")
received = b""


def ask(verb, payload):
    global received
    data = payload.encode()
    connection.sendall(f"{verb} {len(data)}\n".encode() + data)
    while b"\n" not in received:
        chunk = connection.recv(4096)
        if not chunk:
            sys.exit("the program hung up")
        received += chunk
    line, _, received = received.partition(b"\n")
    shown = payload.replace("\n", "\\n")
    print(f"{verb} {shown} -> {line.decode().replace(chr(9), chr(92) + 't')}")


for verb, payload in [
    ("CONNECT", "System"),
    ("REQUEST", "Topics"),
    ("REQUEST", "SysItems"),
    ("REQUEST", "Formats"),
    ("CONNECT", "lens"),
    ("REQUEST", "TopicItemList"),
    ("EXECUTE", 'Run("prt 1.5")'),
    ("EXECUTE", "[Quit]"),
    ("EXECUTE", '[Run("prt 1.5"'),
    ("EXECUTE", '[Run("prt 1.5")'),
    ("EXECUTE", "[Run]"),
    ("EXECUTE", '[Result(answer)] [Run("prt 2.5")] [Run(a, b)] [Run("prt 9")]'),
    ("REQUEST", "answer"),
    ("REQUEST", "answer"),
    ("REQUEST", "LensFile"),
    ("PRINT", "Printed for another program\n"),
]:
    ask(verb, payload)
connection.close()

"""Another program of the user whose runtime folder leaves no room for the socket's name:
it finds the socket in the short per-user folder, under the name the long path hashes to,
and has a line printed."""
import os
import socket
import stat
import sys
import time

long_path = os.path.join(os.environ["XDG_RUNTIME_DIR"], "keru", "kerugui.sock")
h = 0xCBF29CE484222325
for byte in long_path.encode():
    h = ((h ^ byte) * 0x100000001B3) % 2**64
folder = f"/tmp/keru-{os.getuid()}"
path = os.path.join(folder, f"kerugui-{h:016x}.sock")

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
settle = time.monotonic() + 5
while stat.S_IMODE(os.stat(path).st_mode) != 0o600 and time.monotonic() < settle:
    time.sleep(0.02)
print(f"short folder mode {stat.S_IMODE(os.stat(folder).st_mode):o}, socket mode {stat.S_IMODE(os.stat(path).st_mode):o}")
text = "Printed through the short folder\n".encode()
connection.sendall(f"PRINT {len(text)}\n".encode() + text)
answer = b""
while b"\n" not in answer:
    chunk = connection.recv(4096)
    if not chunk:
        sys.exit("the program hung up")
    answer += chunk
print("PRINT ->", answer.decode().rstrip("\n"))

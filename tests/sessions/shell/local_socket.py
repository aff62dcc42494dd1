"""What the sessions' other programs of the user share: finding the running program's local
socket, waiting for it to listen, and its requests (a line "VERB length", the payload after
it, one line of answer back)."""
import os
import socket
import stat
import sys
import time


def runtime_socket():
    """The socket's folder and path in the runtime folder."""
    folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "keru")
    return folder, os.path.join(folder, "kerugui.sock")


def shown(text):
    """A payload or an answer on one line: its line ends and tabs as \\n and \\t, other
    control bytes as \\xNN."""
    text = text.replace("\n", "\\n").replace("\t", "\\t")
    return "".join(f"\\x{ord(c):02x}" if ord(c) < 32 or ord(c) == 127 else c for c in text)


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


class Connection:
    def __init__(self, path):
        """Connected to the program listening at path, waiting for it to start listening."""
        deadline = time.monotonic() + 20
        while True:
            self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                self.socket.connect(path)
                break
            except OSError:
                self.socket.close()
                if time.monotonic() > deadline:
                    sys.exit("nobody listens at " + path)
                time.sleep(0.05)
        self.received = b""
        self.socket.settimeout(10)

    def line(self):
        """The next line the program sends, shown."""
        while b"\n" not in self.received:
            chunk = self.socket.recv(4096)
            if not chunk:
                sys.exit("the program hung up")
            self.received += chunk
        text, _, self.received = self.received.partition(b"\n")
        return shown(text.decode())

    def ask(self, verb, payload):
        """The program's answer to one request, shown."""
        data = payload.encode()
        self.socket.sendall(f"{verb} {len(data)}\n".encode() + data)
        return self.line()

    def close(self):
        self.socket.close()


def settled_socket_mode(path):
    """The socket's mode once the program has narrowed it from the 700 it was made with: the
    socket can be reached a moment before (its folder is private all along)."""
    settle = time.monotonic() + 5
    while mode(path) != 0o600 and time.monotonic() < settle:
        time.sleep(0.02)
    return mode(path)

"""Another program of the user whose runtime folder leaves no room for the socket's name:
it finds the socket in the short per-user folder, under the name the long path hashes to,
and has a line printed."""
import os

from local_socket import Connection, mode, runtime_socket, settled_socket_mode

_, long_path = runtime_socket()
h = 0xCBF29CE484222325
for byte in long_path.encode():
    h = ((h ^ byte) * 0x100000001B3) % 2**64
folder = f"/tmp/keru-{os.getuid()}"
path = os.path.join(folder, f"kerugui-{h:016x}.sock")

connection = Connection(path)
print(f"short folder mode {mode(folder):o}, socket mode {settled_socket_mode(path):o}")
print("PRINT ->", connection.ask("PRINT", "Printed through the short folder\n"))
connection.close()

"""Another program of the user sends the running program one line to run through its local
socket (its server started) and prints the answer."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell"))
from local_socket import Connection, runtime_socket  # noqa: E402

_, path = runtime_socket()
connection = Connection(path)
request = f'[Run("{sys.argv[1]}")]'
print(f"CONNECT Lens -> {connection.ask('CONNECT', 'Lens')}")
print(f"EXECUTE {request} -> {connection.ask('EXECUTE', request)}")
connection.close()

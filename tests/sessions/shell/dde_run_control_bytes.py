"""Another program of the user runs lines that hold a carriage return, a NUL and DEL through
the Lens topic's Run command."""
from local_socket import Connection, runtime_socket

folder, path = runtime_socket()
connection = Connection(path)
connection.ask("CONNECT", "Lens")
for line in ['prt 1\r2', 'prt 3\x004', 'prt 5\x7f6']:
    connection.ask("EXECUTE", f'[Run("{line}")]')
connection.close()

"""Another program of the user sends the lines given, each as its own Run of one execute
string, so that all of them wait in the program's queue before the first runs; prints the
answer."""
import sys

from local_socket import Connection, runtime_socket, shown

connection = Connection(runtime_socket()[1])
connection.ask("CONNECT", "Lens")
payload = " ".join('[Run("%s")]' % line.replace('"', '""') for line in sys.argv[1:])
print(f"EXECUTE {shown(payload)} -> {connection.ask('EXECUTE', payload)}")
connection.close()

"""Another program of the user: talks to the running program over its local socket and
prints each request with its answer (a tab in an answer shows as \\t)."""
from local_socket import Connection, mode, runtime_socket, settled_socket_mode, shown

folder, path = runtime_socket()
connection = Connection(path)
print(f"folder mode {mode(folder):o}, socket mode {settled_socket_mode(path):o}")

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
    print(f"{verb} {shown(payload)} -> {connection.ask(verb, payload)}")
connection.close()

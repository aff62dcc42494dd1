"""Two programs of the user talk to the running program: the first advises the lens title,
the second pokes it, bytes the rule of texts refuses too. Each request is printed with its answer, each advise line as it
arrives (a tab shows as \\t)."""
from local_socket import Connection, runtime_socket, shown

_, path = runtime_socket()


def ask(who, c, verb, payload):
    print(f"{who}: {verb} {shown(payload)} -> {c.ask(verb, payload)}")


first, second = Connection(path), Connection(path)
ask("first", first, "WILDCONNECT", "\t")
ask("first", first, "WILDCONNECT", "KERUGUI\tlens")
ask("first", first, "WILDCONNECT", "another\t")
ask("first", first, "CONNECT", "Lens")
ask("first", first, "ADVSTART", "Title")
ask("second", second, "CONNECT", "Lens")
ask("second", second, "ADVSTART", "Title")
ask("second", second, "POKE", "Title\nCemented doublet f/4")
print("second: " + second.line())
print("first: " + first.line())
ask("second", second, "POKE", "Title\n" + "x" * 33)
ask("first", first, "ADVSTOP", "Title")
ask("second", second, "ADVSTOP", "Title")
ask("second", second, "POKE", "Title\nTriplet")
# The one byte rule of texts: DEL, a carriage return or a line feed could not be read back
# from the saved lens and is refused; a tab, an escape and a byte of 128 or more are kept.
ask("second", second, "POKE", "Title\nTrip\x7flet")
ask("second", second, "POKE", "Title\nTrip\rlet")
ask("second", second, "POKE", "Title\nTrip\tlet\x1b")
# Without its loop the first hears nothing more: the next line it reads is its answer.
ask("first", first, "REQUEST", "Title")

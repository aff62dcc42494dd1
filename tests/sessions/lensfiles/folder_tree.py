"""The folder t of the run, where the sessions of hostile names act: `setup` makes what a
user may have there already (a folder, a link to it, a link to nowhere, a folder that is not
empty, a folder whose name is no UTF-8 text, a file and a link to it, a link into a folder
that is not there, a folder and a pipe named as lens files, copies of t/start.len named
".len" and " .len"), and every call prints the tree:
each name with its bytes that are no printable UTF-8 text as \\xNN and a backslash as \\\\,
a link with its target, a folder with /, a pipe as such, a file with its first line."""
import os
import stat
import sys


def shown(name):
    out = ""
    for ch in os.fsdecode(name):
        code = ord(ch)
        if 0xDC80 <= code <= 0xDCFF:
            out += "\\x%02X" % (code - 0xDC00)
        elif code < 0x20 or code == 0x7F:
            out += "\\x%02X" % code
        elif ch == "\\":
            out += "\\\\"
        else:
            out += ch
    return out


def tree(folder, prefix=""):
    for name in sorted(os.listdir(os.fsencode(folder))):
        path = os.path.join(os.fsencode(folder), name)
        if os.path.islink(path):
            print("  %s%s -> %s" % (prefix, shown(name), shown(os.readlink(path))))
        elif stat.S_ISFIFO(os.lstat(path).st_mode):
            print("  %s%s (a pipe)" % (prefix, shown(name)))
        elif os.path.isdir(path):
            print("  %s%s/" % (prefix, shown(name)))
            tree(path, prefix + shown(name) + "/")
        else:
            with open(path, "rb") as f:
                first = f.readline().rstrip(b"\n")
            print("  %s%s: %s" % (prefix, shown(name), shown(first)))


if sys.argv[1] == "setup":
    os.makedirs("t/real")
    os.makedirs("t/full/inner")
    os.mkdir(b"t/caf\xe9")
    os.symlink("real", "t/link")
    os.symlink("missing", "t/dangle")
    os.makedirs("t/sub")
    with open("t/real/target.cdb", "w") as f:
        f.write("old\n")
    os.symlink("real/target.cdb", "t/filelink.cdb")
    os.symlink("missing.cdb", "t/dangle.cdb")
    os.symlink("/nonexistent/x.len", "t/nowhere.len")
    os.makedirs("t/dir.len")
    os.mkfifo("t/pipe.len")
    # Lens files under names no save makes any more, made before or by hand.
    if os.path.exists("t/start.len"):
        for odd in (".len", " .len"):
            with open("t/start.len", "rb") as f, open("t/" + odd, "wb") as g:
                g.write(f.read())
print(sys.argv[1] + ":")
tree("t")

#!/usr/bin/env python3
"""One byte rule for every text of a lens, quoted or plain, whichever way it comes in: a
surface note (NOT), the designer (DES), a system note (SNO1) and the title (LEN NEW) holding
a carriage return, a line feed, the byte 127 (DEL), a NUL, a double quote or a byte that is
no UTF-8 (Latin-1 e acute), typed (quoted and plain), in a lens file opened and inserted
(quoted and plain), in a stock-lens record inserted from the lens sheet, and pasted from the
lens sheet's clipboard. Either the lens shows the text, its byte in it, and is the same lens
after it is saved and opened again, or the first step refuses it with the real reason and the
lens does not show it; never the step after (a text taken, written back and then refused),
never "Message not found".

The owner of the rule is UnkeptTextByte (Shared/SysUtilities/TextBytes.h): the quoted text's
scan and the plain text's scan both ask it (kerugui/ccl/ccl_scanner.cpp); the reader, the
insertion, the paste and the stock records read their rows through the same compiler and take
its reason (read_lens_row, kerugui/lensentry/row_check.cpp). The socket's title and the
message compiler ask it too (tests/sessions/shell/dde_advise.session, tests/kerucc).

A carriage return or line feed cannot be typed inside a line (the terminal ends the line
there): those two are tried in files only, where a line feed ends the row.

Usage: text_bytes.py <kerugui>
"""
import concurrent.futures
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import run_session  # noqa: E402

CTRL_ENTER = b"\x1bkey Ctrl+Enter"
MARK = b"@@ %s"
LISTINGS = [b"list_surfaces_radius", b"list_surface_notes", b"list_condition_group 6", b"list_condition_group 7"]
# The byte, and the words of its refusal where the rule refuses it (None: it is taken).
BYTES = {
    "carriage return": (b"\r", b"may not hold a carriage return or the byte 127 (DEL)"),
    "line feed": (b"\n", b"The statement ends too early"),
    "DEL": (b"\x7f", b"may not hold a carriage return or the byte 127 (DEL)"),
    "NUL": (b"\x00", b"NUL byte"),
    "double quote": (b'"', None),
    "Latin-1 byte": (b"\xe9", None),
}
TYPED_NUL = b"A typed line may not hold a NUL byte (byte 0); nothing of it runs."


def quoted(byte):
    return b'"a' + (b'\\"' if byte == b'"' else byte) + b'b"'


def rows(field, text):
    """The lens with the text in the field, as rows: its title row, the system rows, its
    surfaces (the note on surface 1), its END."""
    title = text if field == "title" else b'"plain"'
    system = {"DES": [b"DES " + text], "SNO1": [b"SNO1 " + text]}.get(field, [])
    note = [b"NOT " + text] if field == "NOT" else []
    return ([b"LEN NEW " + title + b" 0 3", b"EBR 5"] + system + [b"NXT", b"RD 40", b"TH 4", b"GLA N-BK7"] + note +
            [b"NXT", b"RD -40", b"TH 40", b"NXT", b"END  3"])


def saved_and_read(name):
    return ([b'printf "%s\\n"' % (MARK % b"taken")] + LISTINGS +
            [b"file_save_under_quiet lens current . saved.len", b"open lens current . saved.len no",
             b'printf "%s\\n"' % (MARK % b"read")] + LISTINGS)


STOCK = "stock record"
CASES = []
for field in ("NOT", "DES", "SNO1", "title"):
    for what, (byte, refusal) in BYTES.items():
        typeable = byte not in (b"\r", b"\n")
        forms = [("quoted", quoted(byte))] + ([("plain", b"a" + byte + b"b")] if field != "title" else [])
        for form, text in forms:
            if typeable:
                typed_refusal = TYPED_NUL if byte == b"\x00" else refusal
                CASES.append((f"{field} {form} with a {what}, typed", rows(field, text)[:-1] + [b"END"], {},
                              typed_refusal, byte))
            # A line feed ends a file's row: the rest of a plain text is a row of its own.
            if form == "plain" and byte == b"\n":
                continue
            body = b"\n".join([b"// KERU 22.2.0.1 0 0 0"] + rows(field, text)) + b"\n"
            CASES.append((f"{field} {form} with a {what}, in a lens file opened", [b"open lens current . bytes.len no"],
                          {"bytes.len": body}, refusal, byte))
            CASES.append((f"{field} {form} with a {what}, in a lens file inserted",
                          rows("NOT", b'"kept"')[:-1] + [b"END", b"file_insert lens current . bytes.len 1"],
                          {"bytes.len": body}, refusal, byte if field == "NOT" else None))
        if field == "NOT":
            # A stock record of a catalog of the run's own, inserted from the lens sheet's row menu.
            record = b'RD 20;TH 3;GLA N-BK7;NOT ' + quoted(byte) + b';NXT;RD -20'
            CASES.append((f"NOT with a {what}, in a stock record",
                          rows("NOT", b'"kept"')[:-1] + [b"END", b"catalog_lens_search bytes", b"new_lens 0",
                                                         b"\x1bclick cell 2 3", b"\x1bclick right cell 2 3", b"KB-1",
                                                         CTRL_ENTER, CTRL_ENTER], {STOCK: record}, refusal, byte))
        if field == "NOT" and typeable:
            copied = rows("NOT", quoted(byte))[:-1] + [b"END", b"new_lens 0", b"\x1bclick cell 2 3",
                                                        b"\x1bkey Ctrl+Insert", CTRL_ENTER]
            paste = rows("NOT", b'"kept"')[:-1] + [b"END", b"new_lens 0", b"\x1bclick cell 3 3",
                                                   b"\x1bkey Shift+Insert", CTRL_ENTER]
            CASES.append((f"NOT with a {what}, copied and pasted", copied + paste, {},
                          TYPED_NUL if byte == b"\x00" else refusal, byte))


def stock_catalog(root, record):
    """Catalog "bytes" in the run's own public folder: one record, KB-1 of Byte Optics."""
    lmo = os.path.join(root, "public", "bin", "lmo")
    files = {"bytes.dir": b"1\n0,%d,1,KB-1,40.000,25.40,38.000\n" % len(record),
             "bytes.nam": b'1\nKB "Byte Optics"\n', "bytes.dat": record + b"\n"}
    for name, body in files.items():
        with open(os.path.join(lmo, name), "wb") as f:
            f.write(body)


def run(program, lines, files):
    with run_session.run_folder("keru-bytes-") as root:
        config = run_session.first_start_folder(program, root)
        environment = run_session.headless_environment(root, config)
        for name, body in files.items():
            if name == STOCK:
                run_session.public_folder(program, root)
                session = run_session.Session()
                session.ini_entries = [("Program", "Public_directory", os.path.join(root, "public"))]
                master = os.path.join(os.path.dirname(program), "PrivateFolderMasterCopy", run_session.INI_NAME)
                run_session.write_ini(os.path.join(config, run_session.MAKER_FOLDER, run_session.INI_NAME), master,
                                      session, root)
                stock_catalog(root, body)
                environment["KERU_DIALOG_ANSWERS"] = "Insert stock lens"
                continue
            with open(os.path.join(root, name), "wb") as f:
                f.write(body)
        environment["KERU_BOX_ANSWERS"] = "no;no;no;no;no;no"
        os.chmod(root, 0o700)
        done = subprocess.run([program], input=b"".join(line + b"\n" for line in lines), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=root, env=environment, timeout=120)
        return done.stdout.replace(root.encode(), b"{root}")


def check(refusal, byte, output):
    """The failures of one row: a refusal where the rule refuses the byte, said at the first
    step; else the text with its byte shown in the lens (where the way in keeps the field:
    byte None where it does not, as an inserted file keeps only its surfaces' notes), and the
    same lens after it is saved and opened again."""
    problems = []
    if b"Message not found" in output:
        problems.append("a refusal says Message not found")
    head, _, rest = output.partition(MARK % b"taken" + b"\n")
    taken, _, read = rest.partition(MARK % b"read" + b"\n")
    if not rest or not read:
        return problems + ["the listings did not run"]
    if refusal is not None and refusal not in head:
        problems.append(f"the first step does not refuse with {refusal!r}")
    shown = b"a" + byte + b"b" if byte is not None else None
    if refusal is None and shown is not None and shown not in taken:
        problems.append(f"the lens does not show the text {shown!r} it took")
    if refusal is not None and shown is not None and shown in taken:
        problems.append(f"the lens shows the text {shown!r} it refused")
    if b"is not read" in taken + read or b"Error in open" in taken:
        problems.append("the saved lens is refused when it is opened again")
    taken = taken.split(b"> file_save_under_quiet", 1)[0]
    read = read.rsplit(b"KERU: The lens has changed", 1)[0]
    if taken.replace(b"> ", b"") != read.replace(b"> ", b""):
        problems.append("the lens opened again lists otherwise than the lens saved")
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        outputs = [pool.submit(run, program, lines + saved_and_read(what), files) for what, lines, files, _, _ in CASES]
        for (what, _, _, refusal, byte), output in zip(CASES, outputs):
            problems = check(refusal, byte, output.result())
            if problems:
                failures.append(f"{what}: " + "; ".join(problems) + "\n" + output.result().decode("utf-8", "replace"))
    print(f"{len(CASES)} rows")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())

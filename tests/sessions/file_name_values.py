#!/usr/bin/env python3
"""A typed command whose last value is a file or folder name reads that name as the rest of
the line when it is not quoted; a quoted name with a value too many before or after it, or a
second quoted name, is refused as "<command> is given more values than it takes." and
writes nothing, rather than a file whose name holds the number and the quotes.

Each row is one way of giving the name (a number before or after it, quoted or not, two
quoted names), run for every command that writes under a typed name or makes a folder
current. The row holds when a refused line names the command and writes neither name (no
second name on disk, no name with a quote), and an unquoted name is taken whole, number and
blank included, with no quote in any name on disk. A name of blanks or of an extension alone
is refused by every writer alike. More rows: an HPGL plot file that cannot
be made says why (no such folder, a file where the folder should be, a control byte in the
name shown escaped, no name at all) and leaves no file; an export typed with an empty name
or with none of its values says "No file name is given." and writes nothing; a copy saved under a name holding a
control byte or a byte that is not UTF-8 is told under the name it has on disk; a value too
many is refused alike through a typed execute and a script section, and by the commands whose
name is not their last value (open, db_save_as, db_open, folder_create).

Usage: file_name_values.py <kerugui>
"""
import errno
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

OPEN = "open lens current . triplet.len yes"
# A picture needs a window that shows one, a printed text window a line in it.
DRAWN = ["draw_lens", 'printf "a line to print\\n"']

# The command with {v} for the values as typed, and the extension of its files (None: a folder).
COMMANDS = [
    ("file_save_under", "file_save_under lens current . {v}", ".len"),
    ("file_save_copy", "file_save_copy {v}", ".len"),
    ("export_dxf", "export_dxf 2 0 0 0 0 0 {v}", ".dxf"),
    ("export_iges", "export_iges 4 0 0 0 0 {v}", ".igs"),
    ("export_step", "export_step 0 {v}", ".stp"),
    ("print_text_window", "print_text_window 1 0 {v}", ".txt"),
    ("print_graphics_window", "print_graphics_window 1 0 {v}", ".png"),
    ("gfx_hpgl_file", "gfx_hpgl_file {v}", ".hgl"),
    ("cd", "cd 0 {v}", None),
]

# How the values are typed ({n} the name, {m} a second name); None: refused, else the one name
# the command takes from the line.
ROWS = [
    ("number before the quoted name", '1 "{n}"', None),
    ("number after the quoted name", '"{n}" 1', None),
    ("two quoted names", '"{n}" "{m}"', None),
    ("number and blank before the quoted name", '1,  "{n}"', None),
    ("numbers both sides of the quoted name", '1 "{n}" 2', None),
    ("number before the name, unquoted", "1 {n}", "1 {n}"),
    ("number after the name, unquoted", "{n} 1", "{n} 1"),
    ("name alone, quoted", '"{n}"', "{n}"),
]
# Names no file is made under: refused as "<name> is not a valid file name." (a name that
# begins or ends in a blank in quotes, so that the blank shows), nothing written.
NO_FILE_NAMES = [
    ("blanks only", '"  "', '"  " is not a valid file name.'),
    ("extension alone", '"{e}"', "{e} is not a valid file name."),
]


def names_on_disk(root):
    found = set()
    for folder, folders, files in os.walk(root):
        found.update(folders)
        found.update(files)
    return found


def run(program, lines, script=None):
    with run_session.run_folder("keru-values-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        if script:
            os.makedirs(os.path.join(root, "private", "scp"), exist_ok=True)
            with open(os.path.join(root, "private", "scp", "values.scp"), "w") as out:
                out.write(script)
        before = names_on_disk(root)
        environment = run_session.headless_environment(root, config)
        typed = [line.replace("{root}", root) for line in lines]
        text = "".join(line + "\n" for line in typed).encode("utf-8", "surrogateescape")
        result = subprocess.run([program], input=text, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=root,
                                env=environment, timeout=120)
        output = result.stdout.decode("utf-8", "backslashreplace").replace(root, "{root}")
        return output, names_on_disk(root) - before


def check(program):
    failures = []
    for what, typed, extension in COMMANDS:
        name, second = ("nm" + extension, "xm" + extension) if extension else ("nm", "xm")
        lines = [OPEN] + DRAWN
        for _, values, _ in ROWS:
            line = typed.replace("{v}", values.replace("{n}", name).replace("{m}", second))
            # A folder is made current only when it is there: each row's is made first.
            if not extension:
                taken = values.replace("{n}", name).replace("{m}", second).strip('"')
                lines.append(f'run_shell_command "mkdir -p \\"{taken}\\" nm xm" 5')
            lines.append(line)
        if extension:
            lines += [typed.replace("{v}", values.replace("{e}", extension)) for _, values, _ in NO_FILE_NAMES]
        output, made = run(program, lines)
        if extension:
            answers = output.split("\n> ")[-len(NO_FILE_NAMES):]
            for (row, _, said), answer in zip(NO_FILE_NAMES, answers):
                if f"Error in {what}: \n" + said.replace("{e}", extension) not in answer:
                    failures.append(f"{what}, {row}: not refused\n{answer}")
            if made & {"  ", extension}:
                failures.append(f"{what}: made a file of no name: {sorted(made)}")
        refusal = f"{what} is given more values than it takes."
        transcript = output.split("\n> ")
        for row, values, taken in ROWS:
            line = typed.replace("{v}", values.replace("{n}", name).replace("{m}", second))
            answer = next((part for part in transcript if part.startswith(line + "\n")), None)
            problems = []
            if answer is None:
                problems.append("the line is not in the transcript")
            elif taken is None and refusal not in answer:
                problems.append("not refused as a value too many")
            elif taken is not None and refusal in answer:
                problems.append("refused")
            if extension and taken is not None and taken.replace("{n}", name) not in made:
                problems.append(f"no file {taken.replace('{n}', name)!r}")
            if problems:
                failures.append(f"{what}, {row}: {'; '.join(problems)}\n{answer}")
        # The second name is never taken: only the refused rows give it.
        if extension and second in made:
            failures.append(f"{what}: a file {second!r} was written\n{output}")
        quoted = sorted(n for n in made if '"' in n)
        if quoted:
            failures.append(f"{what}: names with a quote on disk: {quoted}\n{output}")
    return failures


# A plot file that cannot be made says why, in the system's own words for the cause (read here
# from Python's table of them), its name shown with any control byte escaped.
PLOT_REASONS = [
    ("folder not there", '"{root}/no/p.hgl"',
     "Cannot create plot file {root}/no/p.hgl: %s." % os.strerror(errno.ENOENT)),
    ("a file where the folder should be", '"{root}/f/p.hgl"',
     "Cannot create plot file {root}/f/p.hgl: %s." % os.strerror(errno.ENOTDIR)),
    ("control byte in the name", '"{root}/no/p\x01.hgl"',
     "Cannot create plot file {root}/no/p\\x01.hgl: %s." % os.strerror(errno.ENOENT)),
    ("no name", '""', "No file name is given."),
]


def check_plot_reasons(program):
    lines = [OPEN] + DRAWN + ['run_shell_command "touch \\"{root}/f\\"" 5']
    lines += ["gfx_hpgl_file " + name for _, name, _ in PLOT_REASONS]
    output, made = run(program, lines)
    failures = []
    # The answers are taken in the order typed: the echo holds the control byte as typed.
    answers = [part for part in output.split("\n> ") if part.startswith("gfx_hpgl_file ")]
    for (row, _, said), answer in zip(PLOT_REASONS, answers + [""] * len(PLOT_REASONS)):
        if "Error in gfx_hpgl_file: \n" + said not in answer:
            failures.append(f"plot file, {row}: not {said!r}\n{answer}")
    if made - {"f", "ExecShellCmd.txt"}:
        failures.append(f"plot file: files made {sorted(made)}")
    return failures


# An export given no name, typed with an empty one or with none of its values (also after
# `dialog_once = 1`), or through a typed execute, is refused as every writer refuses it:
# "No file name is given.", and nothing is written (not a file named for the folder).
EXPORTS = [
    ("export_dxf", "export_dxf 2, 0, 0, 0, 0, 0, {v}"),
    ("export_iges", "export_iges 4, 0, 0, 0, 0, {v}"),
    ("export_step", "export_step 0, {v}"),
]
NO_NAME_FORMS = [
    ("empty name", lambda typed, command: [typed.replace("{v}", '""')]),
    ("no values", lambda typed, command: [command]),
    ("no values after dialog_once = 1", lambda typed, command: ["dialog_once = 1", command]),
    ("empty name through a typed execute",
     lambda typed, command: ['execute "%s"' % typed.replace("{v}", '\\"\\"')]),
]


def check_export_no_names(program):
    failures = []
    lines = [OPEN]
    for command, typed in EXPORTS:
        for _, form in NO_NAME_FORMS:
            lines += form(typed, command)
    output, made = run(program, lines)
    transcript = output.split("\n> ")
    for command, typed in EXPORTS:
        for row, form in NO_NAME_FORMS:
            line = form(typed, command)[-1]
            answer = next((part for part in transcript if part.startswith(line + "\n")), "")
            if "No file name is given." not in answer:
                failures.append(f"{command}, {row}: not refused for its missing name\n{answer}")
    if made:
        failures.append(f"exports without a name: files made {sorted(made)}\n{output}")
    return failures


# A copy saved under a name with a control byte or a byte that is not UTF-8 is written under
# that name and told with the byte escaped: the name shown is the one on disk.
COPY_NAMES = [
    ("control byte", "c\x01d.len", "c\\x01d.len"),
    ("byte not UTF-8", "n\udcffu.len", "n\\xFFu.len"),
]


def check_copy_names(program):
    lines = [OPEN] + ['file_save_copy "%s"' % typed for _, typed, _ in COPY_NAMES]
    output, made = run(program, lines)
    failures = []
    for row, typed, shown in COPY_NAMES:
        disk = typed.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace")
        if "Lens saved as {root}/%s." % shown not in output:
            failures.append(f"copy, {row}: not told as {shown!r}\n{output}")
        on_disk = {name.encode("utf-8", "surrogateescape").decode("utf-8", "backslashreplace") for name in made}
        if disk not in on_disk:
            failures.append(f"copy, {row}: no file {disk!r} on disk: {sorted(made)}")
    return failures


# The same line reached through a typed execute and through a script section: the refusal
# names the command (and the script's line), and nothing is written. A text that is no list
# of values stays whole.
SCRIPT = 'A section that exports with a value too many.\n\n*sec\nexport_step 0 1 "s.stp";\n'
ROUTES = [
    ("typed execute", 'execute "export_iges 4 0 0 0 0 1 \\"e.igs\\""',
     "export_iges is given more values than it takes."),
    ("script section", 'scp "sec:values"',
     "Error in line 4 of {root}/private/scp/values.scp\nexport_step is given more values than it takes."),
    # Commands whose name is not their last value: the value too many is refused where it stands.
    ("open, number before the name", 'open lens current . 1 "triplet.len" yes',
     "open is given more values than it takes."),
    ("open, decimal number before the name, no answer value", 'open lens current . 1.5 "triplet.len"',
     "open is given more values than it takes."),
    ("quiet open, number before the name", 'file_open_quiet lens current . 1 "triplet.len" yes',
     "file_open_quiet is given more values than it takes."),
    # A number in the folder's place is a folder of that name, and a text in the answer's a fault of its own.
    ("open, a folder named 1", 'open lens current 1 "triplet.len" yes', "Cannot open {root}/1/triplet.len."),
    ("open, a text for the answer", 'open lens current . triplet.len "x"', "Error while compiling\nSyntax error at x"),
    ("open, number after the name", 'open lens current . "triplet.len" 1 yes',
     "open is given more values than it takes."),
    ("db_save_as, number before the name", 'db_save_as 1 "d.cdb"',
     "db_save_as is given more values than it takes."),
    ("db_save_as, number after the name", 'db_save_as "d.cdb" 1',
     "db_save_as is given more values than it takes."),
    ("db_open, number before the name", 'db_open 1 "d.cdb"', "db_open is given more values than it takes."),
    ("folder_create, number before the name", 'folder_create 1 "fx"', "folder_create is given more values than it takes."),
    # Words with a quoted part among them are one text, as the language reads the rest of a line.
    ("a title of words with a quoted word", 'title My "best" lens', 'TITLE: My "best" lens'),
]


def check_routes(program):
    output, made = run(program, [OPEN] + [line for _, line, _ in ROUTES], SCRIPT)
    # Each row is judged by what its own line says: several rows share their words.
    answers = {part.split("\n", 1)[0]: part for part in ("\n" + output).split("\n> ")}
    failures = [f"{row}: not {said!r}\n{output}" for row, line, said in ROUTES if said not in answers.get(line, "")]
    if made - {"values.scp", "scp"}:
        failures.append(f"routes: files made {sorted(made)}")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    return run_session.table_verdict(check(program) + check_plot_reasons(program) + check_copy_names(program) +
                                     check_export_no_names(program) + check_routes(program))


if __name__ == "__main__":
    sys.exit(main())

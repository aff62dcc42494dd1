#!/usr/bin/env python3
"""Every command and built-in of the command table, called with boundary values of each of
its arguments' kinds: 0, -1, the largest and smallest numbers, inf and NaN made by an
expression (no typed row holds them), empty, long and non-UTF-8 texts and texts holding a
line feed, a carriage return, a NUL or DEL, made at run time by sprintf. After each call the
lens is saved and opened again. The program must not crash, must run the line after each
call, and must read back every lens file it wrote.

The calls are drawn with a fixed seed (KERU_ARGUMENT_SEED gives another); the commands run
in batches, one program a batch, side by side. A failing batch is narrowed to the smallest
sequence of its calls that still fails, which is printed.

Usage: argument_values.py <kerugui>
"""
import concurrent.futures
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

SOURCES = os.path.join(run_session.SOURCE_ROOT, "public", "ccl")
SEED = int(os.environ.get("KERU_ARGUMENT_SEED", "122"))
CALLS_PER_COMMAND = 2
BATCH = 60

# Commands a generated call cannot stand for, each with why: they end the program, start
# processes or servers, wait for a line or a click of their own, or open a level that takes
# the next typed lines as its cells' values (each has sessions of its own).
LEFT_OUT = {
    "quit": "ends the program", "exit": "ends the program",
    "run_shell_command": "starts a process", "rebuild": "recompiles the definitions",
    "check_updates": "asks a server", "dde_server": "starts the exchange server",
    "input": "reads the next typed line", "debug_prompt": "reads the next typed lines",
    "mouse_capture": "waits for a click",
}
# Faults the calls found that are not mended yet, each with the smallest call that shows it:
# left out until they are, so that the suite watches every other command meanwhile.
LEFT_FAULTS = {}
SHEET = re.compile(r"sheet|^db_open_sheet$")

INTS = ["0", "-1", "1", "2147483647", "(-2147483647-1)", "4000", "-5000"]
DOUBLES = ["0", "-1", "0.5", "1e308", "-1e308", "1e-308", "(1e300*1e300)", "(-1e300*1e300)", "(0*(1e300*1e300))"]
# Bytes put into a text at run time, where no typed quote could hold them: NUL, DEL and a
# byte that is no UTF-8 (line feed and carriage return come from sprintf's escapes).
STORED_BYTES = [0, 127, 255]


def text_values(variable):
    """A text argument: (the line that makes it at run time, or None, and the argument)."""
    values = [(None, '""'), (None, '"' + "x" * 200 + '"'), (None, '"N-BK7"')]
    values += [(f'sprintf(&{variable}, "D{escape}E")', variable) for escape in ("\\n", "\\r")]
    values += [(f'strcpy(&{variable}, "DXE"); {variable}[1] = {byte}', variable) for byte in STORED_BYTES]
    return values


REFERENCES = {"int": "&result_int", "char": "&result_int", "double": "&result_double", "double[]": "&work_doubles",
              "double1": "&work_doubles", "int[]": "&work_ints"}
ARRAYS = {"double[]": "work_doubles", "double1": "work_doubles", "int[]": "work_ints"}


def command_table():
    """(number, name, [(type, by reference)]) of every command with a built-in."""
    descriptors, commands = {}, []
    for name in sorted(os.listdir(SOURCES)):
        if not name.endswith(".ccl"):
            continue
        with open(os.path.join(SOURCES, name), encoding="utf-8") as f:
            for line in f:
                words = line.split("//", 1)[0].split()
                options = dict(w.split("=", 1) for w in words[3:] if "=" in w)
                if len(words) >= 3 and words[0] == "descriptor":
                    descriptors[words[1]] = options.get("type", "int")
                elif len(words) >= 3 and words[0] == "command" and "slot" in options:
                    args = [a for a in options.get("args", "").split(",") if a]
                    commands.append((int(words[1], 0), words[2], args))
    return [(n, name, [(descriptors.get(a.rstrip("&"), "int"), a.endswith("&")) for a in args])
            for n, name, args in sorted(commands)]


def draw_call(rng, name, arguments):
    """The lines of one call: those that make its texts, then the call."""
    lines, words, variables = [], [], ["work_text", "work_text_2"]
    for kind, reference in arguments:
        if kind in ("text", "char1") and reference:
            words.append("&" + (variables.pop(0) if variables else "work_text"))
        elif reference:
            words.append(REFERENCES.get(kind, "&result_int"))
        elif kind in ARRAYS:
            words.append(ARRAYS[kind])
        elif kind in ("text", "char1"):
            maker, argument = rng.choice(text_values(variables[0] if variables else "work_text"))
            if maker and variables:
                variables.pop(0)
                lines.append(maker)
            words.append(argument if maker is None or argument.startswith("work") else '""')
        elif kind == "double":
            words.append(rng.choice(DOUBLES))
        else:
            words.append(rng.choice(INTS))
    return lines + [" ".join([name] + words)]


# A command that opens a new lens's rows: refused, it skips the rows up to the lens's END, so
# each call of it is followed by one.
LENS_OPENERS = ("len ",)
# A command that runs as long as its count says (the speed test's largest count for hours):
# each call of it is followed by an Esc, which ends it; one that ended first ignores the key.
LONG_RUNS = ("ray_trace_benchmark ",)


def block(k, call):
    if call[-1].startswith(LENS_OPENERS):
        call = call + ["END"]
    if call[-1].startswith(LONG_RUNS):
        call = call + ["\x1bkey Esc"]
    return call + [f'printf "@@ ran {k}\\n"', "file_save_under_quiet lens current . g.len",
                   "open lens current . g.len no", f'printf "@@ read {k}\\n"']


def verdict(program, calls):
    """The first failure of running the calls in one program, or None."""
    lines = [line for k, call in enumerate(calls) for line in block(k, call)]
    with run_session.run_folder("keru-arguments-") as root:
        config = run_session.first_start_folder(program, root)
        try:
            code, output = run_session.run_prepared(program, root, config, [l.encode() for l in lines],
                                                    box_answers="no")
        except Exception as e:  # a run that does not end is a failure too
            return f"the run did not end: {e}"
    text = output.decode("utf-8", "replace")
    if code < 0:
        return f"the program ended with signal {-code}"
    for k in range(len(calls)):
        ran = text.find(f"\n@@ ran {k}\n")
        read = text.find(f"\n@@ read {k}\n")
        if ran < 0:
            return f"the line after call {k} did not run"
        if read < 0:
            return f"the save and reopen after call {k} did not run"
        if "not read" in text[ran:read]:
            return "a file it wrote is not read back: " + text[ran:read].strip().splitlines()[-1]
    return None


def smallest(program, calls):
    """The shortest run of the calls (ending with the one that fails) that still fails."""
    failing = calls
    for k in range(1, len(calls) + 1):
        if verdict(program, calls[:k]):
            failing = calls[:k]
            break
    if verdict(program, failing[-1:]):
        return failing[-1:]
    low, high = 0, len(failing) - 1
    while low < high:
        middle = (low + high + 1) // 2
        if verdict(program, failing[middle:]):
            low = middle
        else:
            high = middle - 1
    failing = failing[low:]
    # Then each call before the last that the failure does without.
    k = 0
    while k < len(failing) - 1:
        if verdict(program, failing[:k] + failing[k + 1:]):
            failing = failing[:k] + failing[k + 1:]
        else:
            k += 1
    return failing


def main():
    program = os.path.abspath(sys.argv[1])
    rng = random.Random(SEED)
    calls = []
    for number, name, arguments in command_table():
        if name in LEFT_OUT or name in LEFT_FAULTS or SHEET.search(name):
            continue
        calls += [draw_call(rng, name, arguments) for _ in range(CALLS_PER_COMMAND)]
    batches = [calls[i:i + BATCH] for i in range(0, len(calls), BATCH)]
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for batch, failure in zip(batches, pool.map(lambda b: verdict(program, b), batches)):
            if failure:
                sequence = smallest(program, batch)
                failures.append(f"{failure}; the smallest failing call sequence (seed {SEED}):\n  " +
                                "\n  ".join(line for call in sequence for line in call))
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())

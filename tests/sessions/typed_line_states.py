#!/usr/bin/env python3
"""A line typed in a state (sheets stacked, the cursor on the lens sheet's glass cell, an
editor of one surface open) runs as the same line typed at the plain command line: the same
words and questions, and the lens saved afterwards byte for byte the same (its first line, the
program's stamp, aside). Each case types its lines once in the state and once with no sheet,
in runs of their own, and compares what the lines said and the lens saved after the sheets
closed.

- Two sheets stacked (the lens sheet, then another): tem asks its question (answered Cancel,
  so the lens keeps its temperature), ins, del and ebr say what they did.
- A command typed with the cursor on the glass cell runs whole, never cut to the cell's width;
  a text the cell cannot hold is refused with its length and changes nothing.
- The END of a VAR NEW or OPE NEW set typed in the lens sheet, an editor or a glass sheet ends
  the set and is echoed; a stock lens inserted by a typed line over the lens sheet says so; del names the
  one surface it deletes.

Usage: typed_line_states.py <kerugui>
"""
import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

KEY = "\x1bkey "
CLICK = "\x1bclick "
CLOSE = KEY + "Ctrl+Enter"
OPEN_LENS = "open lens current . triplet.len no"
LENS_SHEET = 'new_lens 0, 1, 0, ""'
# The glass cell of surface 1 (AST), the second row of the sheet's surfaces.
GLASS_CELL = CLICK + "cell 2 63"
# Typed after the lines, in the state too (a command line runs in every cell): what closing the
# state's levels says comes after it.
TYPED = 'printf "@@ typed\\n"'
END = 'printf "@@ end\\n"'
SAVE = "file_save_copy saved"

Case = collections.namedtuple("Case", "name state lines closes words plain", defaults=((), (OPEN_LENS,)))
# name; the lines and keys that make the state; the lines typed in it; the keys that close the
# state's levels; words the state's transcript must hold besides matching the plain one; the
# lines that make the plain state.
LENS_CHANGES = ("tem 40 On", "ins 3", "del 3", "ebr 5.5")
VARIABLE_SET = ("VAR NEW", "V 1 2 0 CV", "END", "OPE NEW", 'O 1 "EFL" 1 "focal"', "END")
# The sheet's opener and the key that closes it: the spot settings leave without running the
# spot diagram their Ctrl+Enter draws.
SECOND_SHEETS = {
    "paraxial set-up": (("setup_sheet",), CLOSE),
    "wavelengths": (("wavelengths_sheet",), CLOSE),
    "surface tolerances": (("tolerance_sheet",), CLOSE),
    "variables": (("VAR NEW", "V 1 2 0 CV", "END", "variables_sheet"), CLOSE),
    "optimization conditions": (("condition_sheet 3",), CLOSE),
    "spot settings": (("condition_sheet 4",), KEY + "Shift+Esc"),
}
CASES = [
    Case(f"lens sheet under the {name} sheet", (OPEN_LENS, LENS_SHEET) + opener, LENS_CHANGES, (close, CLOSE),
         ("Solves and solved apertures will be removed. Change the temperature?", "Inserting surface 3.",
          "EBR     5.500000"), (OPEN_LENS,) + opener[:-1])
    for name, (opener, close) in SECOND_SHEETS.items()
] + [
    Case("lens sheet's glass cell", (OPEN_LENS, LENS_SHEET, GLASS_CELL),
         ("th 3 1.23456789", "prt 1234567890123", "gla 4 N-LAK9", "scale_lens BY 1.1", "prt 6*7"), (CLOSE,),
         ("TH      1.234568", "Glass N-LAK9", "Constant out of range: 1234567890123")),
    Case("lens sheet's value cell", (OPEN_LENS, LENS_SHEET) + (KEY + "Down",) * 5, VARIABLE_SET, (CLOSE,)),
    Case("lens sheet's glass cell, a set", (OPEN_LENS, LENS_SHEET, GLASS_CELL), VARIABLE_SET, (CLOSE,)),
    Case("conic editor", (OPEN_LENS, "surface 2", "special_data_sheet 9"), VARIABLE_SET, (CLOSE,), (),
         (OPEN_LENS, "surface 2")),
    Case("coordinate editor", (OPEN_LENS, "surface 2", "special_data_sheet 6"), VARIABLE_SET, (CLOSE,), (),
         (OPEN_LENS, "surface 2")),
    # Left without taking the glass under its cursor.
    Case("catalog glass sheet", (OPEN_LENS, "surface 1", "apply_glass_choice 100"), VARIABLE_SET,
         (KEY + "Shift+Esc",), (), (OPEN_LENS, "surface 1")),
    # The part number is typed on the dialog's first cell; Ctrl+Enter takes the lens.
    Case("stock lens over the lens sheet", (OPEN_LENS, LENS_SHEET), ("stock_lens_at 3", "KSAC25-100", CLOSE),
         (CLOSE,), ("Lens KSAC25-100 inserted.",)),
]
# A text the glass cell cannot hold (10 characters) that is no command: refused, the lens kept.
LONG_GLASS = Case("a glass name longer than its cell", (OPEN_LENS, LENS_SHEET, GLASS_CELL), ("ABCDEFGHIJKLM",),
                  (CLOSE,), ("The text takes 13 bytes and the cell holds 10: nothing is entered.",))
# One surface deleted is named.
DELETE_ONE = re.compile(r"^Deleting surfaces +3$", re.M)


def run(program, lines, box_answers):
    """The transcript of the lines (escapes for keys) and the lens saved at the end."""
    with run_session.run_folder("keru-typed-states-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        environment = run_session.headless_environment(root, config)
        environment["KERU_BOX_ANSWERS"] = box_answers
        result = subprocess.run([program], input="".join(line + "\n" for line in lines), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, errors="replace",
                                timeout=200)
        path = os.path.join(root, "saved.len")
        saved = open(path, encoding="utf-8").read() if os.path.exists(path) else None
    output = result.stdout.replace(root, "{root}")
    return output, saved


def said(output, first):
    """What the typed lines said: from the echo of the first to the mark typed after them."""
    start = output.find("> " + first + "\n")
    words = output[start:output.find("@@ typed\n")] if start >= 0 else ""
    return [line for line in words.splitlines() if not line.startswith("> printf")]


def check(program, case):
    typed = list(case.lines)
    # tem's question is answered Cancel; the rest (a save before another lens) No.
    box = "cancel;no;no"
    state_out, state_lens = run(program, list(case.state) + typed + [TYPED] + list(case.closes) + [END, SAVE, "quit"],
                                box)
    plain_out, plain_lens = run(program, list(case.plain) + typed + [TYPED, END, SAVE, "quit"], box)
    failures = []
    first = typed[0]
    state_words, plain_words = said(state_out, first), said(plain_out, first)
    if state_words != plain_words:
        failures.append(f"{case.name}: the lines said\n  " + "\n  ".join(state_words) + "\nand with no sheet\n  "
                        + "\n  ".join(plain_words))
    for words in case.words:
        if words not in "\n".join(state_words):
            failures.append(f"{case.name}: {words!r} was not said")
    if state_lens is None or plain_lens is None:
        failures.append(f"{case.name}: no lens saved (state {state_lens is not None}, plain {plain_lens is not None})\n"
                        + state_out[-1500:])
    elif state_lens.split("\n", 1)[1] != plain_lens.split("\n", 1)[1]:
        failures.append(f"{case.name}: the lens saved differs from the one the plain command line makes:\n"
                        + state_lens + "\n---- plain\n" + plain_lens)
    if case.name.startswith("lens sheet under") and not DELETE_ONE.search(state_out):
        failures.append(f"{case.name}: del 3 did not name surface 3")
    return failures


def check_long_glass(program):
    out, lens = run(program, list(LONG_GLASS.state) + list(LONG_GLASS.lines) + list(LONG_GLASS.closes)
                    + [END, SAVE, "quit"], "no")
    _, before = run(program, [OPEN_LENS, END, SAVE, "quit"], "no")
    failures = [f"{LONG_GLASS.name}: {w!r} was not said\n{out[-1500:]}" for w in LONG_GLASS.words if w not in out]
    if lens is None or before is None or lens.split("\n", 1)[1] != before.split("\n", 1)[1]:
        failures.append(f"{LONG_GLASS.name}: the lens changed:\n{lens}")
    return failures


def main():
    program = os.path.abspath(sys.argv[1])
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        jobs = [pool.submit(check, program, case) for case in CASES] + [pool.submit(check_long_glass, program)]
        failures = [failure for job in jobs for failure in job.result()]
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Headless, where lines come without keys, a command line given as the answer to any
question ends the question: said once, naming the command, the command that asked is
cancelled, and the line runs as typed once that command has ended, before the line after
it. So a script that leaves out an argument loses no line, quit included, and no file is
written under the name of the next line.

Each row is one kind of question (a number, a text, a choice, a catalog, a file name, the
yes/no of open), asked by a command typed without the value, answered with each command
line of ANSWERS and then followed by NEXT. A row holds when the message stands once per
command line answered, and the lines run in order: the answer's output (6*7 printed as 42),
then the next line's; quit ends the run there, the next line unread; the asking command
itself as the answer asks once more, and that question ends at NEXT in turn, so the line
runs once and never answers the question that it ended.

Every question reaches the user through ccl_obtain_argument, which owns the rule; CALLERS
lists each source file that asks, so that a new way of asking shows up here and gets a row.

Usage: prompt_command_lines.py <kerugui>
"""
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run_session  # noqa: E402

OPEN = "open lens current . triplet.len yes"
TABLE_GLASS = ['LEN NEW "fix"', "NXT", "TH 4", "GLA MYGLASS 1.516800 1.522376 1.514322"]

# (kind, lines typed before, the command that asks, the prompt it puts)
ROWS = [
    ("number", [], "tem", "value: "),
    ("text", [OPEN], "DES", "designer: "),
    ("choice", [], "list_condition_group", "choice item descriptor: "),
    ("catalog", [OPEN, "surface 2"], "nearest_glass", "catalog: "),
    ("catalog of a lens entry row", TABLE_GLASS, "GLA FIX", "catalog nearest glass: "),
    ("file name", [OPEN], "file_save_under lens current .", "file name: "),
    ("ask", [], "open lens current . triplet.len", "ask: "),
]
# The answers: a line whose output is known (6*7 = 42), quit, and the asking command itself
# (None below), which asks again and is answered by NEXT.
ANSWERS = ["prt 6*7", "quit", None]
NEXT = 'printf "next line ran\\n"'
MESSAGE = "{name} is a command, not an answer: the command that asked is cancelled, and this line runs as typed."


def command_name(line):
    return re.match(r"\s*(\w+)", line).group(1)


def prints_42(line):
    try:
        return float(line) == 6 * 7
    except ValueError:
        return False


# Each source file that asks a question, and how: the raw question (ccl_prompt_function,
# modal_interaction_loop) only where the rule is kept or a command line is the answer wanted;
# every other file through ccl_obtain_argument or ccl_prompt_argument, which keep it.
ASKING = re.compile(r"\b(ccl_prompt_function|modal_interaction_loop|ccl_obtain_argument|ccl_prompt_argument)\(")
CALLERS = {
    "ccl/argument_obtain.cpp": "the rule: every argument's question",
    "ccl/debug_prompt.cpp": "the debugger's prompt, whose answers are command lines",
    "shell/shell_services.cpp": "the question loop behind ccl_prompt_function",
    "ccl/argument_choices.cpp": "ccl_prompt_argument",
    "ccl/command_call.cpp": "a command's arguments (number, text, file name, ask rows)",
    "ccl/function_call.cpp": "a procedure's arguments",
    "ccl/print_builtins.cpp": "input()",
    "anagraphics/report_graphics.cpp": "a choice",
    "analysis/spot_settings_sheet.cpp": "a sheet cell's choice",
    "drawing/conditions_sheet.cpp": "a sheet cell's choice",
    "drawing/element_sheet_events.cpp": "a sheet cell's choice",
    "lensentry/cell_options.cpp": "a sheet cell's choice",
    "lensentry/lens_sheet_buttons.cpp": "a sheet button's choice",
    "lensentry/lens_sheet_rows.cpp": "a sheet row's choice",
    "lensentry/media.cpp": "a catalog",
    "lensentry/nearest_glass.cpp": "a catalog (catalog rows)",
    "lensentry/pickups.cpp": "a pickup's second surface",
    "lensentry/new_lens.cpp": "a choice",
    "lensentry/setup_sheet.cpp": "a sheet cell's choice",
    "lensentry/special_aperture_sheet.cpp": "a sheet cell's choice",
    "lensentry/system_data_sheet.cpp": "a sheet cell's choice",
    "lensentry/wavelength_sheet.cpp": "a sheet cell's choice",
    "optimize/parameter_choice.cpp": "a choice",
    "optimize/slider_sets.cpp": "a choice",
    "optimize/tolerance_sheets.cpp": "a sheet cell's choice",
    "shell/graphics_popup_menu.cpp": "a window menu's choice",
    "shell/ray_command_dialog.cpp": "a dialog's choice",
    "shell/window_popup_menus.cpp": "a window menu's choice",
    "textout/database/cdb_state.cpp": "a choice",
}


def asking_files():
    found = set()
    for path, text in run_session.source_files(["kerugui"]):
        for line in text.splitlines():
            stripped = line.strip()
            # Definitions and comments are not questions asked.
            if stripped.startswith(("//", "int ")) or not ASKING.search(stripped):
                continue
            found.add(os.path.relpath(path, "kerugui"))
    return found


def check_row(program, kind, before, command, prompt, answer):
    answer = answer or command
    typed = before + [command, answer, NEXT]
    with run_session.run_folder("keru-prompts-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        environment = run_session.headless_environment(root, config)
        run = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, errors="replace",
                             timeout=240)
        on_disk = [n for _, _, files in os.walk(root) for n in files if os.path.splitext(n)[0] in (answer, NEXT)]
    output = run.stdout
    lines = [line.strip() for line in output.splitlines()]
    again = answer == command
    # The asking command as its own answer asks again, and NEXT ends that question too.
    answered = [answer, NEXT] if again else [answer]
    failures = []
    if output.count(prompt) != len(answered):
        failures.append(f"the prompt {prompt!r} put {output.count(prompt)} times")
    messages = [MESSAGE.format(name=command_name(line)) for line in answered]
    for message in set(messages):
        if lines.count(message) != messages.count(message):
            failures.append(f"{message!r} stands {lines.count(message)} times")
    first = lines.index(messages[0]) if messages[0] in lines else len(lines)
    after = lines[first + 1:]
    if answer.startswith("prt"):
        # 42 printed once, after the message and before the next line's output.
        printed = [n for n, line in enumerate(after) if prints_42(line)]
        if len(printed) != 1 or "next line ran" not in after or printed[0] > after.index("next line ran"):
            failures.append("the answered line did not run once before the next line")
    if answer == "quit":
        if "next line ran" in lines:
            failures.append("the line after quit ran")
    elif lines.count("next line ran") != 1 or "next line ran" not in after:
        failures.append("the line after the answer did not run once after the message")
    if on_disk:
        failures.append(f"files named after an answer: {on_disk}")
    if run.returncode != 0:
        failures.append(f"exit code {run.returncode}")
    return [f"{kind}, answered {answer!r}: {'; '.join(failures)}\n{output}"] if failures else []


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    found = asking_files()
    for path in sorted(found - set(CALLERS)):
        failures.append(f"{path} asks a question: add it to CALLERS, with a row when it asks a new kind")
    for path in sorted(set(CALLERS) - found):
        failures.append(f"{path} no longer asks: take it out of CALLERS")
    for kind, before, command, prompt in ROWS:
        for answer in ANSWERS:
            failures += check_row(program, kind, before, command, prompt, answer)
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())

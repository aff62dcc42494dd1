#!/usr/bin/env python3
"""Headless, where lines come without keys, a line given where a question waits is judged
whole: a command line of its own (unquoted, it compiles whole as a command call, an
assignment, an if or a comment, and is no single expression) ends the question, and every
other line is the question's answer, whatever its first word names. A file named draw.len,
a designer Zoom lens and a quoted text are answers; prt 6*7 and result_int = 6*7 are not.

ENDED: each kind of question (a number, a text, a choice, a catalog, a file name, the yes/no
of open; a sheet's text field; the wait for a click; a dialog with no answer left), asked by a
command, answered with each command line of COMMAND_LINES and then followed by NEXT. A row
holds when the question's own message (a prompt's names the line, the click's says it ends)
stands once per command line answered, and the lines run in order: the answer's output
(42), then the next line's; quit ends the run there, the next line unread; the asking
command itself as the answer asks once more, and that question ends at NEXT in turn, so
the line runs once and never answers the question that it ended.

TAKEN: answers that begin with a command's name, or are quoted, given to the questions
whose answers they are: each is taken (its trace shows it), said nothing of, never run.

Where a command waits for typed input is listed from the sources: every file that asks
through the prompt (ASKING), reads the input itself while a command waits (get_message),
or makes a sheet's text field (field kind 3); each is in CALLERS with the kind that covers
it, so that a new way of asking shows up here and gets a row.

Usage: prompt_command_lines.py <kerugui>
"""
import concurrent.futures
import itertools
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
DRAWN = [OPEN, "draw_lens 1 0 0 0 0 0 2"]

# (kind, lines typed before, the command that asks, the prompt it puts, or None where the
# question is no prompt: a sheet's field, the wait for a click, a dialog)
ROWS = [
    ("number", [], "tem", "value: "),
    ("text", [OPEN], "DES", "designer: "),
    ("choice", [], "list_condition_group", "choice item descriptor: "),
    ("catalog", [OPEN, "surface 2"], "nearest_glass", "catalog: "),
    ("catalog of a lens entry row", TABLE_GLASS, "GLA FIX", "catalog nearest glass: "),
    ("file name", [OPEN], "file_save_under lens current .", "file name: "),
    ("ask", [], "open lens current . triplet.len", "ask: "),
    ("stock-lens part field", [], "stock_lens_at 0", None),
    ("operand definition field", [OPEN], "operands_sheet", None),
    ("wait for a click", DRAWN, "mouse_capture", None),
    ("dialog with no answer", [], "editor_find", None),
]
KINDS = {row[0]: row for row in ROWS}
# Command lines: known output (6*7 = 42) by a call, an assignment and an if; a comment, which
# runs as nothing; quit; and the asking command itself (None below), which asks again and is
# answered by NEXT.
COMMAND_LINES = ["prt 6*7", "result_int = 6*7; prt result_int", "if (1) prt 6*7", "// prt 6*7", "quit", None]
NEXT = 'printf "next line ran\\n"'
PROMPT_MESSAGE = "{line} is a command line, not an answer: the command that asked is cancelled, and the line runs as typed."
CLICK_MESSAGE = "A typed line is no click in the picture: mouse_capture is cancelled, and the line runs as typed."
# Any question's word that a line ended it, which a sheet's field and a dialog never say.
ENDED_WORDS = re.compile(r"is a command line, not an answer|is no click in the picture|is cancelled")

# (kind, answer, what shows it taken, lines typed after it that show it)
TAKEN = [
    ("number", "sqrt(4)", r"Temperature\s+2\.000000", ["list_condition_group 6"]),
    ("number", "6*7", r"Temperature\s+42\.000000", ["list_condition_group 6"]),
    ("text", "Zoom lens", r"Designer\s+Zoom lens", ["list_condition_group 6"]),
    ("text", '"end cap"', r"Designer\s+end cap", ["list_condition_group 6"]),
    ("text", '"prt 6*7"', r"Designer\s+prt 6\*7", ["list_condition_group 6"]),
    ("text", "draw.len", r"Designer\s+draw\.len", ["list_condition_group 6"]),
    ("file name", "draw.len", r"Lens saved as \{root\}/draw\.len\.", []),
    ("file name", "end.len", r"Lens saved as \{root\}/end\.len\.", []),
    ("file name", "optimize.len", r"Lens saved as \{root\}/optimize\.len\.", []),
    ("stock-lens part field", "draw.len", r"Part draw\.len is not in the catalog\.", []),
    ("stock-lens part field", '"prt 6*7"', r"Part prt 6\*7 is not in the catalog\.", []),
    ("stock-lens part field", "Zoom lens", r"Part Zoom lens is not in the catalog\.", []),
    ("operand definition field", '"prt 6*7"', r"The operand definition is not valid", []),
]


def prints_42(line):
    try:
        return float(line) == 6 * 7
    except ValueError:
        return False


# Each source file where a command waits for typed input, and the kind that covers it: the
# prompt (ccl_prompt_function, modal_interaction_loop) only where the rule is kept or a
# command line is the answer wanted, every other asking file through ccl_obtain_argument or
# ccl_prompt_argument, which keep it; a loop of its own over the input; a sheet's text field.
ASKING = re.compile(r"\b(ccl_prompt_function|modal_interaction_loop|ccl_obtain_argument|ccl_prompt_argument)\(")
READING = re.compile(r"\bplatform::(?:get_message|run_dialog)\(")
TEXT_FIELD = re.compile(r"\b0x1800\b|\b3 << 11\b")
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
    "lensfiles/new_file.cpp": "a number (a perfect lens's focal length)",
    "optimize/parameter_choice.cpp": "a choice",
    "optimize/slider_sets.cpp": "a choice",
    "optimize/tolerance_sheets.cpp": "a sheet cell's choice",
    "shell/graphics_popup_menu.cpp": "a window menu's choice",
    "shell/ray_command_dialog.cpp": "a dialog's choice",
    "shell/window_popup_menus.cpp": "a window menu's choice",
    "textout/database/cdb_state.cpp": "a choice",
    # Loops over the input while a command waits.
    "shell/main_loop.cpp": "the main loop itself",
    "shell/modal_interaction.cpp": "the prompt's wait for a line",
    "shell/graphics_window_mouse.cpp": "wait for a click",
    # Modal dialogs, which take a dialog answer headless and are cancelled with none left.
    "shell/editor_commands.cpp": "dialog with no answer",
    "shell/input_line_dialog.cpp": "the one-line input box: a dialog answer or its default, never a typed line",
    "shell/program_folders.cpp": "the first start's folder question: a dialog answer or its default",
    # A sheet's text field (field kind 3), whose typed lines sheet_cell_input takes.
    "lensfiles/catalog_dialog.cpp": "stock-lens part field",
    "optimize/operands_sheet.cpp": "operand definition field",
    "optimize/opt_conditions_sheet.cpp": "a sheet's text field, as the operand definition field",
    "textout/database/cdb_sheet_display.cpp": "a sheet's text field, as the operand definition field",
}


def waiting_files():
    found = set()
    for path, text in run_session.source_files(["kerugui"]):
        for line in text.splitlines():
            stripped = line.strip()
            # Definitions and comments are not questions asked.
            if stripped.startswith(("//", "int ")):
                continue
            if ASKING.search(stripped) or READING.search(stripped) or TEXT_FIELD.search(stripped):
                found.add(os.path.relpath(path, "kerugui"))
    return found


def run(program, typed, box_answers=None):
    with run_session.run_folder("keru-prompts-") as root:
        config = run_session.first_start_folder(program, root)
        shutil.copy(os.path.join(HERE, "lensentry", "triplet.len"), root)
        environment = run_session.headless_environment(root, config)
        if box_answers:
            environment["KERU_BOX_ANSWERS"] = box_answers
        result = subprocess.run([program], input="".join(line + "\n" for line in typed), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, cwd=root, env=environment, text=True, errors="replace",
                                timeout=240)
        on_disk = [n for _, _, files in os.walk(root) for n in files if os.path.splitext(n)[0] == NEXT]
        return result.returncode, result.stdout.replace(root, "{root}"), on_disk


def messages_for(prompt, command, answered):
    """The message each answered line gives: a prompt's names the line, the click's says the
    wait ended; a sheet's field and a dialog say nothing."""
    if prompt is not None:
        return [PROMPT_MESSAGE.format(line=line) for line in answered]
    if command == "mouse_capture":
        return [CLICK_MESSAGE] * len(answered)
    return []


def check_ended(program, kind, answer):
    _, before, command, prompt = KINDS[kind]
    answer = answer or command
    code, output, on_disk = run(program, before + [command, answer, NEXT])
    lines = [line.strip() for line in output.splitlines()]
    # The asking command as its own answer asks again, and NEXT ends that question too.
    again = answer == command
    answered = [answer, NEXT] if again else [answer]
    failures = []
    if prompt is not None and output.count(prompt) != len(answered):
        failures.append(f"the prompt {prompt!r} put {output.count(prompt)} times")
    messages = messages_for(prompt, command, answered)
    for message in set(messages):
        if lines.count(message) != messages.count(message):
            failures.append(f"{message!r} stands {lines.count(message)} times")
    echoed = "> " + answer
    start = lines.index(echoed) if echoed in lines else len(lines)
    after = lines[start + 1:]
    if not messages:
        # Says nothing: no word that the line ended the question, and the answered line's own
        # output (42, or nothing) is all that follows its echo up to the next line's.
        said = [line for line in lines if ENDED_WORDS.search(line)]
        own = list(itertools.takewhile(lambda line: not line.startswith("> "), after))
        if said or (not again and own != (["42"] if "6*7" in answer and not answer.startswith("//") else [])):
            failures.append(f"the question said something of the line: {said or own}")
    if "6*7" in answer and not answer.startswith("//"):
        # 42 printed once, after the answer and before the next line's output.
        printed = [n for n, line in enumerate(after) if prints_42(line)]
        if len(printed) != 1 or "next line ran" not in after or printed[0] > after.index("next line ran"):
            failures.append("the answered line did not run once before the next line")
    if answer.startswith("//") and any(prints_42(line) for line in lines):
        failures.append("the comment printed")
    if answer == "quit":
        if "next line ran" in lines:
            failures.append("the line after quit ran")
    elif lines.count("next line ran") != 1 or "next line ran" not in after:
        failures.append("the line after the answer did not run once after it")
    if any(line.startswith("Error while compiling") for line in after):
        failures.append("a line was compiled as something it is not")
    if on_disk:
        failures.append(f"files named after a line: {on_disk}")
    if code != 0:
        failures.append(f"exit code {code}")
    return [f"{kind}, answered {answer!r}: {'; '.join(failures)}\n{output}"] if failures else []


def check_taken(program, kind, answer, shown, after):
    _, before, command, prompt = KINDS[kind]
    # A new temperature asks whether the solves may go: yes.
    code, output, _ = run(program, before + [command, answer] + after + [NEXT], "ok")
    lines = [line.strip() for line in output.splitlines()]
    failures = []
    if not re.search(shown, output):
        failures.append(f"not taken: no {shown!r}")
    if any("is a command line, not an answer" in line for line in lines):
        failures.append("called a command line")
    if any(prints_42(line) for line in lines) or any(line.startswith("Error while compiling") for line in lines):
        failures.append("run as a command")
    if prompt is not None and output.count(prompt) != 1:
        failures.append(f"the prompt {prompt!r} put {output.count(prompt)} times")
    if lines.count("next line ran") != 1:
        failures.append("the line after the answer did not run once")
    if code != 0:
        failures.append(f"exit code {code}")
    return [f"{kind}, answered {answer!r}: {'; '.join(failures)}\n{output}"] if failures else []


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    found = waiting_files()
    for path in sorted(found - set(CALLERS)):
        failures.append(f"{path} waits for typed input: add it to CALLERS, with a row when it asks a new kind")
    for path in sorted(set(CALLERS) - found):
        failures.append(f"{path} no longer waits: take it out of CALLERS")
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = [pool.submit(check_ended, program, kind, answer) for kind, *_ in ROWS for answer in COMMAND_LINES]
        runs += [pool.submit(check_taken, program, *row) for row in TAKEN]
        for done in runs:
            failures += done.result()
    print(f"{len(runs)} questions answered")
    return run_session.table_verdict(failures)


if __name__ == "__main__":
    sys.exit(main())

"""Reads the user texts of the help pages (the "*.hlp" files beside the command-language
sources, described in docs/ccl-sources.md)."""

import os
import re

TASKS = [
    ("lens", "Entering a lens"),
    ("files", "Files"),
    ("paraxial", "Paraxial optics"),
    ("rays", "Rays"),
    ("spots", "Spots and wavefront"),
    ("diffraction", "Diffraction"),
    ("optimization", "Optimization"),
    ("tolerancing", "Tolerancing"),
    ("graphics", "Graphics"),
    ("drawing", "Drawing and CAD"),
    ("program", "The program, its windows and the editor"),
    ("language", "The command language"),
]
TASK_KEYS = {key for key, _ in TASKS}
FIELDS = ("does", "shows", "example", "related", "task")


class Text:
    def __init__(self, file, task):
        self.file = file
        self.task = task
        self.does = ""
        self.shows = ""
        self.examples = []
        self.expect = ""
        self.ends = False
        self.dialog = ""
        self.related = []
        self.args = {}


class Texts:
    def __init__(self):
        self.commands = {}
        self.file_args = {}      # file -> argument name -> fields
        self.common_args = {}
        self.problems = []


def argument_fields(text):
    parts = [p.strip() for p in text.split("|")]
    return (parts + ["", "", "", ""])[:4]


def read_file(path, texts):
    file = os.path.basename(path)
    file_task = ""
    block = None
    last = None
    args_of_file = texts.file_args.setdefault(file, {})
    with open(path, encoding="utf-8") as source:
        for number, raw in enumerate(source, 1):
            where = "%s:%d" % (file, number)
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("//"):
                continue
            if line[0] in " \t":
                if last is None:
                    texts.problems.append(where + ": a continuation line without a field")
                else:
                    last(line.strip())
                continue
            if line.startswith("[") and line.rstrip().endswith("]"):
                name = line.strip()[1:-1].strip()
                if name == "*":
                    block = "*"
                elif name in texts.commands:
                    texts.problems.append(where + ": " + name + " has a text already")
                    block = None
                else:
                    block = Text(file, file_task)
                    texts.commands[name] = block
                last = None
                continue
            key, colon, value = line.partition(":")
            key = key.strip()
            value = value.strip()
            if not colon:
                texts.problems.append(where + ": a line without a field name")
                continue
            if key == "task" and block is None:
                file_task = value
                last = None
            elif key.startswith("arg "):
                name = key[4:].strip()
                store = args_of_file if block == "*" else block.args if block else None
                if store is None:
                    texts.problems.append(where + ": an argument outside a block")
                    continue
                store[name] = value

                def more(text, store=store, name=name):
                    store[name] += " " + text
                last = more
            elif block is None or block == "*":
                texts.problems.append(where + ": " + key + " outside a command's block")
            elif key in ("does", "shows"):
                setattr(block, key, value)

                def more(text, block=block, key=key):
                    setattr(block, key, getattr(block, key) + " " + text)
                last = more
            elif key == "example":
                block.examples.append(value)
                last = None
            elif key == "dialog":
                block.dialog = value
                last = None
            elif key == "ends":
                block.ends = value == "yes"
                last = None
            elif key == "expect":
                block.expect = value
                last = None
            elif key == "related":
                block.related += [w for w in re.split(r"[\s,]+", value) if w]
                last = None
            elif key == "task":
                block.task = value
                last = None
            else:
                texts.problems.append(where + ": unknown field " + key)
    for name, text in texts.commands.items():
        if text.file == file and text.task not in TASK_KEYS:
            texts.problems.append("%s: %s has no known task (%r)" % (file, name, text.task))


def read_texts(folder):
    texts = Texts()
    if os.path.isdir(folder):
        for file in sorted(os.listdir(folder)):
            if file.endswith(".hlp"):
                read_file(os.path.join(folder, file), texts)
    texts.common_args = texts.file_args.get("common.hlp", {})
    return texts


def argument_text(texts, command_name, argument_name):
    """The fields (meaning, unit, default, choices) written for an argument: the command's
    own, else its file's, else the common ones."""
    text = texts.commands.get(command_name)
    for store in ((text.args if text else {}),
                  (texts.file_args.get(text.file, {}) if text else {}),
                  texts.common_args):
        if argument_name in store:
            return argument_fields(store[argument_name])
    return None

"""Reads what the help pages need from the command-language sources: the commands and
procedures with their names, arguments and source file, the argument descriptors, the
constant table, the permanent variables and the numbered lists."""

import os
import re

QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


class Descriptor:
    def __init__(self, name, options):
        self.name = name
        self.options = options


class Command:
    def __init__(self, name, area, args, procedure=False, local_names=None, result="none"):
        self.name = name
        self.area = area
        self.args = args
        self.procedure = procedure
        self.local_names = local_names or []
        self.result = result
        self.aliases = []


class Sources:
    def __init__(self):
        self.descriptors = {}
        self.constants = {}
        self.variables = {}
        self.lists = {}
        self.list_values = {}
        self.commands = []


def options_of(words):
    return dict(w.split("=", 1) if "=" in w else (w, "") for w in words)


def unquote(text):
    return re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)),
                  text.replace('\\"', '"').replace("\\\\", "\\"))


def read_lists(path, sources):
    current = values = None
    with open(path, encoding="latin-1") as source:
        for line in source:
            words = line.split()
            if not words or words[0].startswith("//"):
                continue
            if words[0] in ("list", "menu") and len(words) >= 3:
                current, values = [], []
                sources.lists[words[1]] = current
                sources.list_values[words[1]] = values
            elif words[0] == "item" and current is not None:
                texts = [unquote(t) for t in QUOTED.findall(line)]
                if texts:
                    current.append(texts[0])
                    values.append(texts[1] if len(texts) > 1 else "")
            elif words[0] == "end":
                current = values = None


def asked_arguments(value):
    """The positions of the arguments that a choice leaves to be asked, where its value begins
    with the byte 1 followed by them (as the program reads a choice); None for a choice that
    leaves every argument as it is."""
    if not value.startswith("\x01"):
        return None
    asked = set()
    for character in value[1:]:
        if ord(character) >= 24:
            break
        asked.add(ord(character))
    return asked


def read_code(path, area, sources, numbered, aliases):
    in_body = False
    with open(path, encoding="latin-1") as source:
        for line in source:
            words = line.split()
            if in_body:
                in_body = words != ["end"]
                continue
            if not words or words[0].startswith("//"):
                continue
            kind = words[0]
            if kind == "descriptor" and len(words) >= 3:
                sources.descriptors[words[1]] = Descriptor(words[2], options_of(words[3:]))
            elif kind == "constant" and len(words) >= 3:
                sources.constants[words[1]] = words[2]
            elif kind == "variable" and len(words) >= 3:
                sources.variables[words[1]] = words[2]
            elif kind in ("command", "procedure") and len(words) >= 3:
                options = options_of(words[3:])
                args = [a for a in options.get("args", "").split(",") if a]
                if kind == "procedure":
                    in_body = True
                if "hidden" in options:
                    continue
                command = Command(words[2], area, args, procedure=kind == "procedure",
                                  local_names=[n for n in options.get("names", "").split(",") if n],
                                  result=options.get("result", "none"))
                sources.commands.append(command)
                if kind == "command":
                    numbered[words[1]] = command
            elif kind == "name" and len(words) >= 3:
                aliases.append((words[1], words[2]))


def read_sources(folder):
    """Every source of the folder, lists first; hidden commands and procedures are left out."""
    sources = Sources()
    numbered = {}
    aliases = []
    files = sorted(f for f in os.listdir(folder) if f.lower().endswith(".ccl"))
    for file in files:
        lower = file.lower()
        if lower.startswith(("a_list", "a_menu")):
            read_lists(os.path.join(folder, file), sources)
    for file in files:
        lower = file.lower()
        if not lower.startswith(("a_list", "a_menu", "a_string")):
            read_code(os.path.join(folder, file), lower[:-4], sources, numbered, aliases)
    for alias, number in aliases:
        if number in numbered:
            numbered[number].aliases.append(alias)
    return sources

#!/usr/bin/env python3
"""Writes one help page per command and per procedure (but the hidden ones) of the
command-language sources, and the list of them all, into the help folder.

A page holds the comment lines written above the declaration, the command's number or the
procedure's row, the other names and the arguments (name, type, whether it must be given).
Pages lie in "cmd<first letter>/<name>.htm" with the name in lower case, as the program
looks names up; a command with two names gets a page under each."""

import argparse
import html
import os
import re
import sys

TYPE_WORDS = {"int": "integer", "double": "number", "text": "text", "char": "character"}


class Command:
    def __init__(self, number, name, notes, args, procedure=False):
        self.number = number
        self.procedure = procedure
        self.name = name
        self.notes = notes
        self.args = args
        self.aliases = []


def read_sources(folder):
    descriptors = {}
    commands = {}
    procedures = []
    aliases = []
    for file in sorted(os.listdir(folder)):
        if not file.lower().endswith(".ccl"):
            continue
        notes = []
        with open(os.path.join(folder, file), encoding="latin-1") as source:
            for line in source:
                line = line.strip()
                if line.startswith("//"):
                    notes.append(line[2:].strip())
                    continue
                words = line.split()
                if not words:
                    notes = []
                    continue
                if words[0] == "descriptor" and len(words) >= 3:
                    options = dict(w.split("=", 1) if "=" in w else (w, "") for w in words[3:])
                    descriptors[words[1]] = (words[2], options)
                elif words[0] == "command" and len(words) >= 3:
                    options = dict(w.split("=", 1) for w in words[3:] if "=" in w)
                    args = [a for a in options.get("args", "").split(",") if a]
                    commands[words[1]] = Command(int(words[1]), words[2], notes, args)
                    notes = []
                elif words[0] == "procedure" and len(words) >= 3:
                    options = dict(w.split("=", 1) if "=" in w else (w, "") for w in words[3:])
                    args = [a for a in options.get("args", "").split(",") if a]
                    if "hidden" not in options:
                        procedures.append(Command(int(words[1]), words[2], notes, args, procedure=True))
                    notes = []
                elif words[0] == "name" and len(words) >= 3:
                    aliases.append((words[1], words[2]))
                elif words[0] not in ("descriptor",):
                    notes = []
    for alias, number in aliases:
        if number in commands:
            commands[number].aliases.append(alias)
    return descriptors, list(commands.values()) + procedures


def argument_rows(command, descriptors):
    rows = []
    for number in command.args:
        name, options = descriptors.get(number, ("argument " + number, {}))
        kind = TYPE_WORDS.get(options.get("type", ""), options.get("type", ""))
        given = "must be given" if "required" in options else "may be left out"
        rows.append("<tr><td>%s</td><td>%s</td><td>%s</td></tr>" %
                    (html.escape(name.replace("_", " ")), html.escape(kind), given))
    return rows


def page_text(command, name, descriptors):
    names = [command.name] + command.aliases
    others = [n for n in names if n != name]
    parts = ["<html><head><title>%s</title></head><body>" % html.escape(name),
             "<h1>%s</h1>" % html.escape(name)]
    if command.notes:
        parts.append("<p>%s</p>" % html.escape(" ".join(command.notes)))
    parts.append("<p>%s %d.%s</p>" %
                 ("Procedure row" if command.procedure else "Command number", command.number,
                  " Also named %s." % ", ".join(html.escape(n) for n in others) if others else ""))
    rows = argument_rows(command, descriptors)
    if rows:
        parts.append("<h2>Arguments, in order</h2>")
        parts.append("<table border=\"1\"><tr><th>Argument</th><th>Type</th><th>When</th></tr>")
        parts.extend(rows)
        parts.append("</table>")
    else:
        parts.append("<p>No arguments.</p>")
    parts.append("<p><a href=\"../commands.htm\">All commands</a> | <a href=\"../index.html\">Contents</a></p>")
    parts.append("</body></html>")
    return "\n".join(parts) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(temporary, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("sources", help="folder of the .ccl sources")
    parser.add_argument("help_folder", help="the help folder to write into")
    parser.add_argument("stamp", help="file touched once all pages are written")
    options = parser.parse_args()
    descriptors, commands = read_sources(options.sources)
    if not commands:
        sys.exit("no commands in " + options.sources)
    listing = []
    for command in commands:
        for name in [command.name] + command.aliases:
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                sys.exit("a command name that cannot be a file name: " + name)
            page = "cmd%s/%s.htm" % (name[0].lower(), name.lower())
            write_if_changed(os.path.join(options.help_folder, page), page_text(command, name, descriptors))
            listing.append((name.lower(), name, page))
    listing.sort()
    items = ["<li><a href=\"%s\">%s</a></li>" % (page, html.escape(name)) for _, name, page in listing]
    write_if_changed(os.path.join(options.help_folder, "commands.htm"),
                     "<html><head><title>Commands</title></head><body>\n<h1>Commands</h1>\n"
                     "<p><a href=\"index.html\">Contents</a></p>\n<ul>\n" + "\n".join(items) +
                     "\n</ul>\n</body></html>\n")
    with open(options.stamp, "w", encoding="utf-8") as stamp:
        stamp.write("%d pages\n" % len(listing))


if __name__ == "__main__":
    main()

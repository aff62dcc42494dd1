#!/usr/bin/env python3
"""Writes one help page per command and per procedure (but the hidden ones) of the
command-language sources into the help folder, and the contents page that groups them by
task.

A page joins what the sources say of the arguments (type, default, choices) with the user
texts of the "*.hlp" files (docs/ccl-sources.md): what the command does, each argument's
meaning and unit, what it shows, a typed example and related commands. Pages lie in
"cmd<first letter>/<name>.htm" with the name in lower case, as the program looks names up;
a command with two names gets a page under each. A section without its text is left out,
so that the help test can count what is still to be written."""

import argparse
import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import command_sources  # noqa: E402
import help_texts  # noqa: E402

TYPE_WORDS = {"int": "whole number", "double": "number", "char": "one character",
              "text": "text", "int1": "table of whole numbers", "double1": "table of numbers",
              "char1": "list of texts", "int[]": "array of whole numbers",
              "double[]": "array of numbers"}
# Values the program keeps that a descriptor may take as its default.
KEPT_VALUES = {"appvar:80": "the current surface", "appvar:102": "the current surface"}
CONTENTS_MARK = "<!-- commands by task -->"
STYLE = ("<style>body{font-family:sans-serif} th{text-align:left} "
         "td,th{padding:2px 8px;vertical-align:top} pre{background:#f0f0f0;padding:4px}</style>")


def shown_name(name):
    return name.split("__", 1)[-1].replace("_", " ")


def choice_name(item):
    match = re.match(r"\{([^}]*)\}\s*(.*)", item)
    if not match:
        return item
    key, rest = match.groups()
    return key if not rest or rest.lower() == key.lower() else "%s (%s)" % (key, rest)


def choice_words(descriptor, sources):
    source = descriptor.options.get("choices", "")
    kind, _, index = source.partition(":")
    if kind == "list" and index in sources.lists:
        items = [choice_name(i) for i in sources.lists[index] if i.strip()]
        return ", ".join(items)
    if kind == "slot":
        return "a list the program makes when it asks"
    return ""


def default_words(descriptor, sources):
    options = descriptor.options
    source = options.get("default", "")
    style = options.get("style", "0")
    kind, _, index = source.partition(":")
    if kind == "constant":
        value = sources.constants.get(index, "0")
    elif kind == "choice":
        items = sources.lists.get(options.get("choices", "").partition(":")[2], [])
        value = choice_name(items[int(index)]) if int(index) < len(items) else ""
    elif kind == "pvar":
        value = "the value of " + sources.variables.get(index, "a variable")
    elif source in KEPT_VALUES:
        value = KEPT_VALUES[source]
    elif kind:
        value = "a value the program supplies"
    elif style in ("2", "8"):
        value = "empty" if options.get("type") in ("text", "char") else "0"
    else:
        return "none: asked for when left out"
    if style == "2":
        return value + " (taken without asking)"
    return value


def kind_words(descriptor):
    """What is typed for the argument: a keyword of its list (a number typed in its place
    where the meaning says so), one of the choices the program lists when it asks, or a
    value of the descriptor's type."""
    choices = descriptor.options.get("choices", "")
    if choices.startswith("list:"):
        return "keyword"
    if choices.startswith("slot:"):
        return "choice"
    return TYPE_WORDS.get(descriptor.options.get("type", ""), "a variable of any type")


def argument_rows(command, sources, texts):
    """(shown name, type, meaning, unit, default, choices) per argument; consecutive
    arguments of one descriptor name are one row."""
    if command.args == ["free"]:
        meaning = help_texts.argument_text(texts, command.name, "free")
        fields = meaning or ["", "", "", ""]
        return [("values", "a format and up to 24 values", fields[0], fields[1] or "as the format says",
                 fields[2] or "none", fields[3])]
    rows = []
    for position, number in enumerate(command.args):
        number = number.rstrip("&")
        descriptor = sources.descriptors.get(number)
        if descriptor is None:
            name = command.local_names[position] if position < len(command.local_names) else "variable"
            descriptor = command_sources.Descriptor(name, {"type": "any"})
        kind = kind_words(descriptor)
        fields = help_texts.argument_text(texts, command.name, descriptor.name)
        if fields is None and position < len(command.local_names):
            fields = help_texts.argument_text(texts, command.name, command.local_names[position])
        meaning, unit, default, choices = fields or ("", "", "", "")
        if not unit and descriptor.options.get("type") not in ("double", "double1", "double[]"):
            unit = "none"
        # A keyword's choices are the words of its list, whatever the text says.
        listed = choice_words(descriptor, sources) if kind == "keyword" else ""
        row = [shown_name(descriptor.name), kind, meaning, unit,
               default or default_words(descriptor, sources), listed or choices or choice_words(descriptor, sources), 1]
        if rows and rows[-1][:6] == row[:6]:
            rows[-1][6] += 1
        else:
            rows.append(row)
    return [tuple(r[:6]) if r[6] == 1 else
            ("%s (up to %d of them)" % (r[0], r[6]),) + tuple(r[1:6]) for r in rows]


def argument_names(command, sources):
    """The names a command's arguments go by in the user texts, in the record's order."""
    names = []
    for position, number in enumerate(command.args):
        descriptor = sources.descriptors.get(number.rstrip("&"))
        local = command.local_names[position] if position < len(command.local_names) else ""
        names.append({descriptor.name if descriptor else "variable", local} - {""})
    return names


def argument_text_problems(command, sources, texts):
    """What a command's own argument texts say of arguments its record does not have, or of
    its arguments in another order than the record's: a page would show the record's
    arguments with texts written for others."""
    text = texts.commands.get(command.name)
    if not text or command.args == ["free"]:
        return []
    names = argument_names(command, sources)
    problems, last = [], -1
    for written in text.args:
        positions = [k for k, known in enumerate(names) if written in known]
        if not positions:
            problems.append("%s: %s: the command has no argument %s" % (text.file, command.name, written))
            continue
        following = [k for k in positions if k > last]
        if not following:
            problems.append("%s: %s: argument %s is written after one that follows it" %
                            (text.file, command.name, written))
            continue
        last = following[0]
    return problems


def synopsis(name, rows, valued=False):
    """The typed form: a command's arguments follow its name; a command with a value takes
    them in parentheses, apart by commas (field_spot_size(fby, fbx)), as the compiler wants
    them even where the call stands alone."""
    words = [row[0].split(" (")[0].replace(" ", "_") for row in rows]
    if valued:
        return "%s(%s)" % (name, ", ".join(words))
    return " ".join([name] + ["[" + w + "]" for w in words])


MOST_ORDERS = 8


def typed_orders(command, sources):
    """The words typed after the name for each way through the keywords whose choices settle
    which later arguments are asked (a keyword, then the arguments it leaves); empty for a
    command whose arguments are always typed in one order, or that has too many ways to list."""
    ways = [([], set())]
    branched = False
    for position, number in enumerate(command.args):
        descriptor = sources.descriptors.get(number.rstrip("&"))
        if descriptor is None:
            return []
        choices = descriptor.options.get("choices", "")
        index = choices.partition(":")[2] if choices.startswith("list:") else ""
        items = [(choice_name(i).split(" (")[0], command_sources.asked_arguments(v))
                 for i, v in zip(sources.lists.get(index, []), sources.list_values.get(index, []))]
        settling = any(asked is not None for _, asked in items)
        later = set(range(position + 1, len(command.args)))
        grown = []
        for words, settled in ways:
            if position in settled:
                grown.append((words, settled))
            elif settling:
                grown += [(words + [key], settled | (later - asked if asked is not None else set()))
                          for key, asked in items]
            else:
                grown.append((words + ["[" + descriptor.name.split("__", 1)[-1] + "]"], settled))
        branched = branched or settling
        ways = grown
    orders = []
    for words, _ in ways:
        if words not in orders:
            orders.append(words)
    return orders if branched and len(orders) <= MOST_ORDERS else []


def page_link(name, from_page=True):
    return "%scmd%s/%s.htm" % ("../" if from_page else "", name[0].lower(), name.lower())


def page_text(command, name, sources, texts, known):
    text = texts.commands.get(command.name)
    others = [n for n in [command.name] + command.aliases if n != name]
    parts = ["<html><head><title>%s</title>%s</head><body>" % (html.escape(name), STYLE),
             "<h1>%s</h1>" % html.escape(name)]
    if others:
        parts.append("<p>Also typed as %s.</p>" % ", ".join("<b>%s</b>" % html.escape(n) for n in others))
    if text and text.does:
        parts.append("<h2 id=\"does\">What it does</h2>")
        parts.append("<p>%s</p>" % html.escape(text.does))
    rows = argument_rows(command, sources, texts)
    parts.append("<h2 id=\"arguments\">Arguments</h2>")
    if rows:
        orders = typed_orders(command, sources)
        if orders:
            parts.append("<p>The keywords chosen settle which arguments follow; typed in this order "
                         "after the name:</p><ul>%s</ul><p>An argument in brackets may be left out "
                         "where it has a default.</p>" % "".join(
                             "<li><code>%s</code></li>" % html.escape(" ".join([name] + words))
                             for words in orders))
        elif command.result != "none":
            parts.append("<p>Typed in this order in parentheses after the name, apart by commas: "
                         "<code>%s</code>. An argument may be left out from the end where it has "
                         "a default.</p>" % html.escape(synopsis(name, rows, valued=True)))
        else:
            parts.append("<p>Typed in this order after the name: <code>%s</code>. An argument in "
                         "brackets may be left out where it has a default.</p>" %
                         html.escape(synopsis(name, rows)))
        parts.append("<table border=\"1\" cellspacing=\"0\" width=\"100%\"><tr><th width=\"15%\">Argument</th>"
                     "<th width=\"40%\">Meaning</th><th width=\"12%\">Unit</th><th width=\"15%\">Default</th>"
                     "<th width=\"18%\">Choices</th></tr>")
        for shown, kind, meaning, unit, default, choices in rows:
            cells = [shown, meaning + (" (%s)" % kind if meaning else ""), unit, default, choices or "any " + kind]
            parts.append("<tr>%s</tr>" % "".join(
                "<td class=\"%s\">%s</td>" % (cls, html.escape(c))
                for cls, c in zip(("name", "meaning", "unit", "default", "choices"), cells)))
        parts.append("</table>")
    else:
        parts.append("<p>None: type the name alone.</p>")
    if text and text.shows:
        parts.append("<h2 id=\"shows\">What you see</h2>")
        parts.append("<p>%s</p>" % html.escape(text.shows))
    if text and text.examples:
        parts.append("<h2 id=\"example\">Example</h2>")
        parts.append("<p>Typed in the command line with the sample Cooke triplet open:</p>")
        parts.append("<pre class=\"example\">%s</pre>" % html.escape("\n".join(text.examples)))
        if text.dialog:
            parts.append("<p>In the dialog that opens, press <span class=\"dialog\">%s</span>.</p>" %
                         html.escape(text.dialog))
        if text.ends:
            parts.append("<p class=\"ends\">The program ends after this line.</p>")
        if text.expect:
            parts.append("<p>It answers with the message <span class=\"expect\">%s</span></p>" %
                         html.escape(text.expect))
    related = [r for r in ([command.name] if name != command.name else []) + (text.related if text else [])
               if r.lower() in known and r != name]
    if related:
        parts.append("<h2 id=\"related\">Related commands</h2>")
        parts.append("<p>%s</p>" % ", ".join("<a href=\"%s\">%s</a>" % (page_link(r), html.escape(r))
                                             for r in related))
    parts.append("<p><a href=\"../index.html\">Contents</a> | <a href=\"../commands.htm\">All commands</a></p>")
    parts.append("</body></html>")
    return "\n".join(parts) + "\n"


def first_sentence(text):
    match = re.match(r"(.+?[.!?])(\s|$)", text)
    return match.group(1) if match else text


def contents_text(template, commands, texts):
    groups = []
    for key, title in help_texts.TASKS:
        members = sorted((c for c in commands if texts.commands.get(c.name) and
                          texts.commands[c.name].task == key), key=lambda c: c.name.lower())
        if not members:
            continue
        items = ["<li><a href=\"%s\">%s</a>: %s</li>" %
                 (page_link(c.name, False), html.escape(c.name),
                  html.escape(first_sentence(texts.commands[c.name].does))) for c in members]
        groups.append("<h3 id=\"%s\">%s</h3>\n<ul>\n%s\n</ul>" % (key, html.escape(title), "\n".join(items)))
    shown = [(key, title) for key, title in help_texts.TASKS if "<h3 id=\"%s\">" % key in "".join(groups)]
    tasks = "<p>%s</p>" % " | ".join("<a href=\"#%s\">%s</a>" % (key, html.escape(title)) for key, title in shown)
    return template.replace(CONTENTS_MARK, tasks + "\n" + "\n".join(groups))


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
    parser.add_argument("texts", help="folder of the user texts (*.hlp)")
    parser.add_argument("contents", help="the contents page's template")
    parser.add_argument("help_folder", help="the help folder to write into")
    parser.add_argument("stamp", help="file touched once all pages are written")
    options = parser.parse_args()
    sources = command_sources.read_sources(options.sources)
    if not sources.commands:
        sys.exit("no commands in " + options.sources)
    texts = help_texts.read_texts(options.texts)
    problems = texts.problems + [p for c in sources.commands for p in argument_text_problems(c, sources, texts)]
    if problems:
        sys.exit("\n".join(problems))
    known = {n.lower() for c in sources.commands for n in [c.name] + c.aliases}
    listing = []
    for command in sources.commands:
        for name in [command.name] + command.aliases:
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
                sys.exit("a command name that cannot be a file name: " + name)
            page = page_link(name, False)
            write_if_changed(os.path.join(options.help_folder, page),
                             page_text(command, name, sources, texts, known))
            listing.append((name.lower(), name, page))
    listing.sort()
    items = ["<li><a href=\"%s\">%s</a></li>" % (page, html.escape(name)) for _, name, page in listing]
    write_if_changed(os.path.join(options.help_folder, "commands.htm"),
                     "<html><head><title>Commands</title></head><body>\n<h1>Commands by name</h1>\n"
                     "<p><a href=\"index.html\">Contents</a></p>\n<ul>\n" + "\n".join(items) +
                     "\n</ul>\n</body></html>\n")
    with open(options.contents, encoding="utf-8") as template:
        write_if_changed(os.path.join(options.help_folder, "index.html"),
                         contents_text(template.read(), sources.commands, texts))
    with open(options.stamp, "w", encoding="utf-8") as stamp:
        stamp.write("%d pages\n" % len(listing))


if __name__ == "__main__":
    main()

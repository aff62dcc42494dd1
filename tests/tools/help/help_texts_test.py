"""The reader of the help texts: what it takes from a file, and the clear error it gives for
each kind of bad line, so that a broken text stops the build instead of a page going blank;
the typed orders a page shows for keywords that settle the arguments after them; and the
argument texts that name no argument of their command, or name them out of its order."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "help"))
import command_sources  # noqa: E402
import help_texts  # noqa: E402
import make_help_pages  # noqa: E402


def read(*files):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in files:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                out.write(text)
        return help_texts.read_texts(folder)


class ReadTexts(unittest.TestCase):
    def test_fields_continuations_and_argument_lookup(self):
        texts = read(("common.hlp", "[*]\narg first: the first surface\n"),
                     ("area.hlp", "task: rays\n[*]\narg value: a ray's value | mm\n"
                                  "[trr]\ndoes: Traces\n  the reference ray.\nexample: trr 1\nexample: trr 0\n"
                                  "related: ray, plr\nexpect: nothing\ndialog: cancel\nends: yes\n"
                                  "arg value: its own | deg | 1 | a, b\n[ray]\ntask: spots\ndoes: x\n"))
        self.assertEqual(texts.problems, [])
        trr = texts.commands["trr"]
        self.assertEqual((trr.task, trr.does, trr.examples, trr.related), ("rays", "Traces the reference ray.",
                                                                           ["trr 1", "trr 0"], ["ray", "plr"]))
        self.assertEqual((trr.expect, trr.dialog, trr.ends), ("nothing", "cancel", True))
        self.assertEqual(texts.commands["ray"].task, "spots")
        self.assertEqual(help_texts.argument_text(texts, "trr", "value"), ["its own", "deg", "1", "a, b"])
        self.assertEqual(help_texts.argument_text(texts, "ray", "value"), ["a ray's value", "mm", "", ""])
        self.assertEqual(help_texts.argument_text(texts, "ray", "first"), ["the first surface", "", "", ""])
        self.assertIsNone(help_texts.argument_text(texts, "ray", "last"))

    def test_bad_lines_are_named_with_their_place(self):
        cases = [
            ("task: rays\n  stray\n", "area.hlp:2: a continuation line without a field"),
            ("task: rays\nno colon here\n", "area.hlp:2: a line without a field name"),
            ("task: rays\n[trr]\nwhen: now\n", "area.hlp:3: unknown field when"),
            ("task: rays\ndoes: outside\n", "area.hlp:2: does outside a command's block"),
            ("task: rays\n[trr]\n[trr]\n", "area.hlp:3: trr has a text already"),
            ("task: nowhere\n[trr]\n", "area.hlp: trr has no known task ('nowhere')"),
            ("arg value: early\n", "area.hlp:1: an argument outside a block"),
        ]
        for text, problem in cases:
            with self.subTest(problem=problem):
                self.assertIn(problem, read(("area.hlp", text)).problems)


# A command whose first two keywords settle which of the later arguments are asked, as the
# program reads a choice whose value begins with the byte 1 and the positions still asked.
PLOT_SOURCES = [
    ("a_list_plot.ccl", 'list 10 modes\nitem "{fr}Frequency" "\\x01\\x01\\x02\\x040"\n'
                        'item "{fo}Focus" "\\x01\\x01\\x02\\x031"\nend\n'
                        'list 11 colours\nitem "{one}One" "\\x01\\x02\\x03\\x040"\n'
                        'item "{all}All" "\\x01\\x03\\x041"\nend\n'
                        'list 12 plain\nitem "{a}A" "1"\nitem "{b}B" "2"\nend\n'),
    ("plot.ccl", "descriptor 2 mode type=int choices=list:10\ndescriptor 3 colours type=int choices=list:11\n"
                 "descriptor 4 number type=int\ndescriptor 5 frequency type=double\n"
                 "descriptor 6 scale type=double\ndescriptor 7 kind type=int choices=list:12\n"
                 "command 9 plot args=2,3,4,5,6\ncommand 10 other args=7,4\n"),
]


class TypedOrders(unittest.TestCase):
    def test_each_keyword_leaves_its_arguments_in_order(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in PLOT_SOURCES:
                with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                    out.write(text)
            sources = command_sources.read_sources(folder)
        commands = {c.name: c for c in sources.commands}
        self.assertEqual(make_help_pages.typed_orders(commands["plot"], sources),
                         [["fr", "one", "[number]", "[scale]"], ["fr", "all", "[scale]"],
                          ["fo", "one", "[number]", "[frequency]"], ["fo", "all", "[frequency]"]])
        # Choices that settle nothing leave the one order of the arguments.
        self.assertEqual(make_help_pages.typed_orders(commands["other"], sources), [])


class ArgumentTexts(unittest.TestCase):
    def test_texts_name_the_record_s_arguments_in_its_order(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in PLOT_SOURCES:
                with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                    out.write(text)
            sources = command_sources.read_sources(folder)
        plot = next(c for c in sources.commands if c.name == "plot")
        cases = [
            ("[plot]\narg mode: m\narg scale: s\n", []),
            ("[plot]\narg scale: s\narg mode: m\n", ["area.hlp: plot: argument mode is written after one that follows it"]),
            ("[plot]\narg mode: m\narg show: s\n", ["area.hlp: plot: the command has no argument show"]),
        ]
        for text, problems in cases:
            with self.subTest(text=text):
                texts = read(("area.hlp", "task: graphics\n" + text))
                self.assertEqual(make_help_pages.argument_text_problems(plot, sources, texts), problems)


if __name__ == "__main__":
    unittest.main()

"""The help's page of the operand names names every item of the operand name list, each
with the element of the operand procedure's results it reads, and no name the list does not
have: a definition takes exactly the names the page explains."""
import html
import os
import re
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tools", "help"))
import command_sources  # noqa: E402

OPERAND_NAMES = "1010"
PAGE = os.path.join(ROOT, "public", "hlp", "topics", "operands.htm")


def explained():
    """(term, meaning) of each entry of the page's list of names."""
    with open(PAGE, encoding="utf-8") as page:
        text = page.read()
    return [(html.unescape(t), html.unescape(re.sub(r"<[^>]*>", "", m)))
            for t, m in re.findall(r"<dt>(.*?)</dt><dd>(.*?)</dd>", text, re.S)]


class OperandNames(unittest.TestCase):
    def test_every_name_is_explained_with_what_it_reads(self):
        sources = command_sources.read_sources(os.path.join(ROOT, "public", "ccl"))
        items = dict(zip(sources.lists[OPERAND_NAMES], sources.list_values[OPERAND_NAMES]))
        entries = explained()
        named = []
        for term, meaning in entries:
            # A name ending in "_" takes a number: the page shows it with its numbers.
            numbered = re.match(r"([A-Z]+)1\b", term)
            name = numbered.group(1) + "_" if numbered else term
            named.append(name)
            with self.subTest(name):
                self.assertIn(name, items, "the page explains a name the list does not have")
                code = int(items[name])
                element = re.search(r"\(element (\d+)\)", meaning)
                if code // 100 == 7 and not numbered:
                    self.assertIsNotNone(element, "a name of the operand procedure's results says which element")
                    self.assertEqual(int(element.group(1)), code % 100)
        self.assertEqual(sorted(named), sorted(items), "every name of the list is explained once")


if __name__ == "__main__":
    unittest.main()

"""Prints the lines of a text file the program wrote and the page count of a PDF file."""
import os
import re
import sys

for name in sys.argv[1:]:
    if not os.path.exists(name):
        print(f"{name}: missing")
    elif name.endswith(".pdf"):
        with open(name, "rb") as f:
            data = f.read()
        ok = data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF")
        pages = len(re.findall(rb"/Type\s*/Page\b", data))
        print(f"{name}: {'valid PDF' if ok else 'INVALID PDF'}, {pages} page(s)")
    else:
        with open(name, encoding="utf-8") as f:
            for line in f:
                print(f"{name}| {line.rstrip()}")

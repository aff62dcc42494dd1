#!/usr/bin/env python3
"""Prints the texts a plot file labels, one file a line: plot_labels.py file.hgl ..."""
import re
import sys

for name in sys.argv[1:]:
    with open(name, encoding="ascii") as f:
        labels = re.findall(r"LB([^;\x03]*)", f.read().replace("\r\n", ""))
    print(f"{name}: " + " | ".join(label.strip() for label in labels))

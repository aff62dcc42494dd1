#!/usr/bin/env python3
"""Prints the first two rows of a saved table without choice lists (the lines after its header,
button line and column names)."""
import sys
print(open(sys.argv[1]).read().splitlines()[3:5])

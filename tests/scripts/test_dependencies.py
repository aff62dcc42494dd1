#!/usr/bin/env python3
"""Every third-party module a Python file of the project imports, and every program a test
starts, has a row in scripts/test-dependencies, and scripts/install-deps installs the row's
package; the interpreter running this (the one the tests run) imports every such module.

Usage: test_dependencies.py <source folder>

Python files are the *.py files and the files whose first line names python, under tests/,
scripts/, tools/, docs/ and bench/. A module is third-party when it is neither in the
standard library nor one of the project's own files. A program is started where a file
calls subprocess's run, Popen, call, check_call or check_output with a list that begins with
a literal name, or asks shutil.which for one (also in a loop over a literal tuple).
"""
import ast
import importlib.util
import os
import subprocess
import sys

FOLDERS = ("tests", "scripts", "tools", "docs", "bench")
STARTERS = {"run", "Popen", "call", "check_call", "check_output"}
TABLE = os.path.join("scripts", "test-dependencies")


def python_files(source):
    for folder in FOLDERS:
        for top, dirs, names in os.walk(os.path.join(source, folder)):
            dirs[:] = [d for d in dirs if d != "__pycache__"]
            for name in names:
                path = os.path.join(top, name)
                if name.endswith(".py"):
                    yield path
                    continue
                try:
                    with open(path, "rb") as f:
                        first = f.readline()
                except OSError:
                    continue
                if first.startswith(b"#!") and b"python" in first:
                    yield path


def literal_names(node, tuples):
    """The strings a node stands for: a literal, or a name bound to a tuple of literals."""
    if isinstance(node, ast.Constant) and isinstance(node.value, str):
        return [node.value]
    if isinstance(node, (ast.Tuple, ast.List)):
        return [e.value for e in node.elts if isinstance(e, ast.Constant) and isinstance(e.value, str)]
    if isinstance(node, ast.Name):
        return tuples.get(node.id, [])
    return []


def uses(tree):
    """(modules imported, programs started) by one file's syntax tree."""
    modules, programs = set(), set()
    tuples = {}
    for node in ast.walk(tree):
        if isinstance(node, ast.Assign) and isinstance(node.value, (ast.Tuple, ast.List)):
            for target in node.targets:
                if isinstance(target, ast.Name):
                    tuples[target.id] = literal_names(node.value, {})
    loops = {}
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            modules.update(a.name.split(".")[0] for a in node.names)
        elif isinstance(node, ast.ImportFrom) and node.level == 0:
            modules.add(node.module.split(".")[0])
        elif isinstance(node, ast.For) and isinstance(node.target, ast.Name):
            loops[node.target.id] = literal_names(node.iter, tuples)
    for node in ast.walk(tree):
        if not isinstance(node, ast.Call) or not isinstance(node.func, ast.Attribute) or not node.args:
            continue
        owner = node.func.value.id if isinstance(node.func.value, ast.Name) else None
        first = node.args[0]
        if owner == "subprocess" and node.func.attr in STARTERS and isinstance(first, ast.List) and first.elts:
            programs.update(literal_names(first.elts[0], {}))
        elif owner == "shutil" and node.func.attr == "which":
            programs.update(literal_names(first, tuples) or loops.get(getattr(first, "id", None), []))
    return modules, programs


def read_table(source):
    rows = {}
    with open(os.path.join(source, TABLE), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#"):
                kind, name, package = words
                rows[(kind, name)] = package
    return rows


def main():
    source = os.path.abspath(sys.argv[1])
    files = sorted(python_files(source))
    own = {os.path.splitext(os.path.basename(p))[0] for p in files}
    used = {}  # (kind, name) -> files
    for path in files:
        with open(path, encoding="utf-8") as f:
            tree = ast.parse(f.read(), path)
        modules, programs = uses(tree)
        where = os.path.relpath(path, source)
        for m in modules - own - set(sys.stdlib_module_names):
            used.setdefault(("module", m), []).append(where)
        for p in programs:
            used.setdefault(("program", p), []).append(where)

    rows = read_table(source)
    listed = subprocess.run([os.path.join(source, "scripts", "install-deps"), "--list"], stdout=subprocess.PIPE,
                            text=True, check=True).stdout.split()
    problems = []
    for (kind, name), where in sorted(used.items()):
        package = rows.get((kind, name))
        if package is None:
            problems.append(f"{kind} {name} ({', '.join(where)}) has no row in {TABLE}")
        elif package not in listed:
            problems.append(f"{kind} {name}: scripts/install-deps does not install {package}")
        elif kind == "module" and importlib.util.find_spec(name) is None:
            problems.append(f"module {name}: {sys.executable}, the tests' interpreter, cannot import it "
                            f"(scripts/install-deps installs {package} for /usr/bin/python3)")
    for kind, name in sorted(rows.keys() - used.keys()):
        problems.append(f"{kind} {name}: a row of {TABLE} that nothing uses")
    for p in problems:
        print(p)
    print(f"{len(files)} Python files, {len(used)} modules and programs from outside, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the include edges between folders against tools/layers.txt.

Every #include "folder/.../file.h" in the tree is an edge from the folder of
the including file to the folder of the included one. An edge that the table
does not allow fails the check, and so does a cycle among the edges found, so
that a new cycle fails the build instead of being resolved by the linker.

    tools/check_layers.py [--root DIR] [--table FILE] [--list]

--list prints the folder edges found (to help when the table is edited).

It also keeps the platform's private headers private: a header under
platform/ named *Internal.h, or one that includes a Qt header, may be
included only from platform/ itself and its tests (tests/platform/).
"""
import argparse
import fnmatch
import os
import re
import sys

SOURCE_EXTENSIONS = ('.h', '.hpp', '.cpp', '.cc', '.c')
SKIPPED_DIRS = {'.git', 'build'}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


class Table:
    """The allowed edges, the groups of folders and the mirrored folders."""

    def __init__(self):
        self.rules = []    # (from pattern, to pattern)
        self.groups = {}   # folder -> group name
        self.mirrors = []  # directories whose sub-folders mirror the tree

    def allows(self, source, target):
        if self.groups.get(source) is not None and self.groups.get(source) == self.groups.get(target):
            return True
        if any(fnmatch.fnmatchcase(source, a) and fnmatch.fnmatchcase(target, b) for a, b in self.rules):
            return True
        for mirror in self.mirrors:
            prefix = mirror + '/'
            if not source.startswith(prefix):
                continue
            mirrored = source[len(prefix):]
            if target.startswith(prefix):
                target = target[len(prefix):]
            if target == mirrored or self.allows(mirrored, target):
                return True
            # The window tests of a folder (DIR/F/ui) reach what F reaches.
            if mirrored.endswith('/ui'):
                base = mirrored[:-len('/ui')]
                if target == base or self.allows(base, target):
                    return True
        return False

    def node(self, folder):
        """The folder's node in the cycle check: its group, if any."""
        return self.groups.get(folder, folder)


def read_table(path):
    table = Table()
    with open(path, encoding='utf-8') as lines:
        for number, line in enumerate(lines, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if line.startswith('group '):
                name, _, folders = line[len('group '):].partition(':')
                if not name.strip() or not folders.split():
                    sys.exit(f'{path}:{number}: expected "group NAME: folder ...", got {line!r}')
                for folder in folders.split():
                    table.groups[folder] = name.strip()
                continue
            if line.startswith('mirror '):
                table.mirrors.append(line[len('mirror '):].strip().rstrip('/'))
                continue
            parts = line.split('->')
            if len(parts) != 2 or not parts[0].split() or not parts[1].split():
                sys.exit(f'{path}:{number}: expected "folder ... -> folder ...", got {line!r}')
            for source in parts[0].split():
                for target in parts[1].split():
                    table.rules.append((source, target))
    return table


def source_files(root):
    for directory, dirs, files in os.walk(root):
        rel = os.path.relpath(directory, root)
        dirs[:] = sorted(d for d in dirs
                         if d not in SKIPPED_DIRS and not d.startswith('build')
                         and not (rel == '.' and d.startswith('.')))
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.normpath(os.path.join(rel, name))


def folder_of(path):
    folder = os.path.dirname(path).replace(os.sep, '/')
    # The id headers under resources/ids are part of the resource script.
    if folder.startswith('resources/'):
        return 'resources'
    return folder


def find_edges(root):
    """{(from folder, to folder): [(file, line, included)]} of the tree."""
    edges = {}
    for path in source_files(root):
        with open(os.path.join(root, path), encoding='latin-1') as f:
            text = f.read()
        source = folder_of(path)
        for match in INCLUDE.finditer(text):
            included = match.group(1)
            if '/' not in included:
                continue  # beside the including file
            beside = os.path.normpath(os.path.join(os.path.dirname(path), included))
            if os.path.exists(os.path.join(root, beside)):
                included = beside  # relative to the including file
            target = folder_of(included)
            if target == source:
                continue
            line = text.count('\n', 0, match.start()) + 1
            edges.setdefault((source, target), []).append((path, line, included))
    return edges


QT_INCLUDE = re.compile(r'^\s*#\s*include\s*<Q[A-Za-z]*>', re.MULTILINE)


def private_platform_headers(root):
    """The headers under platform/ that only the platform may include."""
    private = set()
    for path in source_files(os.path.join(root, 'platform')):
        if not path.endswith('.h'):
            continue
        full = os.path.join(root, 'platform', path)
        with open(full, encoding='latin-1') as f:
            text = f.read()
        if path.endswith('Internal.h') or QT_INCLUDE.search(text):
            private.add('platform/' + path.replace(os.sep, '/'))
    return private


def private_header_uses(root, private):
    """[(file, line, included)] of includes of private platform headers from
    outside the platform."""
    uses = []
    for path in source_files(root):
        unix = path.replace(os.sep, '/')
        if unix.startswith('platform/') or unix.startswith('tests/platform/'):
            continue
        with open(os.path.join(root, path), encoding='latin-1') as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            if match.group(1) in private:
                uses.append((unix, text.count('\n', 0, match.start()) + 1, match.group(1)))
    return uses


def find_cycle(nodes, successors):
    """One cycle of the graph as a list of nodes, or None."""
    state = {}
    for start in sorted(nodes):
        if start in state:
            continue
        stack = [(start, iter(sorted(successors.get(start, ()))))]
        path = [start]
        state[start] = 'open'
        while stack:
            node, children = stack[-1]
            child = next(children, None)
            if child is None:
                stack.pop()
                path.pop()
                state[node] = 'done'
            elif state.get(child) == 'open':
                return path[path.index(child):] + [child]
            elif child not in state:
                state[child] = 'open'
                path.append(child)
                stack.append((child, iter(sorted(successors.get(child, ())))))
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--root', default=os.path.dirname(here))
    parser.add_argument('--table', default=os.path.join(here, 'layers.txt'))
    parser.add_argument('--list', action='store_true')
    args = parser.parse_args()

    table = read_table(args.table)
    edges = find_edges(args.root)
    if args.list:
        for source, target in sorted(edges):
            print(f'{source} -> {target}')
        return 0

    failures = 0
    for edge in sorted(edges):
        if not table.allows(*edge):
            for path, line, included in edges[edge]:
                print(f'{path}:{line}: include of "{included}" makes the edge '
                      f'{edge[0]} -> {edge[1]}, which {os.path.relpath(args.table, args.root)} does not allow')
                failures += 1

    # Folders of one group are one library: their edges among themselves
    # are no cycle.
    successors = {}
    witness = {}
    for source, target in edges:
        a, b = table.node(source), table.node(target)
        if a == b:
            continue
        successors.setdefault(a, set()).add(b)
        witness.setdefault((a, b), edges[(source, target)][0])
    cycle = find_cycle(set(successors) | {b for a, b in witness}, successors)
    if cycle:
        print('cycle of folders: ' + ' -> '.join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            path, line, included = witness[(a, b)]
            print(f'  {path}:{line}: includes "{included}"')
        failures += 1

    for path, line, included in private_header_uses(args.root, private_platform_headers(args.root)):
        print(f'{path}:{line}: "{included}" is private to the platform (Qt inside, or *Internal.h); '
              'use the public headers of the platform')
        failures += 1

    if failures:
        print(f'layer check: {failures} problem(s)')
        return 1
    print(f'layer check: {len(edges)} folder edges, all allowed, no cycle')
    return 0


if __name__ == '__main__':
    sys.exit(main())

"""Prints the innermost loop of a GCC assembly file (a label, then a branch
back to it with no label in between) that holds the most instructions named
in the second argument (comma-separated), as plain instructions.

Usage: python3 mca_loop.py FILE.s fmla
       python3 mca_loop.py FILE.s smull,smlal,sadalp
"""
import re
import sys


def main():
    lines = open(sys.argv[1]).read().split('\n')
    ops = sys.argv[2].split(',')
    label = re.compile(r'^(\.L\d+):')
    best = None
    for i, line in enumerate(lines):
        m = label.match(line)
        if not m:
            continue
        for j in range(i + 1, len(lines)):
            if label.match(lines[j]):
                break
            b = re.match(r'^\s+(b\S*|cbn?z|tbn?z)\s+(?:.*,\s*)?(\.L\d+)\s*$', lines[j])
            if b and b.group(2) == m.group(1):
                body = [l for l in lines[i + 1:j + 1]
                        if l.startswith('\t') and not l.startswith('\t.')]
                n = sum(1 for l in body if l.split()[0] in ops)
                if best is None or n > best[0]:
                    best = (n, body)
                break
    print('\n'.join(best[1]))


main()

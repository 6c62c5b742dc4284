"""Prints the innermost loop of a GCC assembly file (a label, then a branch
back to it with no label in between) that holds the most instructions named
in the second argument (comma-separated), as plain instructions.

With --branchy, a loop may hold forward branches and labels (the steps of
an if inside the loop body), though no inner loop (a branch back to a label
inside it), no call and no return. Its instructions are printed in order,
every path at once.

With --function NAME, prints instead the body of the function whose label
holds NAME (a mangled name or a part of it), from its label to its first
return: for a block that GCC keeps as a function the loops call.

Usage: python3 mca_loop.py FILE.s fmla
       python3 mca_loop.py FILE.s smull,smlal,sadalp
       python3 mca_loop.py --branchy FILE.s fmla
       python3 mca_loop.py --function _ZN...6Block8ILi2ELi2E FILE.s
"""
import re
import sys

LABEL = re.compile(r'^(\.L\d+):')
BRANCH = re.compile(r'^\s+(b\S*|cbn?z|tbn?z)\s+(?:.*,\s*)?(\.L\d+)\s*$')


def loops(lines, branchy):
    """(start, end) line pairs of the innermost loops."""
    for i, line in enumerate(lines):
        m = LABEL.match(line)
        if not m:
            continue
        inner = set()
        for j in range(i + 1, len(lines)):
            lm = LABEL.match(lines[j])
            if lm:
                if not branchy:
                    break
                inner.add(lm.group(1))
            if branchy and re.match(r'^\s+(bl|blr|ret)\b', lines[j]):
                break
            b = BRANCH.match(lines[j])
            if not b:
                continue
            if b.group(2) == m.group(1):
                yield i, j
                break
            if b.group(2) in inner:
                break  # an inner loop


def function_body(lines, name):
    """The instructions of the first function whose label holds name."""
    for i, line in enumerate(lines):
        if line.endswith(':') and not line.startswith('.') and name in line:
            body = []
            for l in lines[i + 1:]:
                if re.match(r'^\s+ret\b', l):
                    return body
                if l.startswith('\t') and not l.startswith('\t.'):
                    body.append(l)
    sys.exit('no function with %s in its label' % name)


def main():
    args = sys.argv[1:]
    if args[0] == '--function':
        print('\n'.join(function_body(open(args[2]).read().split('\n'), args[1])))
        return
    branchy = args[0] == '--branchy'
    if branchy:
        args = args[1:]
    lines = open(args[0]).read().split('\n')
    ops = args[1].split(',')
    best = None
    for i, j in loops(lines, branchy):
        body = [l for l in lines[i + 1:j + 1] if l.startswith('\t') and not l.startswith('\t.')]
        n = sum(1 for l in body if l.split()[0] in ops)
        if best is None or n > best[0]:
            best = (n, body)
    print('\n'.join(best[1]))


main()

#!/usr/bin/env python3
"""Runs check_english over the development set and prints, per class, the mistakes found at the
right place with a right suggestion, and the false alarms on correct text: the corrected
sentences, the filled-in letter lines, and every English line of the shipped templates and
phrases.

Usage: eval_grammar.py [--check build/bin/check_english] [--data ../shared/grammar] [-v]
"""
import argparse
import collections
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def run(check, items, letter):
    text = ''.join(f'{i}\t{t}\n' for i, t in items)
    args = [str(check)] + (['--letter'] if letter else [])
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    marks = collections.defaultdict(list)
    for line in out.splitlines():
        mark = json.loads(line)
        marks[mark['id']].append(mark)
    return marks


def shipped_lines():
    for path in sorted((ROOT / 'data' / 'templates').rglob('*.etemp.txt')):
        lines = path.read_text(encoding='utf-8').split('\n')
        for n in range(0, len(lines), 2):
            yield f'{path.name}:{n + 1}', lines[n]
    for path in sorted((ROOT / 'data' / 'dictionaries').glob('*.edic.txt')):
        lines = path.read_text(encoding='utf-8').split('\n')
        for n in range(1, len(lines), 2):
            yield f'{path.name}:{n + 1}', lines[n]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--check', default=str(ROOT / 'build' / 'bin' / 'check_english'))
    parser.add_argument('--data', default=str(ROOT.parent.parent / 'shared' / 'grammar'))
    parser.add_argument('--extra', default=str(ROOT / 'tests' / 'data' / 'grammar-cases.tsv'),
                        help='our own cases in the same format, counted apart')
    parser.add_argument('-v', '--verbose', action='store_true')
    args = parser.parse_args()
    data = pathlib.Path(args.data)
    if not (data / 'mistakes.tsv').exists():
        data = pathlib.Path('/work/shared/grammar')

    mistakes, clean = [], []
    for path in (data / 'mistakes.tsv', data / 'mistakes-more.tsv', pathlib.Path(args.extra)):
        if not path.exists():
            continue
        rows = path.read_text(encoding='utf-8').splitlines()[1:]
        for row in rows:
            fields = row.split('\t')
            if len(fields) < 5:
                fields += [''] * (5 - len(fields))
            ident, cls, wrong, right, where = fields[:5]
            if cls == 'CLEAN':
                clean.append((ident, wrong))
                continue
            mistakes.append((ident, cls, wrong, [r.strip() for r in right.split(' || ')], where))
            for k, r in enumerate(right.split(' || ')):
                clean.append((f'{ident}#{k}', r.strip()))
    filled = [(f'filled:{n + 1}', line) for n, line in
              enumerate((data / 'filled-lines.txt').read_text(encoding='utf-8').splitlines()) if line.strip()]
    shipped = [(i, t) for i, t in shipped_lines() if t.strip()]
    own_correct_path = ROOT / 'tests' / 'data' / 'grammar-correct.txt'
    own_correct = [(f'ours:{n + 1}', line) for n, line in
                   enumerate(own_correct_path.read_text(encoding='utf-8').splitlines()) if line.strip()] \
        if own_correct_path.exists() else []

    wrong_items = [(m[0], m[2]) for m in mistakes]
    marks = run(args.check, wrong_items, True)
    clean_marks = run(args.check, clean, True)
    own_clean = [c for c in clean if c[0].startswith('o-')]
    clean = [c for c in clean if not c[0].startswith('o-')]
    filled_marks = run(args.check, filled, False)
    shipped_marks = run(args.check, shipped, False)
    own_correct_marks = run(args.check, own_correct, False)

    found = collections.Counter()
    total = collections.Counter()
    own_found = own_total = 0
    marked = collections.Counter()
    for ident, cls, wrong, rights, where in mistakes:
        text = wrong.replace('\\n', '\n')
        rights = [r.replace('\\n', '\n') for r in rights]
        w = where.replace('\\n', '\n')
        where_match = re.search(r'(?<!\w)' + re.escape(w) + r'(?!\w)', text) if w else None
        span = where_match.span() if where_match else (0, len(text))
        hit = False
        for mark in marks.get(ident, []):
            s, e = mark['start'], mark['end']
            if not (s < span[1] and e > span[0]):
                continue
            for suggestion in mark['suggestions']:
                if text[:s] + suggestion + text[e:] in rights:
                    hit = True
        if ident.startswith('o-'):
            own_found += hit
            own_total += 1
            if args.verbose and not hit:
                got = '; '.join(f"{text[m['start']:m['end']]!r}->{m['suggestions']}" for m in marks.get(ident, []))
                print(f'MISS {ident}: {wrong}   [{got}]')
            continue
        total[cls] += 1
        found[cls] += hit
        marked[cls] += bool(marks.get(ident))
        if args.verbose and not hit:
            got = '; '.join(f"{text[m['start']:m['end']]!r}->{m['suggestions']}" for m in marks.get(ident, []))
            print(f'MISS {ident}: {wrong}   [{got}]')

    def alarms(title, items, got):
        bad = [(i, t) for i, t in items if got.get(i)]
        print(f'{title}: {len(bad)} of {len(items)} marked')
        if args.verbose:
            for i, t in bad:
                t2 = t.replace('\\n', '\n')
                print('   FALSE', i, repr(t), [(t2[m['start']:m['end']], m['rule'], m['suggestions']) for m in got[i]])
        return len(bad)

    print(f"{'class':6} found  total  pct")
    for cls in total:
        print(f'{cls:6} {found[cls]:5} {total[cls]:6} {100 * found[cls] / total[cls]:5.0f}%')
    all_found, all_total = sum(found.values()), sum(total.values())
    print(f'{"all":6} {all_found:5} {all_total:6} {100 * all_found / all_total:5.1f}%')
    if own_total:
        print(f'our own cases: {own_found} of {own_total} ({100 * own_found / own_total:.1f}%)')
    a = alarms('false alarms, corrected sentences and decoys', clean, clean_marks)
    alarms('false alarms, corrections of our own cases', own_clean, clean_marks)
    b = alarms('false alarms, filled-in lines', filled, filled_marks)
    c = alarms('false alarms, template and phrase lines', shipped, shipped_marks)
    alarms('false alarms, our own correct lines', own_correct, own_correct_marks)
    n = len(clean) + len(filled)
    print(f'false alarm rate on correct items: {100 * (a + b) / n:.1f}% ({a + b} of {n}); shipped lines {c}')
    return 0


if __name__ == '__main__':
    sys.exit(main())

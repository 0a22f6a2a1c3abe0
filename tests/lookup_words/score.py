#!/usr/bin/env python3
"""Rates of the lookups on our word lists, through lookup_eval.

    tests/lookup_words/score.py build/bin/lookup_eval [lookup_eval's options...]

Japanese: the pointer on every character of each word; right when the first entry's headword is
one of the word's, and when one of the first three renderings holds the English given.
English: the pointer on every character of each word; right when the first entry, or one of the
first three, is one of the Japanese given. Prints the rates and the words that fail.
"""
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))


def rows(name):
    with open(os.path.join(here, name), encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                yield line.split('\t')


def run(tool, options, queries):
    text = ''.join('\t'.join(map(str, q)) + '\n' for q in queries)
    out = subprocess.run([tool] + options, input=text, capture_output=True, text=True, check=True).stdout
    return {r['id']: r for r in map(json.loads, out.splitlines())}


def main():
    tool, options = sys.argv[1], sys.argv[2:]
    queries, expected = [], {}
    for n, (sentence, word, headwords, english) in enumerate(rows('ja.tsv')):
        start = sentence.index(word)
        for i in range(len(word)):
            qid = f'ja{n}.{i}'
            queries.append((qid, 'ja', sentence, start + i))
            expected[qid] = (word, headwords.split('|'), [e.lower() for e in english.split('|')])
    for n, (line, word, japanese) in enumerate(rows('en.tsv')):
        start = line.index(word)
        for i in range(len(word)):
            qid = f'en{n}.{i}'
            queries.append((qid, 'en', line, start + i))
            expected[qid] = (word, japanese.split('|'), None)
    results = run(tool, options, queries)

    ja = [0, 0, 0]
    en = [0, 0, 0]
    failures = []
    for qid, (word, right, english) in expected.items():
        r = results[qid]
        entries = r['entries']
        if english is not None:
            renderings = [x.lower() for e in entries for x in e['renderings']][:3]
            head = bool(entries) and entries[0]['headword'] in right
            rendered = any(any(want in x for want in english) for x in renderings)
            ja[0] += 1
            ja[1] += head
            ja[2] += rendered
            if not head or not rendered:
                failures.append(f'{qid} {word}: {[e["headword"] for e in entries][:3]} {renderings}')
        else:
            # A verb is right with its する or without it.
            right = right + [r + 'する' for r in right]
            heads = [e['headword'] for e in entries]
            first = bool(heads) and heads[0] in right
            three = any(h in right for h in heads[:3])
            en[0] += 1
            en[1] += first
            en[2] += three
            if not three:
                failures.append(f'{qid} {word}: {r.get("word")} {heads[:3]}')
    for f in sorted(set(failures)):
        print('  ', f)
    print(f'和英: {ja[0]} pointer positions; right headword {100 * ja[1] / ja[0]:.1f}%, '
          f'right rendering among the first three {100 * ja[2] / ja[0]:.1f}%')
    print(f'英和: {en[0]} pointer positions; first entry right {100 * en[1] / en[0]:.1f}%, '
          f'right among the first three {100 * en[2] / en[0]:.1f}%')


main()

#!/usr/bin/env python3
"""lookup_eval's output keeps its format: one JSON object a line for each query, its keys in the
order given, whatever the system's dictionaries hold (none at all included).

    tests/lookup_words/check_format.py build/bin/lookup_eval
"""
import json
import subprocess
import sys

QUERIES = [
    ('j1', 'ja', '職務経歴書をお送りします。', 3),
    ('j2', 'ja', '𠮷田様、納期をご確認ください。', 6),   # a character beyond the BMP before the pointer
    ('j3', 'ja', '', 0),
    ('e1', 'en', 'We met them and received your letter.', 3),
    ('e2', 'en', '1234 ...', 2),
]


def keys_in_order(pairs):
    return [key for key, _ in pairs]


def main():
    tool = sys.argv[1]
    failures = []
    for options in ([], ['--fallback']):
        text = ''.join('%s\t%s\t%s\t%d\n' % q for q in QUERIES)
        out = subprocess.run([tool] + options, input=text, capture_output=True, text=True, check=True).stdout
        lines = out.splitlines()
        if len(lines) != len(QUERIES):
            failures.append('%s: %d lines for %d queries' % (options, len(lines), len(QUERIES)))
            continue
        for (qid, kind, _, _), line in zip(QUERIES, lines):
            top = json.loads(line, object_pairs_hook=lambda pairs: pairs)
            want = ['id', 'entries', 'examples'] if kind == 'ja' else ['id', 'word', 'entries', 'synonyms']
            if keys_in_order(top) != want or dict(top)['id'] != qid:
                failures.append('%s %s: keys %s' % (options, qid, keys_in_order(top)))
                continue
            fields = dict(top)
            entry_keys = ['headword', 'reading', 'renderings'] if kind == 'ja' else ['headword', 'reading', 'gloss']
            for entry in fields['entries']:
                if keys_in_order(entry) != entry_keys:
                    failures.append('%s %s: entry keys %s' % (options, qid, keys_in_order(entry)))
            for example in fields.get('examples', []):
                if keys_in_order(example) != ['english', 'japanese']:
                    failures.append('%s %s: example keys %s' % (options, qid, keys_in_order(example)))
            for sense in fields.get('synonyms', []):
                if keys_in_order(sense) != ['sense', 'words']:
                    failures.append('%s %s: synonym keys %s' % (options, qid, keys_in_order(sense)))
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


main()

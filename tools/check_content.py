#!/usr/bin/env python3
"""Check the shipped letter templates and phrase dictionaries before they are
converted to code page 932.

Usage: check_content.py [DATA_DIR]   (default: the data/ folder of this checkout)
Prints OK and exits 0 when every file passes; otherwise lists each problem and
exits 1.
"""
import pathlib
import re
import sys

TEMPLATE_LINES = 40
DICTIONARY_LINES = 100


def read_lines(path, problems):
    raw = path.read_bytes()
    if raw.startswith(b"\xef\xbb\xbf"):
        problems.append(f"{path}: starts with a byte-order mark")
    if b"\r" in raw:
        problems.append(f"{path}: contains a carriage return (sources use LF)")
    if b"\x1a" in raw:
        # The program stops reading at Ctrl-Z.
        problems.append(f"{path}: contains a Ctrl-Z byte")
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as err:
        problems.append(f"{path}: not UTF-8 ({err})")
        return []
    if not text.endswith("\n"):
        problems.append(f"{path}: last line has no line end")
    else:
        text = text[:-1]
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        try:
            line.encode("cp932")
        except UnicodeEncodeError as err:
            bad = line[err.start:err.end]
            problems.append(f"{path}:{number}: {bad!r} has no code page 932 form")
        if line != line.strip():
            # Stray blanks would be inserted into the user's letter as they are.
            problems.append(f"{path}:{number}: leading or trailing whitespace")
    return lines


def check_count(path, lines, expected, problems):
    if len(lines) != expected:
        problems.append(f"{path}: {len(lines)} lines, expected {expected}")


# The closings the dictionary teaches, with the salutations each belongs to: "Yours faithfully"
# answers "Dear Sir or Madam", the others a letter opened with the reader's name. Each closing's
# translation names its register, so the pane teaches what the dictionary teaches.
CLOSINGS = {
    "Sincerely,": ("named", "改まった結び"),
    "Yours sincerely,": ("named", "名前で始めた手紙の改まった結び"),
    "Yours faithfully,": ("unnamed", "Dear Sir or Madamで始めた手紙の改まった結び"),
    "Best regards,": ("named", "やや親しい相手への結び"),
}
# One spelling for each abbreviation across the templates and the dictionary.
ABBREVIATIONS = [
    (re.compile(r"\b(Mr|Mrs|Ms|Dr)\s"), "title without a full stop"),
    (re.compile(r"\bno\. ?[0-9A-Z\[]"), 'number written "no." (the house style is "No.")'),
    (re.compile(r"\bLtd\b(?!\.)"), '"Ltd" without a full stop'),
]


def check_style(path, number, line, problems):
    for pattern, what in ABBREVIATIONS:
        if pattern.search(line):
            problems.append(f"{path}:{number}: {what}")


def check_closing(path, lines, problems):
    letter = lines[0::2]
    salutation = next((line for line in letter if line.startswith("Dear ")), None)
    closing = next((first for first in range(0, len(lines) - 1, 2) if lines[first] in CLOSINGS), None)
    if salutation is None or closing is None:
        problems.append(f"{path}: no salutation or no closing from the dictionary")
        return
    kind, register = CLOSINGS[lines[closing]]
    expected = "unnamed" if salutation == "Dear Sir or Madam," else "named"
    if kind != expected:
        problems.append(f"{path}:{closing + 1}: {lines[closing]!r} does not answer {salutation!r}")
    if register not in lines[closing + 1]:
        problems.append(f"{path}:{closing + 2}: the translation of {lines[closing]!r} does not name its register")


def check_template(path, problems):
    lines = read_lines(path, problems)
    check_count(path, lines, TEMPLATE_LINES, problems)
    for number, line in enumerate(lines[0::2]):
        check_style(path, 2 * number + 1, line, problems)
    if len(lines) == TEMPLATE_LINES:
        check_closing(path, lines, problems)
    for first in range(0, len(lines) - 1, 2):
        letter, translation = lines[first], lines[first + 1]
        if letter and not translation:
            problems.append(f"{path}:{first + 2}: letter line has no translation")
        if translation and not letter:
            problems.append(f"{path}:{first + 2}: translation of an empty letter line")


def check_dictionary(path, problems):
    lines = read_lines(path, problems)
    check_count(path, lines, DICTIONARY_LINES, problems)
    seen = {}
    for first in range(0, len(lines) - 1, 2):
        heading, phrase = lines[first], lines[first + 1]
        if not heading:
            problems.append(f"{path}:{first + 1}: empty heading")
        if not phrase:
            problems.append(f"{path}:{first + 2}: empty phrase")
        check_style(path, first + 2, phrase, problems)
        if heading in seen:
            problems.append(f"{path}:{first + 1}: heading repeats line {seen[heading]}")
        seen.setdefault(heading, first + 1)


def main():
    default = pathlib.Path(__file__).resolve().parent.parent / "data"
    data = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    problems = []
    templates = sorted((data / "templates").glob("*.etemp.txt"))
    dictionaries = sorted((data / "dictionaries").glob("*.edic.txt"))
    if not templates:
        problems.append(f"{data / 'templates'}: no templates found")
    if not dictionaries:
        problems.append(f"{data / 'dictionaries'}: no dictionaries found")
    for path in templates:
        check_template(path, problems)
    for path in dictionaries:
        check_dictionary(path, problems)
    if problems:
        print("\n".join(problems))
        return 1
    print(f"OK ({len(templates)} templates, {len(dictionaries)} dictionaries)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

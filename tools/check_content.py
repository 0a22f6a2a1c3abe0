#!/usr/bin/env python3
"""Check the shipped letter templates and phrase dictionaries before they are
converted to code page 932.

Usage: check_content.py [DATA_DIR]   (default: the data/ folder of this checkout)
Prints OK and exits 0 when every file passes; otherwise lists each problem and
exits 1.

What needs the program itself (its spelling dictionaries, the phrase list's
font and width, its own file reader) is checked by tests/tst_content.cpp.
"""
import pathlib
import re
import sys

TEMPLATE_LINES = 40
DICTIONARY_LINES = 100

# A template's file name ends in the convention it follows: American or British.
CONVENTIONS = {"（米国式）": "US", "（英国式）": "UK"}
# A dictionary heading marks a phrase that only one side of the Atlantic writes that way.
PHRASE_MARKS = {"（米）": "US", "（英）": "UK"}

# Japanese writers write 2026/12/16 or 12/10/2026, which American and British readers read as
# different dates; the date line shows the letter's order with an example, in both panes.
DATE_LINES = {
    "US": ("[Date, e.g. December 16, 2027]", "[日付：米国式で月・日・年の順（例：December 16, 2027）]"),
    "UK": ("[Date, e.g. 16 December 2027]", "[日付：英国式で日・月・年の順（例：16 December 2027）]"),
}
DATE_LIKE = re.compile(r"^\[(Date|日付)\b.*\]$|^\[日付")
MONTH = r"(January|February|March|April|May|June|July|August|September|October|November|December)"
# A written date in the other country's order.
DATE_ORDER = {
    "US": (re.compile(r"\b\d{1,2}(st|nd|rd|th)? " + MONTH + r"\b"), "day before month (British order)"),
    "UK": (re.compile(r"\b" + MONTH + r" \d{1,2}(st|nd|rd|th)?\b"), "month before day (American order)"),
}

# Each closing: the convention that writes it (None: both), the salutation it needs ("formal":
# a title and surname or no name; "named": a title and surname; "unnamed": no name; "first": a
# first name; None: any), and the register its translation ends with.
CLOSINGS = {
    "Sincerely,": ("US", "formal", "（改まった結び）"),
    "Sincerely yours,": ("US", "formal", "（改まった結び）"),
    "Yours sincerely,": ("UK", "named", "（改まった結び）"),
    "Yours faithfully,": ("UK", "unnamed", "（改まった結び、宛名が分からないとき）"),
    "Kind regards,": (None, None, "（ていねいな結び）"),
    "Best regards,": (None, None, "（やや親しい相手への結び）"),
    "Warm regards,": (None, None, "（親しみをこめた結び）"),
    "Best wishes,": (None, "first", "（親しい相手への結び）"),
    "All the best,": (None, "first", "（友人への結び）"),
    "Love,": (None, "first", "（家族や親しい友人への結び）"),
    "With deepest sympathy,": (None, None, "（お悔やみの結び）"),
    "Respectfully,": ("US", "formal", "（目上の人や公的機関への改まった結び）"),
    "Regards,": (None, None, "（簡潔な結び）"),
    "Many thanks,": (None, None, "（お礼をこめた結び）"),
    "Thank you,": (None, None, "（お礼をこめた結び）"),
    "Thanks,": (None, None, "（気軽なお礼の結び）"),
    "Best,": (None, None, "（気軽な結び）"),
    "Cheers,": ("UK", "first", "（親しい相手への気軽な結び）"),
    "With best wishes,": (None, None, "（カードや手紙の温かい結び）"),
    "Warmest wishes,": (None, None, "（カードや手紙の温かい結び）"),
    "With love,": (None, "first", "（家族や親しい友人への結び）"),
}
# A usage note follows the translation after a full-width space and ※.
NOTE = re.compile(r"\s*※.*$")
SALUTATION = re.compile(r"^(Dear .+[,:]|To Whom It May Concern[,:]?|(Hi|Hello) .+,)$")
TITLED = re.compile(r"^(Mr|Mrs|Ms|Dr|Mx|Professor|Prof)\.? ")
# Words that address a reader by role, not by name.
ROLES = {"Sir", "Madam", "Manager", "Team", "Committee", "Office", "Officer", "Department", "Customer",
         "Director", "Editor", "Admissions", "Coordinator", "Recruiter", "Colleagues"}

# American and British forms of the same word: (American, British).
SPELLINGS = [
    (r"colou?r(s|ed|ful|ing)?", "color", "colour"),
    (r"favou?r(s|ed|ing|able|ably|ite|ites)?", "favor", "favour"),
    (r"honou?r(s|ed|ing|able)?", "honor", "honour"),
    (r"behaviou?r(s)?", "behavior", "behaviour"),
    (r"neighbou?r(s|hood|ing)?", "neighbor", "neighbour"),
    (r"flavou?r(s|ed)?", "flavor", "flavour"),
    (r"labou?r(s|ed)?", "labor", "labour"),
    (r"humou?r(s)?", "humor", "humour"),
]
# Whole words, each with its counterpart: what one country writes and the other does not.
WORD_PAIRS = [
    ("center centers centered", "centre centres centred"),
    ("theater theaters", "theatre theatres"),
    ("liter liters", "litre litres"),
    ("fiber fibers", "fibre fibres"),
    ("catalog catalogs", "catalogue catalogues"),
    ("program programs", "programme programmes"),
    ("traveled traveling traveler travelers", "travelled travelling traveller travellers"),
    ("canceled canceling", "cancelled cancelling"),
    ("labeled labeling", "labelled labelling"),
    ("fulfill fulfills fulfillment", "fulfil fulfils fulfilment"),
    ("enroll enrolls enrollment enrollments", "enrol enrols enrolment enrolments"),
    ("skillful", "skilful"),
    ("installment installments", "instalment instalments"),
    ("inquiry inquiries inquire inquired inquiring", "enquiry enquiries enquire enquired enquiring"),
    ("license licenses", "licence licences"),
    ("defense", "defence"),
    ("offense", "offence"),
    ("gray", "grey"),
    ("jewelry", "jewellery"),
    ("aluminum", "aluminium"),
    ("cozy", "cosy"),
    ("skeptical", "sceptical"),
    ("aging", "ageing"),
    ("pajamas", "pyjamas"),
    ("mom moms", "mum mums"),
    ("math", "maths"),
    ("gotten", ""),
    ("", "whilst amongst learnt spelt dreamt"),
]
# -ize in American spelling, -ise in British.
IZE_STEMS = ("organi apologi reali recogni speciali finali prioriti authori emphasi summari minimi "
             "maximi utili customi categori familiari memori sympathi critici analy paraly")
IZE_ENDINGS = "e|es|ed|ing|ation|ations|er|ers"
# A cheque is a payment in Britain; a check there is only a look at something.
CHEQUE_AS_CHECK = re.compile(r"\bby check\b|\bcheck (No\.|number)|\b(a|the|our|your|enclosed) check for "
                             r"(\[|\$|£|USD|GBP|\d)", re.IGNORECASE)
TITLE_STYLE = {
    "US": [(re.compile(r"\b(Mr|Mrs|Ms|Dr|Ltd|Inc|Corp)\b(?!\.)"), "written without a full stop (British style)")],
    "UK": [(re.compile(r"\b(Mr|Mrs|Ms|Dr|Ltd)\."), "written with a full stop (American style)")],
}
ANY_TITLE = re.compile(r"\b(Mr|Mrs|Ms|Dr|Ltd|Inc|Corp)\b")
# Turns of phrase one country writes and the other does not.
IDIOMS = [
    (re.compile(r"\b(meet|meets|met) with (me|you|him|her|them|us|\[)", re.IGNORECASE), "US", "meet"),
    (re.compile(r"\bon the weekend\b", re.IGNORECASE), "US", "at the weekend"),
    (re.compile(r"\bat the weekend\b", re.IGNORECASE), "UK", "on the weekend"),
    (re.compile(r"\b(would|'d) love (you|him|her|them|us) to\b", re.IGNORECASE), "UK", "would love for you to"),
]
NUMBER_ABBREVIATION = re.compile(r"\bno\. ?[0-9A-Z\[]")
# 分類：日本語の見出し, and the phrase's first words in brackets or nothing.
HEADING = re.compile(r"^[^：\s]+：\S.*?(?: \((?P<gist>[^()]+)\))?$")

# A template is a letter, an e-mail (its name says メール before the convention) or a card (its name
# says カード, or it is a seasonal greeting): each is laid out its own way.
CARD_FOLDER = "季節のあいさつ"
EMAIL_NAME = "メール"
CARD_NAME = "カード"
# A document that is not a letter (a statement of purpose is an essay under a title) needs no date
# line, salutation or closing.
DOCUMENT_NAMES = ("志望動機書",)
# A formal letter that encloses something says so under the signature; a friendly one need not.
ENCLOSES = re.compile(r"\benclos(e|es|ed|ing)\b", re.IGNORECASE)
ANY_ENCLOSURE_LINE = re.compile(r"^(Enclosures?|Encl?s?\.?):")
FORMAL_CLOSINGS = {"Sincerely,", "Sincerely yours,", "Yours sincerely,", "Yours faithfully,", "Respectfully,",
                   "Kind regards,", "Regards,", "Best regards,"}
ENCLOSURE_LINES = {
    "US": (re.compile(r"^Enclosures?: \S"), "Enclosure: ..."),
    "UK": (re.compile(r"^Enc\.: \S"), "Enc.: ..."),
}
# Each placeholder of a date has one meaning, and its own Japanese form.
PLACEHOLDERS = [("[Weekday]", "[曜日]"), ("[Day]", "[日]"), ("[Month]", "[月]"), ("[Year]", "[年]"),
                ("[Date]", "[日付]"), ("[Time]", "[時刻]")]
DAY_BESIDE_MONTH = re.compile(r"\[Month\],? \[Day\]|\[Day\] \[Month\]")
DATE_BESIDE_PART = re.compile(r"\[(Month|Day)\],? \[Date\]|\[Date\],? \[(Month|Day)\]")
LOWER_CASE_PLACEHOLDER = re.compile(r"\[[a-z][^\]]*\]")


def word_forms():
    """For each convention, the forms it does not write: (pattern, a test of the matched word or None,
    the form this convention writes instead)."""
    wrong = {"US": [], "UK": []}
    for pattern, us, uk in SPELLINGS:
        full = re.compile(r"\b" + pattern + r"\b", re.IGNORECASE)
        wrong["US"].append((full, lambda w: "ou" in w.lower(), us))
        wrong["UK"].append((full, lambda w: "ou" not in w.lower(), uk))
    for us_words, uk_words in WORD_PAIRS:
        for convention, words, other in (("US", uk_words, us_words), ("UK", us_words, uk_words)):
            for word in words.split():
                wrong[convention].append((re.compile(r"\b" + word + r"\b", re.IGNORECASE), None,
                                          other.split()[0] if other else ""))
    for stem in IZE_STEMS.split():
        for convention, letter, other in (("US", "s", "z"), ("UK", "z", "s")):
            pattern = re.compile(r"\b" + stem + letter + r"(" + IZE_ENDINGS + r")\b", re.IGNORECASE)
            wrong[convention].append((pattern, None, stem + other + "e"))
    return wrong


WRONG_FORMS = word_forms()


def foreign_forms(line, convention):
    """The words and styles in `line` that the other convention writes."""
    found = []
    for pattern, applies, counterpart in WRONG_FORMS[convention]:
        for match in pattern.finditer(line):
            if applies is None or applies(match.group(0)):
                hint = f" (write {counterpart!r})" if counterpart else ""
                found.append(f"{match.group(0)!r} is {'British' if convention == 'US' else 'American'}{hint}")
    if convention == "US" and re.search(r"\bcheques?\b", line, re.IGNORECASE):
        found.append("'cheque' is British (write 'check')")
    if convention == "UK" and CHEQUE_AS_CHECK.search(line):
        found.append("a payment by 'check' is American (write 'cheque')")
    for pattern, what in TITLE_STYLE[convention]:
        for match in pattern.finditer(line):
            found.append(f"{match.group(0)!r} {what}")
    for pattern, country, counterpart in IDIOMS:
        if country != convention:
            for match in pattern.finditer(line):
                found.append(f"{match.group(0)!r} is {'American' if country == 'US' else 'British'} "
                             f"(write {counterpart!r})")
    return found


def placeholder_faults(english):
    """What in one English line or phrase gives a placeholder of a date a second meaning."""
    found = []
    if english.count("[Day]") != len(DAY_BESIDE_MONTH.findall(english)):
        found.append("[Day] is the day of the month, beside [Month] (the day of the week is [Weekday])")
    if DATE_BESIDE_PART.search(english):
        found.append("[Date] is a whole date, not a day beside [Month] (write [Month] [Day] or [Day] [Month])")
    for match in LOWER_CASE_PLACEHOLDER.finditer(english):
        found.append(f"the placeholder {match.group(0)} is not in Title Case")
    if "※" in english:
        found.append("a usage note (※) belongs in the translation")
    return found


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


def template_kind(path):
    name = path.name[:-len(".etemp.txt")]
    if any(name.endswith(EMAIL_NAME + suffix) for suffix in CONVENTIONS):
        return "email"
    if CARD_NAME in name or path.parent.name == CARD_FOLDER:
        return "card"
    if any(document in name for document in DOCUMENT_NAMES):
        return "document"
    return "letter"


def template_convention(path, root, problems):
    relative = path.relative_to(root)
    if len(relative.parts) != 2:
        problems.append(f"{path}: not in one folder for its situation under {root}")
    name = path.name[:-len(".etemp.txt")]
    for suffix, convention in CONVENTIONS.items():
        if name.endswith(suffix):
            return convention
    problems.append(f"{path}: the name does not end in （米国式） or （英国式）")
    return None


def salutation_kind(line):
    if line.startswith(("Hi ", "Hello ")):
        return "first"
    if line.startswith("To Whom It May Concern"):
        return "unnamed"
    name = line[len("Dear "):-1]
    if TITLED.match(name):
        return "named"
    if set(re.findall(r"[A-Za-z]+", name)) & ROLES:
        return "unnamed"
    return "first"


def check_salutation_and_closing(path, lines, convention, problems):
    letter = lines[0::2]
    salutations = [k for k, line in enumerate(letter) if SALUTATION.match(line)]
    closings = [k for k, line in enumerate(letter) if line in CLOSINGS]
    if len(salutations) != 1 or len(closings) != 1:
        problems.append(f"{path}: {len(salutations)} salutation lines and {len(closings)} closing lines, "
                        "expected one of each")
        return
    salutation, closing = letter[salutations[0]], letter[closings[0]]
    where = f"{path}:{2 * closings[0] + 1}"
    if closings[0] < salutations[0]:
        problems.append(f"{where}: the closing comes before the salutation")
    written_by, needs, register = CLOSINGS[closing]
    kind = salutation_kind(salutation)
    if written_by and convention and written_by != convention:
        problems.append(f"{where}: {closing!r} is {'American' if written_by == 'US' else 'British'}")
    if needs and not (kind == needs or (needs == "formal" and kind in ("named", "unnamed"))):
        problems.append(f"{where}: {closing!r} does not answer {salutation!r}")
    if not NOTE.sub("", lines[2 * closings[0] + 1]).endswith(register):
        problems.append(f"{path}:{2 * closings[0] + 2}: the translation of {closing!r} does not end in {register}")
    punctuation = salutation[-1]
    at = f"{path}:{2 * salutations[0] + 1}"
    if convention == "UK" and punctuation != ",":
        problems.append(f"{at}: a British salutation ends with a comma")
    if convention == "US":
        formal = kind == "unnamed" or needs == "formal"
        if formal and punctuation != ":":
            problems.append(f"{at}: a formal American salutation ends with a colon")
        if kind == "first" and punctuation != ",":
            problems.append(f"{at}: a friendly salutation ends with a comma")


def check_date_line(path, lines, convention, kind, problems):
    subject = bool(lines) and lines[0].startswith("Subject: ")
    dated = [first for first in range(0, len(lines) - 1, 2) if DATE_LIKE.match(lines[first])
             or DATE_LIKE.match(lines[first + 1])]
    if kind == "email":
        if not subject:
            problems.append(f"{path}:1: an e-mail starts with its subject line (Subject: ...)")
        elif not lines[1].startswith("件名："):
            problems.append(f"{path}:2: the translation of the subject line does not start with 件名：")
        for first in dated:
            problems.append(f"{path}:{first + 1}: an e-mail has no date line")
        return
    if subject:
        problems.append(f"{path}:1: starts with a subject line, but the name does not end in "
                        f"{EMAIL_NAME}（米国式） or {EMAIL_NAME}（英国式）")
        return
    if kind == "card":
        for first in dated:
            problems.append(f"{path}:{first + 1}: a card has no date line")
        written = [first for first in range(0, len(lines), 2) if lines[first]]
        if written and not SALUTATION.match(lines[written[0]]):
            problems.append(f"{path}:{written[0] + 1}: a card has no address block: it starts with its salutation")
        return
    if not dated and kind != "document":
        problems.append(f"{path}: no date line")
    for first in dated:
        if convention is None:
            if (lines[first], lines[first + 1]) not in DATE_LINES.values():
                problems.append(f"{path}:{first + 1}: the date line shows neither the US nor the UK order")
            continue
        expected = DATE_LINES[convention]
        if (lines[first], lines[first + 1]) != expected:
            problems.append(f"{path}:{first + 1}: the date line does not show the {convention} order: "
                            f"write {expected[0]!r} / {expected[1]!r}")
    if len(dated) > 1:
        problems.append(f"{path}: {len(dated)} date lines")


def check_enclosure(path, lines, convention, kind, problems):
    letter = lines[0::2]
    notes = [k for k, line in enumerate(letter) if ANY_ENCLOSURE_LINE.match(line)]
    says = [k for k, line in enumerate(letter) if ENCLOSES.search(line) and k not in notes]
    if kind == "email":
        for k in says + notes:
            problems.append(f"{path}:{2 * k + 1}: an e-mail attaches (write 'attached'), it does not enclose")
        return
    closings = [k for k, line in enumerate(letter) if line in CLOSINGS]
    for k in notes:
        if convention and not ENCLOSURE_LINES[convention][0].match(letter[k]):
            problems.append(f"{path}:{2 * k + 1}: a {convention} enclosure line reads "
                            f"{ENCLOSURE_LINES[convention][1]!r}")
        if not lines[2 * k + 1].startswith("同封物："):
            problems.append(f"{path}:{2 * k + 2}: the translation of an enclosure line starts with 同封物：")
        if closings and k < closings[0]:
            problems.append(f"{path}:{2 * k + 1}: the enclosure line comes under the signature")
    formal = any(letter[k] in FORMAL_CLOSINGS for k in closings)
    if kind == "letter" and says and not notes and formal:
        form = ENCLOSURE_LINES[convention][1] if convention else "Enclosure: ..."
        problems.append(f"{path}:{2 * says[0] + 1}: the letter encloses something, but there is no "
                        f"enclosure line ({form!r}) under the signature")


def check_template(path, root, problems):
    lines = read_lines(path, problems)
    convention = template_convention(path, root, problems)
    kind = template_kind(path)
    check_count(path, lines, TEMPLATE_LINES, problems)
    for first in range(0, len(lines) - 1, 2):
        letter, translation = lines[first], lines[first + 1]
        if letter and not translation:
            problems.append(f"{path}:{first + 2}: letter line has no translation")
        if translation and not letter:
            problems.append(f"{path}:{first + 2}: translation of an empty letter line")
        if NUMBER_ABBREVIATION.search(letter):
            problems.append(f'{path}:{first + 1}: number written "no." (the house style is "No.")')
        for found in placeholder_faults(letter):
            problems.append(f"{path}:{first + 1}: {found}")
        for english, japanese in PLACEHOLDERS:
            if letter.count(english) != translation.count(japanese):
                problems.append(f"{path}:{first + 2}: {letter.count(english)} × {english} in the letter line, "
                                f"{translation.count(japanese)} × {japanese} in its translation")
        if convention is None:
            if foreign_forms(letter, "US") and foreign_forms(letter, "UK"):
                problems.append(f"{path}:{first + 1}: American and British forms in one line")
        else:
            for found in foreign_forms(letter, convention):
                problems.append(f"{path}:{first + 1}: {found} in a {convention} letter")
            pattern, what = DATE_ORDER[convention]
            if pattern.search(letter) and not DATE_LIKE.match(letter):
                problems.append(f"{path}:{first + 1}: a date written {what}")
    if len(lines) == TEMPLATE_LINES:
        check_date_line(path, lines, convention, kind, problems)
        letter = lines[0::2]
        if kind != "document" or any(SALUTATION.match(line) or line in CLOSINGS for line in letter):
            check_salutation_and_closing(path, lines, convention, problems)
        check_enclosure(path, lines, convention, kind, problems)
    return lines


def phrase_convention(heading):
    marks = [convention for mark, convention in PHRASE_MARKS.items() if mark in heading]
    return marks[0] if len(marks) == 1 else None


def phrase_country(phrase):
    """The country whose letters alone open or close with `phrase`, or None."""
    if phrase in CLOSINGS:
        return CLOSINGS[phrase][0]
    if SALUTATION.match(phrase) and phrase.endswith(":"):
        return "US"
    return None


def english_words(text):
    return re.findall(r"[a-z0-9']+", text.lower())


def gist_quotes(gist, phrase):
    """Whether the words of `gist` before any ... are the first words of `phrase`."""
    opening = english_words(re.split(r"\.\.\.|…", gist)[0])
    return bool(opening) and english_words(phrase)[:len(opening)] == opening


def check_dictionary(path, problems):
    lines = read_lines(path, problems)
    check_count(path, lines, DICTIONARY_LINES, problems)
    for first in range(0, len(lines) - 1, 2):
        heading, phrase = lines[first], lines[first + 1]
        shape = HEADING.match(heading)
        if not heading:
            problems.append(f"{path}:{first + 1}: empty heading")
        elif not shape:
            problems.append(f"{path}:{first + 1}: a heading reads 分類：日本語の見出し (the phrase's first words)")
        elif shape.group("gist") and not gist_quotes(shape.group("gist"), phrase):
            problems.append(f"{path}:{first + 1}: the English in brackets does not quote the phrase's first "
                            "words (quote them, or leave the brackets out)")
        if not phrase:
            problems.append(f"{path}:{first + 2}: empty phrase")
        if NUMBER_ABBREVIATION.search(phrase):
            problems.append(f'{path}:{first + 2}: number written "no." (the house style is "No.")')
        for found in placeholder_faults(phrase):
            problems.append(f"{path}:{first + 2}: {found}")
        convention = phrase_convention(heading)
        country = phrase_country(phrase)
        if convention:
            for found in foreign_forms(phrase, convention):
                problems.append(f"{path}:{first + 2}: {found} in a phrase marked {convention}")
            if country and country != convention:
                problems.append(f"{path}:{first + 2}: {phrase!r} is {'American' if country == 'US' else 'British'} "
                                f"in a phrase marked {convention}")
            continue
        # A phrase either country writes the same way says neither; any other says which it is.
        differs = foreign_forms(phrase, "US") + foreign_forms(phrase, "UK")
        if ANY_TITLE.search(phrase) or differs or country:
            problems.append(f"{path}:{first + 2}: the heading does not say （米） or （英）, but the phrase "
                            "is written one country's way")
    return lines


def normalised(text):
    return " ".join(text.lower().split())


def check_unique(kind, items, problems):
    """items: (where, text) pairs; each text once."""
    seen = {}
    for where, text in items:
        key = normalised(text)
        if key in seen:
            problems.append(f"{where}: the same {kind} as {seen[key]}")
        else:
            seen[key] = where


def check(data):
    problems = []
    root = data / "templates"
    templates = sorted(root.rglob("*.etemp.txt"))
    dictionaries = sorted((data / "dictionaries").rglob("*.edic.txt"))
    if not templates:
        problems.append(f"{root}: no templates found")
    if not dictionaries:
        problems.append(f"{data / 'dictionaries'}: no dictionaries found")
    letters, names, headings, phrases = [], [], [], []
    for path in templates:
        lines = check_template(path, root, problems)
        letters.append((path, "\n".join(lines[0::2])))
        names.append((path, path.name))
    for path in dictionaries:
        lines = check_dictionary(path, problems)
        headings += [(f"{path}:{first + 1}", lines[first]) for first in range(0, len(lines) - 1, 2) if lines[first]]
        phrases += [(f"{path}:{first + 2}", lines[first + 1]) for first in range(0, len(lines) - 1, 2)
                    if lines[first + 1]]
    check_unique("letter", letters, problems)
    check_unique("file name", names, problems)
    check_unique("heading", headings, problems)
    check_unique("phrase", phrases, problems)
    return problems, len(templates), len(dictionaries)


def main():
    # Paths and messages are Japanese whatever the locale this runs in.
    sys.stdout.reconfigure(encoding="utf-8")
    default = pathlib.Path(__file__).resolve().parent.parent / "data"
    data = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    problems, templates, dictionaries = check(data)
    if problems:
        print("\n".join(problems))
        return 1
    print(f"OK ({templates} templates, {dictionaries} dictionaries)")
    return 0


if __name__ == "__main__":
    sys.exit(main())

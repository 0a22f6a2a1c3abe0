#!/usr/bin/env python3
"""The content check finds each kind of fault in a small set of files planted in a temporary
folder, and nothing in the same files without the fault."""
import pathlib
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
import check_content  # noqa: E402

US_DATE = ("[Date, e.g. December 16, 2026]", "[日付：米国式で月・日・年の順（例：December 16, 2026）]")
UK_DATE = ("[Date, e.g. 16 December 2026]", "[日付：英国式で日・月・年の順（例：16 December 2026）]")

US_LETTER = [
    ("[Your Name]", "[差出人の氏名]"),
    US_DATE,
    ("", ""),
    ("Ms. Laura Carter", "ローラ・カーター様"),
    ("Brightwater Inc.", "ブライトウォーター社"),
    ("", ""),
    ("Dear Ms. Carter:", "カーター様"),
    ("", ""),
    ("Thank you for the catalog you sent on May 12.", "5月12日にお送りいただいたカタログをありがとうございました。"),
    ("We would like to order the chairs in the color shown on page 4.", "4ページの色の椅子を注文いたします。"),
    ("", ""),
    ("Sincerely,", "敬具（改まった結び）"),
    ("", ""),
    ("[Your Name]", "[差出人の氏名]"),
]
UK_LETTER = [
    ("[Your Name]", "[差出人の氏名]"),
    UK_DATE,
    ("", ""),
    ("Ms Laura Carter", "ローラ・カーター様"),
    ("Brightwater Ltd", "ブライトウォーター社"),
    ("", ""),
    ("Dear Ms Carter,", "カーター様"),
    ("", ""),
    ("Thank you for the catalogue you sent on 12 May.", "5月12日にお送りいただいたカタログをありがとうございました。"),
    ("We would like to order the chairs in the colour shown on page 4.", "4ページの色の椅子を注文いたします。"),
    ("", ""),
    ("Yours sincerely,", "敬具（改まった結び）"),
    ("", ""),
    ("[Your Name]", "[差出人の氏名]"),
]
EMAIL = [
    ("Subject: Our meeting on Friday", "件名：金曜日の打ち合わせ"),
    ("", ""),
    ("Hi Tom,", "トムさん"),
    ("", ""),
    ("Could we meet at ten instead of nine?", "9時ではなく10時にお会いできますか。"),
    ("", ""),
    ("Best wishes,", "それでは（親しい相手への結び）"),
    ("Ken", "ケン"),
]


def entries(count, start=1):
    return [(f"見出し：項目{k} (Item {k})", f"This is phrase number {k}.") for k in range(start, start + count)]


def text(pairs, total):
    lines = [line for pair in pairs for line in pair]
    lines += [""] * (total - len(lines))
    return "\n".join(lines) + "\n"


def replaced(pairs, old, new):
    return [new if pair == old else pair for pair in pairs]


class ContentCheck(unittest.TestCase):
    def setUp(self):
        self.folder = None
        self.reset()

    def reset(self):
        """Starts again from the sound files, in a new folder."""
        if self.folder:
            self.folder.cleanup()
        self.folder = tempfile.TemporaryDirectory()
        self.data = pathlib.Path(self.folder.name)
        self.templates = {
            "ビジネス/注文（米国式）.etemp.txt": US_LETTER,
            "ビジネス/注文（英国式）.etemp.txt": UK_LETTER,
            "電子メール/打ち合わせ（米国式）.etemp.txt": EMAIL,
        }
        self.dictionaries = {"基本.edic.txt": entries(50)}

    def tearDown(self):
        self.folder.cleanup()

    def problems(self):
        for name, pairs in self.templates.items():
            path = self.data / "templates" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text(pairs, check_content.TEMPLATE_LINES), encoding="utf-8")
        for name, pairs in self.dictionaries.items():
            path = self.data / "dictionaries" / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text(pairs, check_content.DICTIONARY_LINES), encoding="utf-8")
        problems, _, _ = check_content.check(self.data)
        return problems

    def assertFinds(self, expected):
        problems = self.problems()
        self.assertTrue(problems, "no problem found")
        for problem in problems:
            self.assertIn(expected, problem)

    def test_sound_files_pass(self):
        self.assertEqual(self.problems(), [])

    def test_mixed_spelling(self):
        for name, pair, fault, message in [
            ("ビジネス/注文（米国式）.etemp.txt", US_LETTER[9],
             "We would like to order the chairs in the colour shown on page 4.", "'colour' is British"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[8],
             "Thank you for the catalog you sent on 12 May.", "'catalog' is American"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[9],
             "We realize that the chairs in the colour shown on page 4 are popular.", "'realize' is American"),
            ("ビジネス/注文（米国式）.etemp.txt", US_LETTER[9],
             "We enclose a cheque for the chairs in the color shown on page 4.", "'cheque' is British"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[9],
             "We enclose a check for [Amount] for the chairs in the colour shown on page 4.", "by 'check' is American"),
        ]:
            with self.subTest(fault=fault):
                self.reset()
                self.templates[name] = replaced(self.templates[name], pair, (fault, pair[1]))
                self.assertFinds(message)

    def test_title_styles(self):
        for name, pair, fault, message in [
            ("ビジネス/注文（米国式）.etemp.txt", ("Ms. Laura Carter", "ローラ・カーター様"), "Ms Laura Carter",
             "without a full stop"),
            ("ビジネス/注文（米国式）.etemp.txt", ("Brightwater Inc.", "ブライトウォーター社"), "Brightwater Inc",
             "without a full stop"),
            ("ビジネス/注文（英国式）.etemp.txt", ("Brightwater Ltd", "ブライトウォーター社"), "Brightwater Ltd.",
             "with a full stop"),
        ]:
            with self.subTest(fault=fault):
                self.reset()
                self.templates[name] = replaced(self.templates[name], pair, (fault, pair[1]))
                self.assertFinds(message)

    def test_date_lines(self):
        for name, pair, fault, message in [
            ("ビジネス/注文（米国式）.etemp.txt", US_DATE, ("[Date]", "[日付]"), "does not show the US order"),
            ("ビジネス/注文（米国式）.etemp.txt", US_DATE, UK_DATE, "does not show the US order"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_DATE, (UK_DATE[0], US_DATE[1]), "does not show the UK order"),
            ("ビジネス/注文（米国式）.etemp.txt", US_DATE, ("", ""), "no date line"),
            ("電子メール/打ち合わせ（米国式）.etemp.txt", ("", ""), US_DATE, "an e-mail has no date line"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[8],
             ("Thank you for the catalogue you sent on May 12.", UK_LETTER[8][1]), "month before day"),
        ]:
            with self.subTest(fault=fault):
                self.reset()
                pairs = self.templates[name]
                at = pairs.index(pair)
                self.templates[name] = pairs[:at] + [fault] + pairs[at + 1:]
                self.assertFinds(message)

    def test_closings(self):
        for name, pair, fault, message in [
            ("ビジネス/注文（米国式）.etemp.txt", US_LETTER[11], ("Love,", "愛をこめて（家族や親しい友人への結び）"),
             "does not answer"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[11], ("Yours faithfully,", "敬具（改まった結び、宛名が分からないとき）"),
             "does not answer"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[11], ("Sincerely,", "敬具（改まった結び）"), "is American"),
            ("ビジネス/注文（米国式）.etemp.txt", US_LETTER[11], ("Sincerely,", "敬具"), "does not end in （改まった結び）"),
            ("ビジネス/注文（米国式）.etemp.txt", US_LETTER[6], ("Dear Ms. Carter,", "カーター様"), "ends with a colon"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[6], ("Dear Ms Carter:", "カーター様"), "ends with a comma"),
            ("ビジネス/注文（米国式）.etemp.txt", US_LETTER[11], ("", ""), "0 closing lines"),
        ]:
            with self.subTest(fault=fault):
                self.reset()
                self.templates[name] = replaced(self.templates[name], pair, fault)
                self.assertFinds(message)

    def test_files_and_places(self):
        with self.subTest("outside a folder"):
            self.templates["注文（米国式）.etemp.txt"] = self.templates.pop("ビジネス/注文（米国式）.etemp.txt")
            self.assertFinds("not in one folder")
        with self.subTest("no convention in the name"):
            self.reset()
            self.templates["ビジネス/注文.etemp.txt"] = self.templates.pop("ビジネス/注文（米国式）.etemp.txt")
            self.assertFinds("does not end in （米国式） or （英国式）")
        with self.subTest("no code page 932 form"):
            self.reset()
            pair = US_LETTER[9]
            self.templates["ビジネス/注文（米国式）.etemp.txt"] = replaced(US_LETTER, pair, (pair[0], pair[1] + "\u2014"))
            self.assertFinds("has no code page 932 form")
        with self.subTest("the same letter twice"):
            self.reset()
            self.templates["個人・友人/別の名前（米国式）.etemp.txt"] = US_LETTER
            self.assertFinds("the same letter as")

    def test_dictionaries(self):
        with self.subTest("an unmarked British phrase"):
            self.dictionaries["基本.edic.txt"][4] = ("見出し：色 (Colour)", "What colour would you like?")
            self.assertFinds("does not say （米） or （英）")
        with self.subTest("a title in an unmarked phrase"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("見出し：敬辞 (Dear Mr)", "Dear Mr [Surname],")
            self.assertFinds("does not say （米） or （英）")
        with self.subTest("a marked phrase of the other side"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("見出し：お詫び（英） (Apology)", "We apologize for the delay.")
            self.assertFinds("'apologize' is American")
        with self.subTest("the same phrase in two dictionaries"):
            self.reset()
            self.dictionaries["他.edic.txt"] = entries(49, 100) + [("見出し：別 (Other)", "This is phrase number 7.")]
            self.assertFinds("the same phrase as")
        with self.subTest("a heading without its English gist"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("見出し：項目5", "This is phrase number 5.")
            self.assertFinds("a heading reads")


if __name__ == "__main__":
    unittest.main()

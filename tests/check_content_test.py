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

US_DATE = ("[Date, e.g. December 16, 2027]", "[日付：米国式で月・日・年の順（例：December 16, 2027）]")
UK_DATE = ("[Date, e.g. 16 December 2027]", "[日付：英国式で日・月・年の順（例：16 December 2027）]")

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
    ("Sincerely,", "敬具（改まった結び）　※この下に3～4行あけて署名します"),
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
CARD = [
    ("Dear Fiona,", "フィオナへ"),
    ("", ""),
    ("Happy Christmas! I've enclosed a photo of our new puppy.", "メリークリスマス！うちの新しい子犬の写真を入れておいたよ。"),
    ("", ""),
    ("Love,", "愛をこめて（家族や親しい友人への結び）"),
    ("Ken", "ケン"),
]


def entries(count, start=1):
    return [(f"見出し：項目{k} (This is ...)", f"This is phrase number {k}.") for k in range(start, start + count)]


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
            "ビジネス/打ち合わせメール（米国式）.etemp.txt": EMAIL,
            "季節のあいさつ/クリスマスカード（英国式）.etemp.txt": CARD,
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
             "We are sending a cheque for the chairs in the color shown on page 4.", "'cheque' is British"),
            ("ビジネス/注文（英国式）.etemp.txt", UK_LETTER[9],
             "We are sending a check for [Amount] for the chairs in the colour shown on page 4.", "by 'check' is American"),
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
            ("ビジネス/打ち合わせメール（米国式）.etemp.txt", ("", ""), US_DATE, "an e-mail has no date line"),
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
            self.dictionaries["基本.edic.txt"][4] = ("見出し：色 (What colour ...)", "What colour would you like?")
            self.assertFinds("does not say （米） or （英）")
        with self.subTest("a title in an unmarked phrase"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("見出し：敬辞 (Dear Mr)", "Dear Mr [Surname],")
            self.assertFinds("does not say （米） or （英）")
        with self.subTest("a marked phrase of the other side"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("見出し：お詫び（英） (We apologize ...)", "We apologize for the delay.")
            self.assertFinds("'apologize' is American")
        with self.subTest("the same phrase in two dictionaries"):
            self.reset()
            self.dictionaries["他.edic.txt"] = entries(49, 100) + [("見出し：別", "This is phrase number 7.")]
            self.assertFinds("the same phrase as")
        with self.subTest("a heading without its category"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("項目5 (This is)", "This is phrase number 5.")
            self.assertFinds("a heading reads")
        with self.subTest("a gist that does not quote the phrase"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("見出し：項目5 (Number five)", "This is phrase number 5.")
            self.assertFinds("does not quote the phrase's first words")

    def test_headings_with_and_without_gist_pass(self):
        for heading in ["見出し：項目5", "見出し：項目5 (This is phrase ...)", "見出し：項目5 (This is phrase number 5.)",
                        "見出し：項目5（ていねい） (This is ...)"]:
            with self.subTest(heading=heading):
                self.reset()
                self.dictionaries["基本.edic.txt"][4] = (heading, "This is phrase number 5.")
                self.assertEqual(self.problems(), [])

    def test_one_country_phrases(self):
        for entry, message in [
            (("結語：結び (Sincerely)", "Sincerely,"), "does not say （米） or （英）"),
            (("敬辞：宛名 (Dear ...)", "Dear [Surname]:"), "does not say （米） or （英）"),
            (("お礼：面会 (Thank you)", "Thank you for taking the time to meet with me."), "does not say （米） or （英）"),
            (("予定：週末 (We are)", "We are closed at the weekend."), "does not say （米） or （英）"),
            (("招待：パーティー (We would)", "We would love you to come."), "does not say （米） or （英）"),
            (("結語：結び（英） (Sincerely)", "Sincerely,"), "is American in a phrase marked UK"),
            (("結語：結び（米） (Cheers)", "Cheers,"), "is British in a phrase marked US"),
            (("予定：週末（英） (We are)", "We are closed on the weekend."), "'on the weekend' is American"),
        ]:
            with self.subTest(phrase=entry[1]):
                self.reset()
                self.dictionaries["基本.edic.txt"][4] = entry
                self.assertFinds(message)
        for entry in [("日程：面会 (Could we)", "Could we arrange a meeting with you next week?"),
                      ("結語：結び（英） (Cheers)", "Cheers,"), ("結語：結び (Regards)", "Regards,")]:
            with self.subTest(sound=entry[1]):
                self.reset()
                self.dictionaries["基本.edic.txt"][4] = entry
                self.assertEqual(self.problems(), [])

    def test_placeholders(self):
        us, line = "ビジネス/注文（米国式）.etemp.txt", US_LETTER[8]
        for fault, message in [
            (("Thank you for the catalog you sent on [Day].", "[日]にお送りいただいたカタログをありがとうございました。"),
             "[Day] is the day of the month"),
            (("Thank you for the catalog you sent on [Month] [Date].",
              "[月][日付]にお送りいただいたカタログをありがとうございました。"), "[Date] is a whole date"),
            (("Thank you for the catalog you sent on [Month] [Day].", "[月]にお送りいただいたカタログをありがとうございました。"),
             "1 × [Day] in the letter line, 0 × [日] in its translation"),
            (("Thank you for the catalog you sent on [Weekday].", "お送りいただいたカタログをありがとうございました。"),
             "× [Weekday] in the letter line"),
            (("Thank you for the [item] you sent.", "お送りいただいた[品物]をありがとうございました。"), "not in Title Case"),
            (("Thank you for the catalog. ※", "カタログをありがとうございました。"), "belongs in the translation"),
        ]:
            with self.subTest(fault=fault[0]):
                self.reset()
                self.templates[us] = replaced(self.templates[us], line, fault)
                self.assertFinds(message)
        with self.subTest("a day of the week and of the month, each with its own form"):
            self.reset()
            self.templates[us] = replaced(self.templates[us], line, (
                "Thank you for the catalog you sent on [Weekday], [Month] [Day].",
                "[月][日]（[曜日]）にお送りいただいたカタログをありがとうございました。"))
            self.assertEqual(self.problems(), [])
        with self.subTest("a phrase with [Day] for the day of the week"):
            self.reset()
            self.dictionaries["基本.edic.txt"][4] = ("日程：日時 (Would)", "Would [Day] suit you?")
            self.assertFinds("[Day] is the day of the month")

    def test_enclosures(self):
        us, uk = "ビジネス/注文（米国式）.etemp.txt", "ビジネス/注文（英国式）.etemp.txt"
        encloses = ("We enclose our order form.", "注文書を同封いたします。")
        for name, note, message in [
            (us, None, "no enclosure line ('Enclosure: ...')"),
            (uk, None, "no enclosure line ('Enc.: ...')"),
            (us, ("Enc.: Order form", "同封物：注文書"), "a US enclosure line reads 'Enclosure: ...'"),
            (uk, ("Enclosure: Order form", "同封物：注文書"), "a UK enclosure line reads 'Enc.: ...'"),
            (uk, ("Encs.: Order form, price list", "同封物：注文書、価格表"), "a UK enclosure line reads 'Enc.: ...'"),
            (us, ("Enclosure: Order form", "注文書"), "starts with 同封物："),
        ]:
            with self.subTest(name=name, note=note):
                self.reset()
                pairs = self.templates[name]
                self.templates[name] = pairs[:9] + [encloses] + pairs[10:] + ([note] if note else [])
                self.assertFinds(message)
        for name, note in [(us, ("Enclosure: Order form", "同封物：注文書")),
                           (us, ("Enclosures: Order form, price list", "同封物：注文書、価格表")),
                           (uk, ("Enc.: Order form", "同封物：注文書")),
                           (uk, ("Enc.: Order form, price list", "同封物：注文書、価格表"))]:
            with self.subTest(sound=note[0]):
                self.reset()
                pairs = self.templates[name]
                self.templates[name] = pairs[:9] + [encloses] + pairs[10:] + [note]
                self.assertEqual(self.problems(), [])
        with self.subTest("the enclosure line above the closing"):
            self.reset()
            pairs = self.templates[us]
            self.templates[us] = pairs[:9] + [encloses, ("Enclosure: Order form", "同封物：注文書")] + pairs[10:]
            self.assertFinds("comes under the signature")
        with self.subTest("an e-mail that encloses"):
            self.reset()
            email = "ビジネス/打ち合わせメール（米国式）.etemp.txt"
            self.templates[email] = replaced(EMAIL, EMAIL[4], ("I enclose the agenda.", "議題を同封します。"))
            self.assertFinds("an e-mail attaches")

    def test_cards_and_emails(self):
        card = "季節のあいさつ/クリスマスカード（英国式）.etemp.txt"
        for name, pairs, message in [
            (card, [("[Your Address]", "[差出人の住所]")] + CARD, "a card has no address block"),
            (card, CARD[:2] + [UK_DATE] + CARD[2:], "a card has no date line"),
            ("個人・友人/誕生日カード（英国式）.etemp.txt", CARD[:2] + [UK_DATE] + CARD[2:], "a card has no date line"),
            ("ビジネス/打ち合わせ（米国式）.etemp.txt", EMAIL, "the name does not end in メール"),
            ("ビジネス/打ち合わせメール（米国式）.etemp.txt", replaced(US_LETTER, US_DATE, ("", "")),
             "an e-mail starts with its subject line"),
        ]:
            with self.subTest(name=name, message=message):
                self.reset()
                self.templates.pop(card) if name == card else None
                self.templates.pop("ビジネス/打ち合わせメール（米国式）.etemp.txt")
                self.templates[name] = pairs
                self.assertFinds(message)
        with self.subTest("a card elsewhere, named as one, without a date line"):
            self.reset()
            self.templates["個人・友人/誕生日カード（英国式）.etemp.txt"] = self.templates.pop(card)
            self.assertEqual(self.problems(), [])
        with self.subTest("a statement of purpose: a title, no date, no salutation"):
            self.reset()
            self.templates["留学・ホームステイ/志望動機書（米国式）.etemp.txt"] = [
                ("Statement of Purpose", "志望動機書"), ("", ""),
                ("I want to study urban planning because my town flooded.", "町が水害にあったので、都市計画を学びたいと考えています。")]
            self.assertEqual(self.problems(), [])
        with self.subTest("a letter of the same words is not a statement of purpose"):
            self.reset()
            self.templates["留学・ホームステイ/志望の手紙（米国式）.etemp.txt"] = [
                ("Statement of Purpose", "志望動機書"), ("", ""),
                ("I want to study urban planning because my town flooded.", "町が水害にあったので、都市計画を学びたいと考えています。")]
            problems = self.problems()
            self.assertTrue(any("no date line" in problem for problem in problems), problems)
            self.assertTrue(any("0 salutation lines" in problem for problem in problems), problems)
        with self.subTest("a letter in the card folder still is a card"):
            self.reset()
            self.templates[card] = self.templates.pop("ビジネス/注文（英国式）.etemp.txt")
            self.assertFinds("a card has")


if __name__ == "__main__":
    unittest.main()

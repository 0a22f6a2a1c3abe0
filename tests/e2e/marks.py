#!/usr/bin/python3
"""The letter's grammar marks in a real X session, as session.py runs it: the context menu on a
mark is opened with the mouse and read through the accessibility bridge, and its entries chosen
with the keys.

Usage: marks.py PATH-TO-CORVANA [unittest arguments]."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402
from session import key, wait_for  # noqa: E402

IGNORE_RULE = 'このルールを無視'
DISCUSS_ABOUT = 'discuss は他動詞なので、後に前置詞を付けずに目的語を続けます'


class GrammarMenu(session.FocusTest):
    """The menu is read from the menu item that gets the focus, as a screen reader reads it."""

    focused_item = session.LookupMenus.focused_item
    menu_entries = session.LookupMenus.menu_entries
    text_field = session.LookupMenus.text_field
    right_click = session.LookupMenus.right_click
    save_and_read = session.LookupMenus.save_and_read

    def open_menu(self, field, offset):
        """Right-clicks the character at `offset` once the grammar rules are in, and goes to the
        menu's first entry with the Down key; gives the focused entry and all the entries."""
        def opened():
            self.focused.clear()
            self.right_click(field, offset)
            time.sleep(0.5)
            key('Down')
            item, entries = self.menu_entries()
            if IGNORE_RULE not in entries:
                key('Escape')
                time.sleep(1)
                return None
            return item, entries
        return wait_for('the grammar rules to be read', opened, timeout=120, step=0.5)

    def test_suggestion_from_the_menu_on_a_mark(self):
        self.write('letter.txt', b'We will discuss about the plan.\r\n')
        self.start(self.path('letter.txt'))
        memo = self.text_field('We will')
        item, entries = self.open_menu(memo, 18)
        # The suggestion, the explanation (which takes no focus), the rule to ignore.
        self.assertEqual(entries[:3], ['discuss', DISCUSS_ABOUT, IGNORE_RULE])
        self.assertEqual(item.name, 'discuss')
        self.focused.clear()
        key('Down')
        self.assertEqual(self.focused_item().name, IGNORE_RULE)
        key('Up')
        key('Return')
        self.program.wait_for_no_dialog()
        self.assertEqual(self.save_and_read('letter.txt'), b'We will discuss the plan.\r\n')
        key('ctrl+z')
        self.assertEqual(self.save_and_read('letter.txt'), b'We will discuss about the plan.\r\n')

        # The rule ignored: the menu on the same words has none of its entries.
        self.open_menu(memo, 18)
        self.focused.clear()
        key('Down')
        self.assertEqual(self.focused_item().name, IGNORE_RULE)
        key('Return')
        self.program.wait_for_no_dialog()
        self.focused.clear()
        self.right_click(memo, 18)
        time.sleep(0.5)
        key('Down')
        item, entries = self.menu_entries()
        self.assertNotIn(IGNORE_RULE, entries)
        self.assertNotIn(DISCUSS_ABOUT, entries)
        key('Escape')
        self.program.wait_for_no_dialog()


if __name__ == '__main__':
    session.main()

#!/usr/bin/python3
"""The built program in a real X session: Xvfb, the openbox window manager, real keys through
xdotool, windows found through the X server and the texts of dialogs read through AT-SPI.

Usage: session.py PATH-TO-CORVANA [unittest arguments]. Starts its own X server, window manager
and D-Bus session bus (with the accessibility bus) and stops them when done."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import unicodedata
import warnings

PROGRAM = None
MAIN_TITLE = 'Corvana -version 1.0-'
SAVE_QUESTION = 'ファイルが変更されています。保存しますか？'
SAVE_CAPTION = 'ファイルの保存'


def wait_for(what, condition, timeout=20.0, step=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError('timed out waiting for ' + what)
        time.sleep(step)


class XSession:
    """Xvfb with openbox on a display number of its own."""

    def __init__(self):
        self.processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1280x1024x24',
                                 '-nolisten', 'tcp', '-noreset'],
                                pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError('Xvfb did not start')
        os.environ['DISPLAY'] = ':' + number
        self.processes.append(subprocess.Popen(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        try:
            wait_for('the window manager', lambda: 'window id' in run(['xprop', '-root', '_NET_SUPPORTING_WM_CHECK'],
                                                                        check=False))
        except Exception:
            self.close()
            raise

    def close(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def run(command, check=True):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if check and result.returncode != 0:
        raise AssertionError('%s failed' % ' '.join(command))
    return result.stdout


def key(*keys):
    run(['xdotool', 'key', '--delay', '60'] + list(keys))
    time.sleep(0.3)


def type_text(text):
    run(['xdotool', 'type', '--delay', '60', text])


def visible_windows(pid):
    """The program's mapped windows, by X window id."""
    out = run(['xdotool', 'search', '--all', '--onlyvisible', '--pid', str(pid), '--name', ''], check=False)
    return [int(w) for w in out.split()]


def window_name(window):
    return run(['xdotool', 'getwindowname', str(window)], check=False).strip()


def accessible_app(pid):
    import pyatspi
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def descendants(node):
    found = []
    stack = [node]
    while stack:
        current = stack.pop()
        try:
            children = list(current)
        except Exception:
            continue
        for child in children:
            if child is not None:
                found.append(child)
                stack.append(child)
    return found


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ''


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return None


def pump(seconds):
    """Takes in the accessibility bridge's events for `seconds`."""
    from gi.repository import GLib
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(0.05)


class CompleterPopup:
    """The name box's completer popup. Qt leaves popups out of the accessible tree, so the popup's
    list is taken from the bridge's event as it shows: a list with no parent. Its children are the
    cells of the completions, a row of them per entry."""

    def __init__(self):
        import pyatspi
        self.node = None
        pyatspi.Registry.registerEventListener(self._showing, 'object:state-changed:showing')

    def close(self):
        import pyatspi
        pyatspi.Registry.deregisterEventListener(self._showing, 'object:state-changed:showing')

    def _showing(self, event):
        try:
            if event.detail1 and role(event.source) == 'list' and event.source.parent is None:
                self.node = event.source
        except Exception:
            pass

    def shown(self):
        import pyatspi
        pump(0)
        try:
            return self.node is not None and self.node.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def entries(self):
        """The names the popup shows, none when it is hidden. A list being refilled reads blank for
        a moment, so the names are read until the bridge has them all."""
        def read():
            if not self.shown():
                return ([],)
            try:
                columns = max(self.node.queryTable().nColumns, 1)
                names = [self.node.getChildAtIndex(i).name for i in range(0, self.node.childCount, columns)]
            except Exception:
                return None
            return (names,) if all(names) else None
        return wait_for('the popup entries', read, timeout=5)[0]


class Dialog:
    """A dialog of the program as the accessibility bridge shows it."""

    def __init__(self, node):
        self.node = node
        self.title = node.name
        nodes = descendants(node)
        self.labels = [n.name for n in nodes if role(n) == 'label' and n.name]
        self.combo_boxes = [n.name for n in nodes if role(n) == 'combo box']
        self.buttons = [n.name for n in nodes if role(n) == 'push button']
        self.texts = [text_of(n) for n in nodes if role(n) == 'text']


class Program:
    def __init__(self, folder, *arguments, environment=None, focused=True):
        env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_ACCESSIBILITY='1', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
                   LANG='C.UTF-8', LC_ALL='C.UTF-8')
        env.update(environment or {})
        self.process = subprocess.Popen([PROGRAM] + list(arguments), cwd=folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.main = wait_for('the main window', self._main_window)
        if focused:
            wait_for('the main window to have the focus', lambda: self._focused() == self.main)

    def _main_window(self):
        for window in visible_windows(self.process.pid):
            if window_name(window) == MAIN_TITLE:
                return window
        return None

    def _focused(self):
        out = run(['xdotool', 'getwindowfocus'], check=False).strip()
        return int(out) if out.isdigit() else None

    def other_windows(self):
        """Mapped windows of the program besides the main window: dialogs, popups, tool tips."""
        return [w for w in visible_windows(self.process.pid) if w != self.main]

    def dialog(self, title=None):
        """The dialog showing now, if any."""
        app = accessible_app(self.process.pid)
        if app is None:
            return None
        for node in descendants(app):
            if role(node) in ('dialog', 'alert') and (title is None or node.name == title):
                try:
                    if not node.getState().contains(__import__('pyatspi').STATE_SHOWING):
                        continue
                except Exception:
                    continue
                return Dialog(node)
        return None

    def wait_for_dialog(self, title=None):
        return wait_for('a dialog' if title is None else 'the dialog ' + title, lambda: self.dialog(title))

    def shows(self, start):
        """Whether a text or a list entry of the program begins with `start`."""
        app = accessible_app(self.process.pid)
        return app is not None and any((text_of(n) if role(n) == 'text' else n.name or '').startswith(start)
                                       for n in descendants(app) if role(n) in ('text', 'list item'))

    def wait_for_no_dialog(self):
        try:
            wait_for('the dialog to close', lambda: not self.other_windows(), timeout=10)
        except AssertionError:
            left = [window_name(w) for w in self.other_windows()]
            raise AssertionError('windows still mapped after the dialog closed: %r' % left) from None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class SessionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='corvana-e2e-')
        # Letters left unsaved by a killed program stay with the test that made them.
        self.state = tempfile.mkdtemp(prefix='corvana-e2e-state-')
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        shutil.rmtree(self.state, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), 'wb') as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), 'rb') as f:
            return f.read()

    def start(self, *arguments, environment=None, focused=True):
        """`focused`: wait until the main window has the focus (no box at start)."""
        self.program = Program(self.folder, *arguments, environment=dict({'XDG_STATE_HOME': self.state}, **(environment or {})),
                               focused=focused)
        return self.program

    def menu(self, menu_key, item_key):
        key('alt+' + menu_key)
        key(item_key)

    def assert_typing_saved_into(self, name):
        """A key typed now reaches the letter opened from `name` ("Dear Tom,"), and Ctrl+S saves it there."""
        key('Z')
        key('ctrl+s')
        wait_for('the letter saved', lambda: self.read(name) != b'Dear Tom,\r\n', timeout=5)
        self.assertEqual(self.read(name), b'ZDear Tom,\r\n')

    def without_printers(self):
        """The environment of a machine with no print scheduler at all: CUPS_SERVER names a socket
        nobody serves, so the print dialog offers the PDF printer."""
        return {'CUPS_SERVER': self.path('no-cups.sock')}

    def print_to_pdf(self, program):
        """File > Print, OK to the question, Print in the print dialog, which must be on the PDF
        printer; returns the PDF file's save dialog."""
        self.menu('f', 'p')
        question = program.wait_for_dialog('ファイルの印刷')
        self.assertIn('印刷を開始します。よろしいですか？', question.labels)
        key('Return')
        dialog = wait_for('the print dialog', lambda: self._print_dialog(program))
        self.assertEqual([c for c in dialog.combo_boxes if 'PDF' in (c or '')], ['PDF ファイル'])
        key('Return')
        return program.wait_for_dialog('PDF ファイルに印刷')

    def _print_dialog(self, program):
        dialog = program.wait_for_dialog()
        return dialog if any('PDF' in (c or '') for c in dialog.combo_boxes) else None

    def open_with_enter(self, path):
        """File > Open, the path typed as a user types it (with a pause that lets the name box's
        completer pop up), then Enter."""
        self.menu('f', 'o')
        self.program.wait_for_dialog()
        type_text(path[:-4])
        time.sleep(1.5)
        type_text(path[-4:])
        key('Return')


class FocusTest(SessionTest):
    """A test that hears, in self.focused, the accessible objects whose focus changed, as a screen
    reader does; with only_gained, only those that gained it."""

    only_gained = False

    def setUp(self):
        super().setUp()
        import pyatspi
        self.focused = []
        self.listener = lambda event: self.focused.append(event.source) if event.detail1 or not self.only_gained else None
        pyatspi.Registry.registerEventListener(self.listener, 'object:state-changed:focused')

    def tearDown(self):
        import pyatspi
        pyatspi.Registry.deregisterEventListener(self.listener, 'object:state-changed:focused')
        super().tearDown()


class FileDialogs(SessionTest):
    def test_enter_leaves_no_popup_and_the_next_key_reaches_the_letter(self):
        letter = self.write('first.txt', b'Dear Tom,\r\n')
        program = self.start()
        self.open_with_enter(letter)
        program.wait_for_no_dialog()
        # The folder's listing arrives after the dialog has closed: once the letter has taken a key
        # and saved it, nothing may have popped up over it.
        self.assert_typing_saved_into('first.txt')
        leftovers = [window_name(w) for w in program.other_windows()]
        self.assertEqual(leftovers, [])

    def test_every_showing_takes_a_typed_path_with_one_return(self):
        """Three showings of each file dialog, each taking a full path typed at a person's pace
        and one Return: the second in the first one's folder, the third in a folder below it. Each
        folder on the way is the only entry of its parent, so that their rows line up in what the
        dialog keeps of them from one showing to the next."""
        places = ('a/b/one', 'a/b/two', 'a/b/c/three')
        shows_heading = lambda path: wait_for('the lines read', lambda: self.program.shows('Heading ' + os.path.basename(path)))
        kinds = [
            # folder, title, opens the dialog, extension, waits for what the chosen file did
            ('open', '開く', lambda: self.menu('f', 'o'), 'txt',
             lambda path: wait_for('the letter', lambda: self.program.shows(self.read(path).decode().rstrip()))),
            ('save', 'Save AS', lambda: self.menu('f', 'a'), 'txt',
             lambda path: wait_for('the letter saved', lambda: self.read(path) == b'Letter three\r\n')),
            ('pdf', 'PDF ファイルに印刷', lambda: self.print_to_pdf(self.program), 'pdf',
             lambda path: wait_for('the PDF', lambda: os.path.exists(path) and self.read(path).startswith(b'%PDF'))),
            ('dictionary', '開く', lambda: key('ctrl+l'), 'edic', shows_heading),
            ('template', '開く', self.load_template, 'etemp', shows_heading),
        ]
        for folder, _, _, extension, _ in kinds:
            os.makedirs(self.path(folder + '/a/b/c'))
            for place in places:
                name = '%s/%s.%s' % (folder, place, extension)
                if extension == 'txt':
                    # letters to open, and letters that Save As replaces without asking
                    self.write(name, b'Letter %s\r\n' % os.path.basename(place).encode() if folder == 'open' else b'old\r\n')
                elif extension != 'pdf':
                    pairs = ['Heading ' + os.path.basename(name), '見出し', 'Line', '行']
                    self.write(name, '\r\n'.join(pairs * 10).encode('cp932') + b'\r\n')
        self.popup = CompleterPopup()
        self.addCleanup(self.popup.close)
        self.start(environment=self.without_printers())
        for folder, title, show, extension, check in kinds:
            for place in places:
                with self.subTest(dialog=folder, file=place):
                    path = self.path('%s/%s.%s' % (folder, place, extension))
                    show()
                    self.choose_typed(title, path)
                    check(path)

    def load_template(self):
        """Template > Open, answering No when the letter that the last template made is to be saved."""
        key('ctrl+t')
        if self.program.wait_for_dialog().title == SAVE_CAPTION:
            key('n')

    def choose_typed(self, title, path):
        """Types the full `path` over whatever the name box of the dialog `title` holds and presses
        Return once. The dialog must close on it, and the completer may offer only names in the
        typed folder that begin with the typed name."""
        dialog = self.program.wait_for_dialog(title)
        self.assertEqual(self.popup.entries(), [], 'the completer is up before anything was typed')
        box = next(n for n in descendants(dialog.node) if role(n) == 'text')
        key('ctrl+a')
        run(['xdotool', 'type', '--delay', '80', path])
        wait_for('the name box to hold the path', lambda: text_of(box) == path, timeout=10)
        folder, name = os.path.split(path)
        offered = self.popup.entries()
        self.assertLessEqual(set(offered), {entry for entry in os.listdir(folder) if entry.startswith(name)},
                             'the completer offers %r for %s' % (offered, path))
        key('Return')
        try:
            wait_for('the dialog to close', lambda: not self.program.dialog(title), timeout=5)
        except AssertionError:
            left = text_of(box), self.popup.entries()
            while self.program.dialog(title):
                key('Escape')
            self.fail('one Return left the dialog open, its name box holding %r and the completer offering %r' % left)
        self.program.wait_for_no_dialog()

    def test_save_as_name_box_after_open_and_after_new(self):
        letter = self.write('first.txt', b'first\r\n')
        program = self.start()
        self.open_with_enter(letter)
        program.wait_for_no_dialog()

        self.menu('f', 'a')
        dialog = program.wait_for_dialog('Save AS')
        self.assertIn('first.txt', dialog.texts)
        key('Escape')
        program.wait_for_no_dialog()

        self.menu('f', 'n')
        type_text('second')
        key('ctrl+s')
        dialog = program.wait_for_dialog('Save AS')
        self.assertNotIn('first.txt', dialog.texts)
        self.assertEqual([t for t in dialog.texts if t], [])
        key('Return')
        # Return with the name box empty saves nothing: the dialog is still there and takes the next key.
        type_text('kept')
        wait_for('the name box to take a key', lambda: 'kept' in program.wait_for_dialog('Save AS').texts, timeout=10)
        key('Escape')
        program.wait_for_no_dialog()
        self.assertEqual(self.read('first.txt'), b'first\r\n')
        self.assertEqual(sorted(os.listdir(self.folder)), ['first.txt'])


class Desktop(SessionTest):
    def test_letter_opened_from_the_command_line(self):
        letter = self.write('letter.txt', b'Dear Tom,\r\n')
        self.start(letter)
        self.assert_typing_saved_into('letter.txt')

    def test_dropped_file_opened(self):
        import xdnd
        letter = self.write('dropped.txt', b'Dear Tom,\r\n')
        program = self.start()
        geometry = dict(line.split('=') for line in
                        run(['xdotool', 'getwindowgeometry', '--shell', str(program.main)]).split())
        x, y = int(geometry['X']) + 200, int(geometry['Y']) + 150   # over the letter
        self.assertTrue(xdnd.drop_files(program.main, [letter], x, y), 'the window refused the drop')
        self.assert_typing_saved_into('dropped.txt')


class Recovery(SessionTest):
    def test_letter_of_a_terminated_program_is_offered_at_the_next_start(self):
        """Typed, then ended by SIGTERM as a logout ends it: the program ends at once, and the next
        start offers the letter; Yes brings it back under its name, and Save writes it there."""
        self.write('letter.txt', b'Dear Tom,\r\n')
        program = self.start(self.path('letter.txt'))
        type_text('Hello ')
        program.process.terminate()
        self.assertEqual(program.process.wait(timeout=30), 0)
        program = self.start(focused=False)
        box = program.wait_for_dialog('手紙の復元')
        self.assertIn('前回保存されなかった手紙があります。復元しますか？\n\n%s の手紙として復元します。' % self.path('letter.txt'),
                      box.labels)
        key('Return')
        program.wait_for_no_dialog()
        wait_for('the main window to have the focus', lambda: program._focused() == program.main)
        before = os.stat(self.path('letter.txt')).st_ino
        key('ctrl+s')
        wait_for('the letter saved', lambda: os.stat(self.path('letter.txt')).st_ino != before, timeout=10)
        self.assertEqual(self.read('letter.txt'), b'Hello Dear Tom,\r\n')
        wait_for('the recovery file gone', lambda: not os.listdir(os.path.join(self.state, 'corvana')), timeout=10)


class LongLines(SessionTest):
    def test_keys_typed_while_a_long_letter_loads_reach_its_start(self):
        """Lines of megabytes, opened from the command line: keys typed as soon as the window is
        there wait until the whole letter is in, then go to its start, and Save writes the rest back
        byte for byte."""
        letter = (b'Dear Tom,\r\n' + b'We look forward to your visit. ' * 200000 + b'\r\n'
                  + b'x' * 3000000 + b'\r\n' + '手紙をありがとうございました。'.encode('cp932') * 100000)
        self.write('long.txt', letter)
        self.start(self.path('long.txt'))
        key('Z')
        key('ctrl+s')
        wait_for('the letter saved', lambda: self.read('long.txt') != letter, timeout=60)
        self.assertTrue(self.read('long.txt') == b'Z' + letter, 'the saved letter differs')

    def test_ctrl_k_deletes_to_the_end_of_the_line_not_of_its_paragraph(self):
        self.write('long.txt', b'Dear Tom,\r\n' + b'We look forward to your visit. ' * 1000 + b'\r\nYours,\r\n')
        self.start(self.path('long.txt'))
        key('ctrl+Home')
        key('Down')
        key('ctrl+k')
        key('ctrl+s')
        wait_for('the letter saved', lambda: len(self.read('long.txt')) < 1000, timeout=10)
        self.assertEqual(self.read('long.txt'), b'Dear Tom,\r\n\r\nYours,\r\n')


class Start(SessionTest):
    def test_window_gets_its_icon(self):
        # The icon follows the window a moment after it is shown.
        program = self.start()

        def icon_sizes():
            shown = run(['xprop', '-id', str(program.main), '_NET_WM_ICON'], check=False)
            return sorted(int(size) for size in re.findall(r'Icon \((\d+) x \d+\)', shown))
        self.assertEqual(wait_for('the window icon', icon_sizes, timeout=10), [16, 32, 48, 64, 128])


class Boxes(SessionTest):
    def test_error_box_text(self):
        missing = self.path('missing.txt')
        program = self.start()
        self.open_with_enter(missing)
        box = program.wait_for_dialog('Corvana')
        self.assertIn('Cannot open file %s.' % missing, box.labels)
        self.assertEqual(box.buttons, ['OK'])
        key('Return')
        program.wait_for_no_dialog()

    def test_question_box_buttons_are_japanese(self):
        program = self.start()
        type_text('Dear')
        self.menu('f', 'n')
        box = program.wait_for_dialog(SAVE_CAPTION)
        self.assertIn(SAVE_QUESTION, box.labels)
        self.assertEqual(sorted(box.buttons), sorted(['はい(Y)', 'いいえ(N)', 'キャンセル']))
        key('Escape')
        program.wait_for_no_dialog()


class LookupMenus(FocusTest):
    """The dictionary lookups in the context menus, with the system's dictionaries: the menus are
    read through the accessibility bridge as a screen reader reads them, from the menu item that
    gets the focus. With CORVANA_E2E_SHOTS naming a folder, each open submenu is photographed
    there."""

    LOADING = '辞書を読み込み中…'

    def setUp(self):
        needed = ['/usr/share/edict/edict', '/usr/share/mythes/th_en_US_v2.idx', '/var/lib/mecab/dic/ipadic-utf8/dicrc',
                  '/usr/share/dictd/freedict-eng-jpn.index', '/usr/share/wordnet/verb.exc']
        if not all(os.path.isfile(path) for path in needed):
            self.skipTest('the lookups\' dictionaries are not all installed (setup.sh installs them)')
        super().setUp()

    def focused_item(self):
        """The menu item that has the focus now, once one has it."""
        def item():
            pump(0.2)
            for node in reversed(self.focused):
                if role(node) in ('menu item', 'menu'):
                    try:
                        import pyatspi
                        if node.getState().contains(pyatspi.STATE_FOCUSED):
                            return node
                    except Exception:
                        continue
            return None
        return wait_for('a focused menu item', item, timeout=10)

    def menu_entries(self):
        """The entries of the menu that holds the focused item."""
        item = self.focused_item()
        return item, [child.name for child in item.parent if role(child) in ('menu item', 'menu')]

    def text_field(self, starting):
        app = wait_for('the accessible program', lambda: accessible_app(self.program.process.pid))
        return wait_for('the text ' + starting, lambda: next(
            (n for n in descendants(app) if role(n) == 'text' and (text_of(n) or '').startswith(starting)), None))

    def right_click(self, field, offset):
        import pyatspi
        x, y, width, height = field.queryText().getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
        run(['xdotool', 'mousemove', str(x + width // 2), str(y + height // 2)])
        run(['xdotool', 'click', '3'])

    def open_menu(self, field, offset):
        """Right-clicks the character at `offset` once the dictionaries are in, and goes to the
        menu's first entry with the Down key; gives the entries."""
        def opened():
            self.focused.clear()
            self.right_click(field, offset)
            time.sleep(0.5)
            key('Down')
            item, entries = self.menu_entries()
            if entries and entries[0] == self.LOADING:
                key('Escape')
                time.sleep(2)
                return None
            return entries
        return wait_for('the dictionaries to be read', opened, timeout=240, step=0.5)

    def shot(self, name):
        folder = os.environ.get('CORVANA_E2E_SHOTS')
        if folder:
            time.sleep(0.3)
            run(['import', '-window', 'root', os.path.join(folder, name + '.png')])

    def choose_in_submenu(self, index, caption, shot=None):
        """Opens the submenu at `index` of the open menu (Down from the first entry, then Right) and
        chooses `caption` with the keys, or leaves the menus with Esc when it is None; gives the
        submenu's entries."""
        for _ in range(index):
            key('Down')
        self.focused.clear()
        key('Right')
        item, entries = self.menu_entries()
        if shot:
            self.shot(shot)
        if caption is None:
            key('Escape')
            key('Escape')
            return entries
        self.assertIn(caption, entries)
        for _ in range(entries.index(caption) - entries.index(item.name)):
            key('Down')
        self.assertEqual(self.focused_item().name, caption)
        key('Return')
        self.program.wait_for_no_dialog()
        return entries

    def save_and_read(self, name):
        # A save puts a new file in the old one's place.
        before = os.stat(self.path(name)).st_ino
        key('ctrl+s')
        wait_for('the letter saved', lambda: os.stat(self.path(name)).st_ino != before, timeout=10)
        return self.read(name)

    def test_synonym_replaces_the_word_as_one_undo_step(self):
        self.write('letter.txt', b'We are grateful.\r\n')
        self.start(self.path('letter.txt'))
        memo = self.text_field('We are')
        entries = self.open_menu(memo, 9)
        self.assertEqual(entries[:2], ['英和: grateful', '類義語'])
        synonyms = self.choose_in_submenu(1, 'thankful')
        self.assertEqual(synonyms[:3], ['thankful', 'appreciative', 'glad'])
        self.assertEqual(self.save_and_read('letter.txt'), b'We are thankful.\r\n')
        key('ctrl+z')
        self.assertEqual(self.save_and_read('letter.txt'), b'We are grateful.\r\n')

    def test_japanese_for_an_english_word_copied(self):
        self.write('letter.txt', b'We met them.\r\n')
        self.start(self.path('letter.txt'))
        memo = self.text_field('We met')
        entries = self.open_menu(memo, 4)
        # The irregular form is looked up by its dictionary form, each entry with the gloss that matched.
        self.assertEqual(entries[0], '英和: meet')
        japanese = self.choose_in_submenu(0, '会う【あう】 encounter by accident', shot='eiwa-met')
        self.assertLessEqual(len(japanese), 8)
        # Choosing changed nothing; what it copied pastes into the letter.
        key('End')
        key('ctrl+v')
        self.assertEqual(self.save_and_read('letter.txt'), 'We met them.会う\r\n'.encode('cp932'))

    def test_synonyms_in_the_form_of_the_word(self):
        self.write('letter.txt', b'We received it.\r\n')
        self.start(self.path('letter.txt'))
        memo = self.text_field('We received')
        entries = self.open_menu(memo, 4)
        self.assertEqual(entries[:2], ['英和: receive', '類義語'])
        synonyms = self.choose_in_submenu(1, 'obtained', shot='ruigigo-received')
        self.assertNotIn('obtain', synonyms)
        self.assertNotIn('get', synonyms)
        self.assertEqual(self.save_and_read('letter.txt'), b'We obtained it.\r\n')

    def load_template(self, first_japanese):
        """Opens a template of our own whose first translation line is given; gives the pane."""
        lines = []
        for i in range(20):
            lines += ['Line %d.' % i, first_japanese if i == 0 else '行%d' % i]
        self.write('mine.etemp', '\r\n'.join(lines).encode('cp932') + b'\r\n')
        self.write('letter.txt', b'Dear Tom,\r\n')
        self.start(self.path('letter.txt'))
        key('ctrl+t')
        self.program.wait_for_dialog()
        type_text(self.path('mine.etemp'))
        key('Return')
        self.program.wait_for_no_dialog()
        # A template's letter is a new one: its first Save asks for the name.
        key('ctrl+s')
        self.program.wait_for_dialog('Save AS')
        type_text(self.path('letter.txt'))
        key('Return')
        self.program.wait_for_no_dialog()
        return self.text_field(first_japanese[:2])

    def test_english_rendering_inserted_at_the_letter_caret(self):
        translation = self.load_template('納期は来月末です。職務経歴書をお送りします。')
        before = self.save_and_read('letter.txt')
        # The pointer in the middle of a word finds the word.
        entries = self.open_menu(translation, 1)
        self.assertEqual(entries[0], '和英: 納期')
        renderings = self.choose_in_submenu(0, None, shot='waei-nouki')
        self.assertIn('appointed day of delivery（名詞）', renderings)
        entries = self.open_menu(translation, 11)
        self.assertEqual(entries[:2], ['和英: 職務経歴書', '和英: 経歴'])
        key('Escape')
        entries = self.open_menu(translation, 16)
        self.assertEqual(entries[0], '和英: 送る')
        # Inserted as a writer types it: without "to", and a blank before the word after the caret.
        renderings = self.choose_in_submenu(0, 'send（動詞）', shot='waei-okurimasu')
        self.assertEqual(renderings[0], 'send（動詞）')
        after = self.save_and_read('letter.txt')
        self.assertEqual(after, b'send ' + before)
        self.assertEqual(text_of(translation), text_of(self.text_field('納期')))
        key('ctrl+z')
        self.assertEqual(self.save_and_read('letter.txt'), before)

    def test_example_lines_holding_the_word(self):
        translation = self.load_template('見積をお願いします。')
        before = self.save_and_read('letter.txt')
        entries = self.open_menu(translation, 0)
        self.assertEqual(entries[:2], ['和英: 見積', '例文'])
        examples = self.choose_in_submenu(1, None, shot='reibun-mitsumori')
        self.assertTrue(examples and len(examples) <= 8)
        # Each "English（Japanese）", a long line's start only.
        self.assertIn('見積', examples[0])
        self.assertTrue(all(re.fullmatch(r'[^（]+（.+）', example) for example in examples), examples)
        self.open_menu(translation, 0)
        self.choose_in_submenu(1, examples[0])
        english = examples[0][:examples[0].index('（')]
        self.assertFalse(english.endswith('…'), english)
        self.assertEqual(self.save_and_read('letter.txt'), english.encode('cp932') + b' ' + before)
        key('ctrl+z')
        self.assertEqual(self.save_and_read('letter.txt'), before)


class ScreenReader(FocusTest):
    """The names and descriptions a screen reader reads, as the accessibility bridge gives them:
    of the control that has the focus, and of the toolbar's buttons, which show only glyphs."""

    only_gained = True

    def node(self, node_role, name):
        app = wait_for('the accessible program', lambda: accessible_app(self.program.process.pid))
        return wait_for('the %s %s' % (node_role, name), lambda: next(
            (n for n in descendants(app) if role(n) == node_role and n.name == name), None))

    def click(self, node):
        import pyatspi
        x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.focused.clear()
        run(['xdotool', 'mousemove', str(x + width // 2), str(y + height // 2), 'click', '1'])

    def focused_named(self):
        def named():
            pump(0.2)
            return self.focused[-1].name if self.focused else None
        return wait_for('a control to take the focus', named, timeout=10)

    def test_focus_and_toolbar_are_named(self):
        self.start()
        letter = self.node('text', 'レター')
        self.assertEqual(letter.description, '英文レターを書く欄')
        self.assertEqual(self.node('text', '和訳').description, 'テンプレートの各行の和訳が入る欄')
        self.assertEqual(self.node('label', '例文').description, '例文リストで選んだ見出しの例文')
        phrases = self.node('list', '例文リスト')
        self.assertIn('例文をレターに挿入', phrases.description)
        for hint in ('新規作成', '印刷', 'テンプレートファイルを開く', '辞書ファイルを開く', 'マニュアルの参照'):
            self.assertEqual(self.node('push button', hint).description, 'ツールバーのボタン：' + hint)

        self.click(phrases)
        self.assertEqual(self.focused_named(), '例文リスト')
        self.click(self.node('text', '和訳'))
        self.assertEqual(self.focused_named(), '和訳')
        self.click(letter)
        self.assertEqual(self.focused_named(), 'レター')


class Help(SessionTest):
    def test_manual_without_a_browser(self):
        program = self.start(environment={'PATH': self.folder, 'BROWSER': ''})
        self.menu('h', 'r')
        box = program.wait_for_dialog('Corvana')
        self.assertTrue([label for label in box.labels if 'crvn_manual.htm を開けませんでした。' in label], box.labels)
        key('Return')
        program.wait_for_no_dialog()


class Printing(SessionTest):
    """A machine with no print scheduler at all."""

    def start_without_printers(self, letter):
        return self.start(letter, environment=self.without_printers())

    def test_pdf_printer_writes_the_letter(self):
        letter = self.write('thanks.txt', b''.join(b'Line %02d\r\n' % n for n in range(1, 51)))
        program = self.start_without_printers(letter)
        save = self.print_to_pdf(program)
        self.assertIn('thanks.pdf', save.texts)
        key('Return')
        program.wait_for_no_dialog()
        pdf = self.path('thanks.pdf')
        info = wait_for('the PDF', lambda: os.path.exists(pdf) and run(['pdfinfo', pdf], check=False), timeout=20)
        self.assertEqual(re.search(r'^Pages:\s*(\d+)', info, re.M).group(1), '2')
        # The PDF's fonts join ff, fi and fl of the printed path into ligatures, which pdftotext
        # gives back as one character each.
        text = unicodedata.normalize('NFKC', run(['pdftotext', '-layout', pdf, '-']))
        lines = [line.strip() for line in text.splitlines() if line.strip()]
        self.assertEqual(lines[0], letter)
        self.assertEqual(lines[1], 'Line 01')
        self.assertEqual(lines[-1], 'Line 50')

    def test_pdf_for_sending_chosen_with_the_keys(self):
        """The second PDF printer, chosen in Qt's printer list with the keys, writes the letter
        laid out for sending: no header with the path, one page, the title from the subject."""
        body = b'Subject: Our visit\r\n\r\nDear Tom,\r\n\r\n' + b'We thank you for the visit. ' * 60 + b'\r\n\r\nSincerely,\r\n\r\nKen\r\n'
        letter = self.write('visit.txt', body)
        program = self.start_without_printers(letter)
        self.menu('f', 'p')
        program.wait_for_dialog('ファイルの印刷')
        key('Return')
        wait_for('the print dialog', lambda: self._print_dialog(program))
        key('alt+n')
        key('Down')
        wait_for('the PDF printer for sending', lambda: 'PDF ファイル（送付用）' in self._print_dialog(program).combo_boxes)
        key('Return')
        save = program.wait_for_dialog('PDF ファイルに印刷')
        self.assertIn('visit.pdf', save.texts)
        key('Return')
        program.wait_for_no_dialog()
        pdf = self.path('visit.pdf')
        info = wait_for('the PDF', lambda: os.path.exists(pdf) and run(['pdfinfo', pdf], check=False), timeout=20)
        self.assertEqual(re.search(r'^Pages:\s*(\d+)', info, re.M).group(1), '1')
        self.assertEqual(re.search(r'^Title:\s*(.*)$', info, re.M).group(1).strip(), 'Our visit')
        text = run(['pdftotext', pdf, '-'])
        self.assertNotIn(self.folder, text)
        self.assertEqual(text.split(), body.decode().split())

    def test_pdf_that_cannot_be_written(self):
        letter = self.write('thanks.txt', b'Dear Tom,\r\n')
        program = self.start_without_printers(letter)
        self.print_to_pdf(program)
        target = self.path('missing/out.pdf')
        key('ctrl+a')
        type_text(target)
        key('Return')
        box = program.wait_for_dialog('Corvana')
        self.assertIn('Cannot create file %s.' % target, box.labels)
        key('Return')
        program.wait_for_no_dialog()


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv[1])
    missing = [tool for tool in ('Xvfb', 'openbox', 'xdotool', 'xprop', 'dbus-run-session') if not shutil.which(tool)]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append('pyatspi')
    if missing:
        print('skipped: %s not installed (setup.sh test installs them)' % ', '.join(missing))
        sys.exit(77)
    if 'DBUS_SESSION_BUS_ADDRESS' not in os.environ or os.environ.get('CORVANA_E2E_BUS') != '1':
        # A session bus of our own; the accessibility bus is started on it when first asked for.
        env = dict(os.environ, CORVANA_E2E_BUS='1')
        env.pop('DBUS_SESSION_BUS_ADDRESS', None)
        runtime = tempfile.mkdtemp(prefix='corvana-e2e-run-')
        env['XDG_RUNTIME_DIR'] = runtime
        try:
            code = subprocess.call(['dbus-run-session', '--', sys.executable] + sys.argv, env=env,
                                   stdin=subprocess.DEVNULL)
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(code)
    warnings.simplefilter('ignore')  # pyatspi's deprecation notes
    session = XSession()
    try:
        unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
    finally:
        session.close()


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Random edits of the Structured Text control against a plain string model.

usage: random_edits.py MEMO_REPLAY [--seed N] [--edits N]

The model keeps the text as a list of lines and applies each command the way the editor's rules state it: typing
pads virtual space, Enter indents like the nearest line above, Backspace unindents, word deletes stop at comment
delimiters, paste turns LF into CR LF and tabs into spaces, replace-all works from the caret, Ctrl+U changes case,
Ctrl+/ comments lines in and out. After every command the program's text and caret must equal the model's; at the end
undoing everything must give the first text and redoing everything the last.
"""

import argparse
import random
import subprocess
import sys
import zlib

TAB = 4
MAX_COLUMN = 4096


def crc(text):
    return zlib.crc32(text.encode("cp1251")) & 0xFFFFFFFF


class Model:
    def __init__(self, text):
        self.lines = split_lines(text)
        self.col = 0
        self.line = 0
        self.sel = None  # ((col, line), (col, line)), start before end

    # Offsets of the rendered text: every line and a CR LF.
    def text(self):
        return "".join(line + "\r\n" for line in self.lines)

    def start(self, line):
        return sum(len(text) + 2 for text in self.lines[:line])

    def offset(self, col, line):
        return self.start(line) + min(col, len(self.lines[line]))

    def col_line(self, offset):
        total = len(self.text())
        if offset >= total:
            return len(self.lines[-1]), len(self.lines) - 1
        at = 0
        for index, text in enumerate(self.lines):
            if offset < at + len(text) + 2:
                return min(offset - at, len(text)), index
            at += len(text) + 2
        raise AssertionError

    def replace(self, offset, length, new):
        text = self.text()
        self.lines = split_lines(text[:offset] + new + text[offset + length:])
        self.line = max(0, min(self.line, len(self.lines) - 1))

    def ensure_line(self):
        if not self.lines:
            self.lines = [""]

    def caret_offset(self):
        return self.offset(self.col, self.line)

    # Commands.
    def delete_selection(self):
        if self.sel is None:
            return
        (c1, l1), (c2, l2) = self.sel
        self.sel = None
        a, b = self.offset(c1, l1), self.offset(c2, l2)
        if b > a:
            self.replace(a, b - a, "")
        self.col, self.line = c1, min(l1, len(self.lines) - 1)

    def type(self, char):
        self.delete_selection()
        self.ensure_line()
        text = self.lines[self.line]
        pad = " " * max(self.col - len(text), 0)
        self.replace(self.caret_offset(), 0, pad + char)
        self.col += 1

    def delete_char(self):
        if not self.lines:
            return
        if self.sel:
            return self.delete_selection()
        text = self.lines[self.line]
        if self.col < len(text):
            self.replace(self.caret_offset(), 1, "")
        elif self.line < len(self.lines) - 1:
            pad = " " * (self.col - len(text))
            offset = self.caret_offset()
            self.replace(offset, 2, pad)

    def unindent_width(self):
        for above in range(self.line - 1, -1, -1):
            text = self.lines[above]
            if text.strip(" ") == "":
                continue
            indent = len(text) - len(text.lstrip(" "))
            if indent < self.col:
                return self.col - indent
        return 1

    def backspace(self):
        if not self.lines:
            return
        if self.sel:
            return self.delete_selection()
        if self.col == 0:
            if self.line == 0:
                return
            self.line -= 1
            self.col = len(self.lines[self.line])
            return self.delete_char()
        text = self.lines[self.line]
        blank = text.strip(" ") == ""
        on_first = self.col < len(text) and len(text) - len(text.lstrip(" ")) == self.col
        width = self.unindent_width() if blank or on_first else 1
        self.sel = ((max(self.col - width, 0), self.line), (self.col, self.line))
        self.delete_selection()

    def enter(self):
        self.ensure_line()
        self.delete_selection()
        a = self.line
        self.replace(self.caret_offset(), 0, "\r\n")
        self.col, self.line = 0, a + 1
        if self.line < len(self.lines) - 1:
            width = indent(self.lines[0])
            for above in range(a, 0, -1):
                if self.lines[above] != "":
                    width = indent(self.lines[above])
                    break
            if width > 0:
                if self.lines[self.line] != "":
                    self.lines[self.line] = " " * width + self.lines[self.line]
                self.col = width

    def tab(self):
        self.ensure_line()
        self.delete_selection()
        while True:
            self.type(" ")
            if self.col % TAB == 0 or self.col >= MAX_COLUMN:
                break

    def word_left(self):
        if not self.lines:
            return
        if self.sel:
            return self.delete_selection()
        if self.col == 0:
            return self.backspace()
        start = word_left_pos(self.lines[self.line], self.col)
        self.sel = ((start, self.line), (self.col, self.line))
        self.delete_selection()

    def word_right(self):
        if not self.lines:
            return
        if self.sel:
            return self.delete_selection()
        if self.col >= len(self.lines[self.line]):
            self.delete_char()
        if self.col < len(self.lines[self.line]):
            end = word_right_pos(self.lines[self.line], self.col)
            self.sel = ((self.col, self.line), (end, self.line))
            self.delete_selection()

    def paste(self, text):
        text = text.replace("\r\n", "\n").replace("\r", "\n").replace("\n", "\r\n")
        self.ensure_line()
        if self.sel:
            self.col, self.line = self.sel[0]
            self.delete_selection()
        text = expand_tabs(text, self.col)
        line = self.lines[self.line]
        pad = " " * max(self.col - len(line), 0)
        offset = self.caret_offset()
        self.replace(offset, 0, pad + text)
        self.col, self.line = self.col_line(offset + len(pad) + len(text))

    def replace_all(self, old, new):
        if not self.lines:
            return
        offset = self.caret_offset()
        rest = self.text()[offset:]
        caret = (self.col, self.line)
        self.replace(offset, len(rest), replace_caseless(rest, old, new))
        self.col, self.line = caret[0], min(caret[1], len(self.lines) - 1)

    def change_case(self, lower):
        if self.sel is None:
            return
        (c1, l1), (c2, l2) = self.sel
        a, b = self.offset(c1, l1), self.offset(c2, l2)
        part = self.text()[a:b]
        self.replace(a, b - a, part.lower() if lower else part.upper())

    def comment(self):
        if not self.lines:
            return
        first = last = self.line
        if self.sel:
            (_, first), (c2, last) = self.sel
            if c2 == 0 and last > first:
                last -= 1
        self.sel = None
        chosen = self.lines[first:last + 1]
        every = all(text.lstrip(" ").startswith("//") for text in chosen)
        self.lines[first:last + 1] = [text.replace("//", "", 1) if every else "//" + text for text in chosen]
        self.line = min(last + 1, len(self.lines) - 1)


def indent(text):
    return len(text) - len(text.lstrip(" "))


def split_lines(text):
    lines = []
    start = 0
    i = 0
    while i < len(text):
        c = text[i]
        if c in "\r\n":
            lines.append(text[start:i])
            if c == "\r" and i + 1 < len(text) and text[i + 1] == "\n":
                i += 1
            start = i + 1
        i += 1
    if start < len(text):
        lines.append(text[start:])
    return lines


def expand_tabs(text, col):
    out = []
    for c in text:
        if c == "\t":
            spaces = TAB - col % TAB
            out.append(" " * spaces)
            col += spaces
            continue
        out.append(c)
        if c == "\n":
            col = 0
        elif c == "\r" or ord(c) >= 32:
            col += 1
    return "".join(out)


def replace_caseless(text, old, new):
    upper, needle = text.upper(), old.upper()
    out, at = [], 0
    while True:
        found = upper.find(needle, at)
        if found < 0 or not needle:
            break
        out.append(text[at:found])
        out.append(new)
        at = found + len(needle)
    out.append(text[at:])
    return "".join(out)


# The tokens of a run of non-spaces: comment delimiters, and the rest between them.
def split_tokens(run):
    tokens, pending, i = [], "", 0
    while i < len(run):
        rest = run[i:]
        if rest.startswith("(*") or rest.startswith("*)"):
            if pending:
                tokens.append(pending)
                pending = ""
            tokens.append(rest[:2])
            i += 2
        elif rest.startswith("//"):
            if pending:
                tokens.append(pending)
                pending = ""
            end = 2
            while end < len(rest) and rest[end] == "/":
                end += 1
            tokens.append(rest[:end])
            i += end
        else:
            pending += run[i]
            i += 1
    if pending:
        tokens.append(pending)
    return tokens


def run_at(text, col):
    start = col
    while start > 0 and text[start - 1] != " ":
        start -= 1
    end = col
    while end < len(text) and text[end] != " ":
        end += 1
    return start, text[start:end]


def word_left_pos(text, col):
    i = min(col, len(text)) - 1
    while i >= 0 and text[i] == " ":
        i -= 1
    if i < 0:
        return 0
    start, run = run_at(text, i)
    at = start
    for token in split_tokens(run):
        if i < at + len(token):
            return at
        at += len(token)
    return start


def word_right_pos(text, col):
    i = col
    if i < len(text) and text[i] != " ":
        start, run = run_at(text, i)
        at = start
        for token in split_tokens(run):
            at += len(token)
            if i < at:
                break
        i = at
    while i < len(text) and text[i] == " ":
        i += 1
    return i


PIECES = ["a", "b", "X", "ж", "Ж", " ", "(*", "*)", "//", "'", ":=", ";", "1"]


def random_command(rng, model):
    lines = max(len(model.lines), 1)
    kind = rng.choices(
        ["type", "enter", "tab", "backspace", "wordleft", "wordright", "paste", "replaceall", "upper", "lower",
         "comment", "caret", "select"],
        weights=[40, 10, 4, 6, 2, 2, 6, 1, 1, 1, 2, 10, 3])[0]
    if kind == "type":
        return ["type", rng.choice("abcXYжЖ (*)/';:=1")]
    if kind == "paste":
        text = "".join(rng.choice(PIECES + ["\n", "\t", "\r\n"]) for _ in range(rng.randint(1, 6)))
        return ["paste", text]
    if kind == "replaceall":
        return ["replaceall", rng.choice(["a", "ж", "(*", " "]), rng.choice(["", "Q", "жж", "\r\n"])]
    if kind == "caret":
        line = rng.randrange(lines)
        length = len(model.lines[line]) if model.lines else 0
        return ["caret", rng.randint(0, length + 3), line]
    if kind == "select":
        first = rng.randrange(lines)
        a = (rng.randint(0, 12), first)
        b = (rng.randint(0, 12), min(first + rng.choice([0, 0, 0, 1, 2]), lines - 1))
        start, end = sorted([a, b], key=lambda p: (p[1], p[0]))
        if not model.lines:
            return ["caret", 0, 0]
        start = (min(start[0], len(model.lines[start[1]])), start[1])
        end = (min(end[0], len(model.lines[end[1]])), end[1])
        return ["select", start, end]
    return [kind]


def apply(model, command):
    kind = command[0]
    if kind == "caret":
        model.sel = None
        model.line = min(command[2], max(len(model.lines) - 1, 0))
        model.col = min(command[1], MAX_COLUMN)
    elif kind == "select":
        (c1, l1), (c2, l2) = command[1], command[2]
        model.line, model.col = l2, c2
        model.sel = ((c1, l1), (c2, l2)) if (c1, l1) != (c2, l2) else None
    elif kind == "type":
        model.type(command[1])
    elif kind == "enter":
        model.enter()
    elif kind == "tab":
        model.tab()
    elif kind == "backspace":
        model.backspace()
    elif kind == "wordleft":
        model.word_left()
    elif kind == "wordright":
        model.word_right()
    elif kind == "paste":
        model.paste(command[1])
    elif kind == "replaceall":
        model.replace_all(command[1], command[2])
    elif kind in ("upper", "lower"):
        model.change_case(kind == "lower")
    elif kind == "comment":
        model.comment()


def hexed(text):
    return text.encode("cp1251").hex() or "-"


def encode(command):
    kind = command[0]
    if kind == "caret":
        return f"caret {command[1]} {command[2]}"
    if kind == "select":
        (c1, l1), (c2, l2) = command[1], command[2]
        return f"select {c1} {l1} {c2} {l2}"
    if kind == "type":
        return f"type {hexed(command[1])}"
    if kind == "paste":
        return f"paste {hexed(command[1])}"
    if kind == "replaceall":
        return f"replaceall {hexed(command[1])} {hexed(command[2])}"
    return kind


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("replay")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--edits", type=int, default=10000)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    first = "PROGRAM P\r\n  x := 1; (* a *)\r\n  // b\r\nEND_PROGRAM\r\n"
    model = Model(first)
    commands, expected = [], []
    for _ in range(args.edits):
        command = random_command(rng, model)
        apply(model, command)
        if len(model.text()) > 1500:  # keep the text small enough to compare quickly
            command_cut = ["select", (0, 0), (0, len(model.lines) // 2)]
            commands.append(command)
            expected.append((crc(model.text()), model.col, model.line))
            command = ["backspace"]
            commands.append(command_cut)
            apply(model, command_cut)
            expected.append((crc(model.text()), model.col, model.line))
            apply(model, command)
        commands.append(command)
        expected.append((crc(model.text()), model.col, model.line))
    final = model.text()

    script = [hexed(first)] + [encode(c) for c in commands] + ["undoall", "text", "redoall", "text"]
    done = subprocess.run([args.replay], input="\n".join(script) + "\n", capture_output=True, text=True, check=False)
    if done.returncode != 0:
        print(done.stderr, file=sys.stderr)
        return 1
    out = done.stdout.splitlines()
    for index, (command, want) in enumerate(zip(commands, expected)):
        got = tuple(int(word) for word in out[index].split())
        if got != want:
            print(f"edit {index} {encode(command)!r}: program {got}, model {want}", file=sys.stderr)
            return 1
    after_undo = bytes.fromhex(out[len(commands) + 1]).decode("cp1251")
    after_redo = bytes.fromhex(out[len(commands) + 3]).decode("cp1251")
    if after_undo != first:
        print(f"undo all gave {after_undo!r}", file=sys.stderr)
        return 1
    if after_redo != final:
        print(f"redo all gave {after_redo!r}, expected {final!r}", file=sys.stderr)
        return 1
    print(f"{len(commands)} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Rewrites every narrow string and character literal that holds non-ASCII text as
octal escapes of its Shift-JIS (CP932) bytes, so that a compiler without
-fexec-charset=CP932 (clang) builds the same bytes into the program.

    ascii_literals.py FILE...      rewrites the files in place

Prefixed literals (u8, u, U, L) and raw strings are left alone; comments are kept as
they are. Exits non-zero when a literal holds a character CP932 cannot encode.
"""
import re
import sys

PREFIXES = ("u8", "u", "U", "L")


def escape(body: str) -> str:
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            # Keep an escape sequence as written (the character after it too).
            out.append(body[i:i + 2])
            i += 2
            continue
        if ord(c) < 0x80:
            out.append(c)
        else:
            out.extend("\\%03o" % b for b in c.encode("cp932"))
        i += 1
    return "".join(out)


def rewrite(text: str) -> str:
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
            continue
        if c in "\"'":
            tail = "".join(out[-8:])[-5:]
            m = re.search(r"(u8R|uR|UR|LR|u8|u|U|L|R)$", tail)
            prefix = ""
            if m and not re.search(r"[A-Za-z0-9_]$", tail[:len(tail) - len(m.group(1))]):
                prefix = m.group(1)
            if c == "'" and not prefix and re.search(r"[0-9A-Za-z_]$", tail):
                out.append(c)   # a digit separator
                i += 1
                continue
            if prefix.endswith("R") and c == '"':
                open_paren = text.find("(", i)
                delim = text[i + 1:open_paren]
                close = text.find(")" + delim + '"', open_paren)
                j = n if close < 0 else close + len(delim) + 2
                raw = text[open_paren + 1:close]
                if prefix == "R" and any(ord(ch) >= 0x80 for ch in raw):
                    # A narrow raw string becomes an ordinary escaped one.
                    out[-1] = out[-1][:-1]
                    plain = raw.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
                    out.append('"' + escape(plain) + '"')
                else:
                    out.append(text[i:j])
                i = j
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            body = text[i + 1:j]
            if prefix in PREFIXES:
                out.append(c + body + c)
            else:
                out.append(c + escape(body) + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def main(paths):
    status = 0
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            new = rewrite(text)
        except UnicodeEncodeError as e:
            print(f"{path}: {e}", file=sys.stderr)
            status = 1
            continue
        if new != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

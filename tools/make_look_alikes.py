#!/usr/bin/env python3
"""Writes image/look_alikes.inc: for characters that code page 437 has no glyph for, the glyph
that looks like them, derived from Unicode's own data (UnicodeData.txt: the character names and
decompositions) and code page 437's glyphs as image/cp437.cc lists them.

  tools/make_look_alikes.py [UnicodeData.txt]   (default: /usr/share/unicode/UnicodeData.txt,
                                                 Debian's package unicode-data)

The rules, each from a character's name or decomposition:
  - box drawing: the arms (up, down, left, right) and their weights read from the name; heavy
    becomes double and light stays single, as code page 437 has every mix of single and double;
    where it lacks the mix, every arm single; dashed and rounded (ARC) lines are plain lines; a
    half line is the whole line; the diagonals are / \\ X;
  - triangles and pointers: the black pointer of the same direction (> < ^ v);
  - arrows with one direction (not the double arrows, which transliterate better as => and <=);
  - bullets, check marks, black circles and small squares, quotation marks, dashes and hyphens;
  - a decomposition (canonical, or a compatibility one of a width or a font) whose first
    character, followed down, has a glyph: a letter with an accent code page 437 lacks becomes
    its base letter, or the accented letter it has (U+01FB becomes U+00E5).
The output is sorted by code point and never maps to a line end or to NUL.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
UNICODE_DATA = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/UnicodeData.txt"
# Bytes a replacement never gives: NUL, and LF and CR, which end a line.
FORBIDDEN = {0x00, 0x0A, 0x0D}


def cp437_glyphs():
    source = open(os.path.join(ROOT, "image", "cp437.cc")).read()
    table = re.search(r"kGlyphs = \{(.*?)\};", source, re.S).group(1)
    glyphs = [int(h, 16) for h in re.findall(r"0x([0-9A-F]{4})", table)]
    assert len(glyphs) == 256
    return {cp: b for b, cp in enumerate(glyphs) if b not in FORBIDDEN}


GLYPH = cp437_glyphs()
NAME = {}
DECOMPOSITION = {}
for line in open(UNICODE_DATA):
    fields = line.split(";")
    cp = int(fields[0], 16)
    NAME[cp] = fields[1]
    if fields[5]:
        DECOMPOSITION[cp] = fields[5].split()
BY_NAME = {name: cp for cp, name in NAME.items()}

# --- box drawing -------------------------------------------------------------------------------
WEIGHTS = {"LIGHT": "single", "SINGLE": "single", "HEAVY": "heavy", "DOUBLE": "double"}
DIRECTIONS = {"UP": ("up",), "DOWN": ("down",), "LEFT": ("left",), "RIGHT": ("right",),
              "HORIZONTAL": ("left", "right"), "VERTICAL": ("up", "down")}


def arms(name):
    """The box drawing character's arms as a sorted tuple of (arm, weight), or None."""
    if not name.startswith("BOX DRAWINGS ") or "DIAGONAL" in name:
        return None
    words = name[len("BOX DRAWINGS "):]
    words = re.sub(r"\b(DOUBLE|TRIPLE|QUADRUPLE) DASH\b", "", words).replace("ARC", "")
    result = {}
    last_weight = None
    for group in words.split(" AND "):
        tokens = group.split()
        weight = next((WEIGHTS[t] for t in tokens if t in WEIGHTS), last_weight)
        last_weight = weight
        for t in tokens:
            for arm in DIRECTIONS.get(t, ()):
                result[arm] = weight
    if not result or None in result.values():
        return None
    return tuple(sorted(result.items()))


BOX_GLYPHS = {}
for cp in GLYPH:
    a = arms(NAME.get(cp, ""))
    if a:
        BOX_GLYPHS[a] = cp


def whole_line(a):
    """A half line's arm extended across the cell."""
    if len(a) != 1:
        return a
    arm, weight = a[0]
    other = {"up": "down", "down": "up", "left": "right", "right": "left"}[arm]
    return tuple(sorted([(arm, weight), (other, weight)]))


def box_look_alike(cp):
    name = NAME[cp]
    diagonals = {"UPPER RIGHT TO LOWER LEFT": "/", "UPPER LEFT TO LOWER RIGHT": "\\", "CROSS": "X"}
    if name.startswith("BOX DRAWINGS") and "DIAGONAL" in name:
        for words, char in diagonals.items():
            if name.endswith(words):
                return ord(char)
    a = arms(name)
    if not a:
        return None
    a = whole_line(a)
    double = tuple((arm, "double" if w == "heavy" else w) for arm, w in a)
    single = tuple((arm, "single") for arm, _ in a)
    for form in (double, single):
        if form in BOX_GLYPHS:
            return BOX_GLYPHS[form]
    return None


# --- named shapes and punctuation --------------------------------------------------------------
POINTERS = {d: BY_NAME["BLACK %s-POINTING %s" % (d, shape)]
            for d, shape in (("RIGHT", "POINTER"), ("LEFT", "POINTER"), ("UP", "TRIANGLE"),
                             ("DOWN", "TRIANGLE"))}
ARROWS = {"RIGHTWARDS": 0x2192, "LEFTWARDS": 0x2190, "UPWARDS": 0x2191, "DOWNWARDS": 0x2193}
BULLET, CHECK, SQUARE, LINE = 0x2022, 0x221A, 0x25A0, 0x2500
DASHES = {"EM DASH": LINE, "HORIZONTAL BAR": LINE, "TWO-EM DASH": LINE, "THREE-EM DASH": LINE,
          "EN DASH": ord("-"), "FIGURE DASH": ord("-"), "HYPHEN": ord("-"),
          "NON-BREAKING HYPHEN": ord("-"), "MINUS SIGN": ord("-"), "HYPHEN BULLET": ord("-"),
          "SMALL EM DASH": ord("-"), "SMALL HYPHEN-MINUS": ord("-"),
          "FULLWIDTH HYPHEN-MINUS": ord("-")}


def named_look_alike(cp):
    name = NAME[cp]
    if name in DASHES:
        return DASHES[name]
    m = re.search(r"\b(RIGHT|LEFT|UP|DOWN)-POINTING (SMALL |MEDIUM |)(TRIANGLE|POINTER)$", name)
    if m and "QUOTATION" not in name:
        return POINTERS[m.group(1)]
    directions = [d for d in ARROWS if d in name.split()]
    if (name.endswith("ARROW") or " ARROW " in name) and len(directions) == 1 and \
            "DOUBLE ARROW" not in name and "ARROWS" not in name and " OVER " not in name:
        return ARROWS[directions[0]]
    if "QUOTATION MARK" in name:
        if "ANGLE" in name and "SINGLE" in name:
            return ord("<") if "LEFT" in name else ord(">")
        if "DOUBLE" in name:
            return ord('"')
        if "SINGLE" in name:
            return ord("'")
    if name.endswith("CHECK MARK") and not name.startswith("NOT "):
        return CHECK
    if name.endswith(" BULLET") or name in ("BLACK CIRCLE", "BLACK LARGE CIRCLE",
                                            "MEDIUM BLACK CIRCLE"):
        return BULLET
    if name in ("BLACK SMALL SQUARE", "BLACK MEDIUM SQUARE", "BLACK MEDIUM SMALL SQUARE",
                "BLACK LARGE SQUARE"):
        return SQUARE
    return None


# --- decompositions ----------------------------------------------------------------------------
# The compatibility forms whose character is its decomposition drawn otherwise.
KEPT_TAGS = {None, "<font>", "<wide>", "<narrow>", "<noBreak>", "<small>"}


def decomposed_look_alike(cp, depth=0):
    parts = DECOMPOSITION.get(cp)
    if not parts or depth > 4:
        return None
    tag = parts[0] if parts[0].startswith("<") else None
    if tag not in KEPT_TAGS:
        return None
    first = int(parts[1 if tag else 0], 16)
    if first in GLYPH and first >= 0x20:
        return first
    return decomposed_look_alike(first, depth + 1)


rows = []
for cp in sorted(NAME):
    if cp in GLYPH or cp < 0x80:
        continue
    target = box_look_alike(cp) or named_look_alike(cp) or decomposed_look_alike(cp)
    if target is None or target not in GLYPH:
        continue
    rows.append((cp, GLYPH[target], target))

out = [
    "// Generated by tools/make_look_alikes.py from Unicode's UnicodeData.txt; do not edit.",
    "// For each character that code page 437 has no glyph for, the byte of the glyph that",
    "// looks like it, sorted by code point: {code point, byte}, // the character and its look-alike.",
    "// clang-format off",
]
for cp, byte, target in rows:
    out.append("{0x%04X, 0x%02X},  // %s -> %s" % (cp, byte, NAME[cp], NAME.get(target, chr(target))))
out.append("// clang-format on")
with open(os.path.join(ROOT, "image", "look_alikes.inc"), "w") as f:
    f.write("\n".join(out) + "\n")
print("look_alikes: %d characters" % len(rows))

#!/usr/bin/env python3
"""Lists, per shipped language file, the names that english.ini has and the file lacks (with
their English text, ready to translate), names the file has that english.ini does not, and
values whose placeholders ("%s", "%1"...) differ from the English ones. Also lists message keys
the code reads with Msg("...") that english.ini does not define.

Usage: scripts/missing-translations.py [LANGUAGE.ini...]   (default: every file in languages/)
Exit status 1 when anything is missing or wrong."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LANGUAGES = ROOT / "languages"
PLACEHOLDER = re.compile(r"%(?:s|\d)")


def read(path):
    """Sections as ordered dicts of name -> value, by the language files' own rules."""
    sections, current = {}, None
    text = path.read_bytes().decode("utf-8", errors="replace").lstrip("\ufeff")
    for line in re.split(r"[\r\n]", text):
        if not line or line.startswith(";"):
            continue
        if len(line) >= 2 and line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].lower(), {})
            continue
        if current is not None and "=" in line:
            name, value = line.split("=", 1)
            current.setdefault(name, value)
    return sections


def main():
    english = read(LANGUAGES / "english.ini")
    files = [pathlib.Path(a) for a in sys.argv[1:]] or sorted(LANGUAGES.glob("*.ini"))
    problems = 0
    for path in files:
        if path.name.lower() == "english.ini":
            continue
        language = read(path)
        lines = []
        for section, names in english.items():
            if section == "info":
                continue
            have = language.get(section, {})
            for name, text in names.items():
                if name not in have:
                    lines.append(f"  missing [{section}] {name}={text}")
                elif sorted(PLACEHOLDER.findall(have[name])) != sorted(PLACEHOLDER.findall(text)):
                    lines.append(f"  placeholders differ [{section}] {name}: {have[name]!r} (English {text!r})")
            for name in have:
                if name not in names:
                    lines.append(f"  not in english.ini [{section}] {name}")
        if lines:
            print(f"{path.name}:")
            print("\n".join(lines))
            problems += len(lines)
    consts = english.get("consts", {})
    used = set()
    for source in (ROOT / "src").rglob("*.cpp"):
        used.update(re.findall(r'Msg\("(CKR_[A-Za-z0-9_]+)"\)', source.read_text(errors="replace")))
    for key in sorted(used - set(consts)):
        print(f"english.ini: [Consts] lacks {key}, which the code shows")
        problems += 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The sheet comparison of the Wine run (tools/compare-sheet-pages) on small
fixtures: the host's lines (host.txt) against the Wine program's (wine.txt,
CR LF line ends, the machine's fonts and folders), the known differences of
known.txt, the fit lines of fit.txt. Each case changes the Wine side (or the
fit lines) and tells whether the comparison must pass; every case runs the
tool's own functions in this process.

  compare_test.py TOOL
"""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def load(path):
    loader = importlib.machinery.SourceFileLoader("compare_sheet_pages", path)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def replaced(old, new):
    return lambda text: text.replace(old, new) if old in text else None


# (name, change of wine.txt, passes)
COMPARE_CASES = [
    ("the same sheet, each side's line ends", lambda t: t, True),
    ("a changed line of a summary", replaced("Pure black text: Off", "Pure black text: On"), False),
    ("the summary's last line changed", replaced("    Blue: 0\"", "    Blue: 1\""), False),
    ("a button after the summary renamed", replaced('    Button             1 "OK" \r\n  shown 2',
                                                    '    Button             1 "Cancel" \r\n  shown 2'), False),
    ("a block with a control line less", replaced('    Button             1 "OK" \r\n  shown 2', "  shown 2"),
     False),
    ("a known-difference control hidden", replaced("ComboBox        2314 selection", "ComboBox        2314 hidden selection"),
     False),
    ("a known-difference control disabled",
     replaced("ComboBox        2314 selection", "ComboBox        2314 disabled selection"), False),
    ("a known-difference control of another class", replaced("ComboBox        2314", "ListBox         2314"), False),
    ("a known-difference control with a text of its own",
     replaced("ComboBox        2314 selection", 'ComboBox        2314 "Tahoma" selection'), False),
    ("a known folder that shows no folder", replaced('"C:\\users\\me\\Documents" ', '"Documents" '), False),
    ("a file dialog in another folder than the one asked for",
     replaced('"C:\\users\\me\\Documents" ', '"C:\\windows\\temp" '), False),
    ("the stamp's font a face the Wine machine does not list", replaced('shows "Tahoma"', 'shows "Verdana"'), False),
    ("a face chosen by name that the other machine lists, shown otherwise",
     replaced('selection 0 (5 entries) shows "Tahoma"', 'selection 1 (5 entries) shows "Courier New"'), False),
    ("the stamp's font list with no entry selected", replaced('selection 0 (5 entries) shows "Tahoma" ', '(5 entries) '),
     False),
    ("a side that names no font families", replaced('machine fonts: "Tahoma" "Courier New" "Wingdings"\r\n', ""),
     False),
    ("the first page's paper differs", replaced('shows "Letter"', 'shows "A4"'), False),
]

# (name, change of fit.txt, passes)
FIT_CASES = [
    ("a machine's family too wide where the file names it", lambda t: t, True),
    ("the same caption not marked as the machine's", replaced(" (the machine's font family)", ""), False),
    ("the same control in another dialog", replaced('"Text Stamp" #2314', '"Header and Footer" #2314'), False),
    ("another control of the dialog", replaced("#2314", "#2384"), False),
]


def run(tool, argv):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        try:
            status = tool.main(argv)
        except SystemExit as e:
            status = e.code
    return status, out.getvalue()


def main(argv):
    tool = load(argv[1])
    fixture = lambda name: os.path.join(HERE, name)
    with open(fixture("wine.txt"), "rb") as f:
        wine = f.read().decode()
    with open(fixture("fit.txt"), encoding="utf-8") as f:
        fit = f.read()
    passed = failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        cases = [(name, change, ok, False) for name, change, ok in COMPARE_CASES]
        cases += [(name, change, ok, True) for name, change, ok in FIT_CASES]
        for name, change, ok, is_fit in cases:
            text = change(fit if is_fit else wine)
            if text is None:
                failed += 1
                print(f"FAILED {name}: the fixture holds nothing to change")
                continue
            path = os.path.join(tmp, "side.txt")
            with open(path, "wb") as f:
                f.write(text.encode())
            if is_fit:
                args = ["compare-sheet-pages", "--fit", path, "--known", fixture("known.txt")]
            else:
                args = ["compare-sheet-pages", fixture("host.txt"), path, "--title", "Presets", "--shows", "2017",
                        "Letter", "--known", fixture("known.txt"), "--session", "dialogs"]
            status, out = run(tool, args)
            if status == (0 if ok else 1):
                passed += 1
                print(f"ok {name}")
            else:
                failed += 1
                print(f"FAILED {name}: exit {status} where {'0' if ok else '1'} is due\n{out}")
    print(f"sheet comparison: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

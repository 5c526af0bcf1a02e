#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/.

The option file seeds are small files of every section kind, taken from the
worked examples of the option file format; fuzz_option_words gets the same
files encoded in its word code (see OptionWords.h), using option_words.dict.
The PCX seeds are small images of both built-in palettes, run-length
encoded and uncompressed, whose palette bytes are read from
src/palette/PaletteData.cpp.
Run it again after changing the dictionary: the word seeds depend on it.
"""
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent

OPTION_FILES = {
    "roof.txt": "[color]\nname = Roof\npalette = dos\nindex = 0x20 33\n"
                "value = 72 44 4 0x58 0x3C 0x14\n\n[replace]\nfrom = Roof\nto = 80 81 82 83\npalette = dos\n",
    "example.txt": "[replace]\nname = example\nfrom = 1 2\nto = 3 4 5 6\n",
    "merge.txt": "[replace]\nname = A\nfrom = 1\nto = 3\n[replace]\nname = B\nfrom = 2\nto = 4 5\n"
                 "[merge]\nmerge = A B\n[generic]\nverbose = on\n",
    "combine.txt": "[replace]\nname = A\nfrom = 1\nto = 3 4\n[replace]\nname = B\nfrom = 2\nto = 5 6 7\n"
                   "[replace]\nname = C\nfrom = 9\nto = 8\n[combine]\ncombine = A B\nmerge = A C\n",
    "cross.txt": "[color]\nname = Red\npalette = dos\nindex = 1 32\nvalue = 16 16 16\n"
                 "[replace]\nname = r\nfrom = Red\nto = 0x1F 200\npalette = win\n",
    "errors.txt": "# every check fails somewhere\n[color]\nname = Dark Red\nindex = 256 1,2 -1\n"
                  "value = 1 2 3 4\n[color]\nname = x\n",
    "generic.txt": "[generic]\r\noutput = tables.txt\r\nVERBOSE=On\r\n[generic]\r\nverbose = off\r\n"
                   "[unknown]\r\nfrom = 1\r\n[replace]\r\nFROM=5 5\r\nTo = 1 2\r\n",
    "badmerge.txt": "[replace]\nname = A\nfrom = 5\nto = 1\npalette = dos\n[replace]\nname = B\nfrom = 5 6\n"
                    "to = 2 3\n[merge]\nmerge = A B X\ncombine = B\n",
}


def palette_bytes(name):
    source = (ROOT / "src/palette/PaletteData.cpp").read_text()
    text = re.search(name + r" =\s*((?:\s*\"[^\"]*\")+)\s*;", source).group(1)
    numbers = "".join(re.findall(r"\"([^\"]*)\"", text)).split()
    return bytes(int(n, 16) for n in numbers)


def pcx_file(data, palette, version=5, encoding=1):
    header = bytearray(128)
    header[0:4] = bytes([0x0A, version, encoding, 8])
    header[8] = 3  # 4 x 1 pixels
    header[65] = 1
    header[66] = 4
    header[68] = 1
    return bytes(header) + bytes(data) + b"\x0c" + palette


def read_words():
    words = []
    for line in (HERE / "option_words.dict").read_text().splitlines():
        if line.startswith("#") or '"' not in line:
            continue
        quoted = line[line.index('"') + 1:line.rindex('"')]
        words.append(re.sub(r"\\x([0-9A-Fa-f]{2})|\\(.)",
                            lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), quoted))
    return words


def encode_words(text, words):
    """Longest word first; a character that starts no word is a literal."""
    code = bytearray()
    pos = 0
    while pos < len(text):
        best = max((i for i, w in enumerate(words) if text.startswith(w, pos)),
                   key=lambda i: len(words[i]), default=None)
        if best is None:
            code += bytes([0xC0, ord(text[pos])])
            pos += 1
        else:
            code.append(best)
            pos += len(words[best])
    return bytes(code)


def write(folder, name, content):
    path = HERE / "corpus" / folder
    path.mkdir(parents=True, exist_ok=True)
    (path / name).write_bytes(content)


# Names far longer than a stack that recurses per character allows, in an
# option file and, on its last line, as image names (see CheckerFuzzer.cpp).
LONG_NAMES = ("[colour]\nname = " + "x" * 9000 + "\n[replace]\nfrom = " + "x" * 9000 + "\nto = "
              + "\t".join(["12"] * 3000) + "\n" + "a" * 9000 + "_1.pcx ./b.pcx b.pcx")


def main():
    words = read_words()
    write("fuzz_check", "long-names.txt", LONG_NAMES.encode())
    for name, text in OPTION_FILES.items():
        write("fuzz_option_file", name, text.encode())
        write("fuzz_option_words", name.replace(".txt", ".bin"), encode_words(text, words))
    dos = palette_bytes("kDosPaletteText")
    win = palette_bytes("kWinPaletteText")
    write("fuzz_pcx", "win_runs.pcx", pcx_file([0x05, 0xC3, 0x10, 0xC1, 0x07], win))
    write("fuzz_pcx", "dos_runs.pcx", pcx_file([0xFF, 0x20, 0xC0, 0x05, 0x58, 0xC1, 0xF0, 0xC5], dos))
    write("fuzz_pcx", "empty_data.pcx", pcx_file([], dos))
    write("fuzz_pcx", "version3.pcx", pcx_file([0x01], win, version=3))
    write("fuzz_pcx", "dos_uncompressed.pcx", pcx_file([0xC3, 0x10, 0x05, 0xC8, 0x20, 0xC1], dos, encoding=0))


if __name__ == "__main__":
    main()

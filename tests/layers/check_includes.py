"""Checks that the includes of src/ run one way, from the top layer down.

    check_includes.py SRC_DIR     checks the tree; exit status 1 and one line
                                  per offending include when the rule breaks
    check_includes.py --self-test runs the check on small made-up trees

Each folder of src/ is a layer. A file may include headers of its own layer
and of the layers below it, never of a layer above. Files directly in src/
(main.cpp) stand above every layer. A folder that has no place in the order
is an error too, so that a new folder is placed on purpose. Only quoted
includes with a folder ("layer/Name.h") are looked at; angle-bracket
includes are the system's and the libraries'. A layer may also be held to
a few doors of a lower layer: then it includes only those of its headers.
"""

import os
import re
import sys
import tempfile

# Lowest first.
LAYERS = ["base", "palette", "options", "tables", "pcx", "app", "check", "run", "convert", "palettefiles"]

# Includes that go up on purpose, each with its reason. Option objects find
# earlier ones through the job's lookups, so options/ knows the job's header.
EXCEPTIONS = {
    ("options", "app/RemapJob.h"): "option objects find earlier ones through the job's lookups",
}

# Layers that see a lower layer only through the headers named here, with
# the reason. The image step in app/ only schedules; how an image is
# recoloured is pcx/'s to decide, behind its door.
DOORS = {
    ("app", "pcx"): ({"pcx/ImageRecolor.h", "pcx/PcxImage.h"},
                     "app/ schedules the image step and leaves the rest to pcx/'s door"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
TOP = len(LAYERS)


def layer_rank(folder):
    """The place of `folder` in LAYERS, TOP for src/ itself, None if unknown."""
    if folder == "":
        return TOP
    return LAYERS.index(folder) if folder in LAYERS else None


def source_files(src_dir):
    for root, _dirs, files in os.walk(src_dir):
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.join(root, name)


def check_tree(src_dir):
    """Returns one message per include or folder that breaks the rule."""
    problems = []
    for path in source_files(src_dir):
        relative = os.path.relpath(path, src_dir).replace(os.sep, "/")
        folder = relative.rsplit("/", 1)[0] if "/" in relative else ""
        folder = folder.split("/")[0]
        rank = layer_rank(folder)
        if rank is None:
            problems.append(f"{relative}: folder {folder}/ has no place in the layer order")
            continue
        with open(path, encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                header = match.group(1)
                target = header.split("/")[0]
                target_rank = layer_rank(target)
                doors = DOORS.get((folder, target))
                if doors and header not in doors[0]:
                    problems.append(f"{relative}:{number}: {folder}/ includes {header}, but sees {target}/ only "
                                    f"through {', '.join(sorted(doors[0]))}: {doors[1]}")
                    continue
                if target_rank is None or target_rank <= rank or (folder, header) in EXCEPTIONS:
                    continue
                problems.append(f"{relative}:{number}: {folder or 'src'}/ includes {header}, "
                                f"from the layer {target}/ above it")
    return problems


# Each case: the files of a made-up src/ tree (path: text) and whether the
# check must pass.
SELF_TEST_CASES = [
    ("every layer includes downwards",
     {"base/Console.h": "", "palette/Palette.cpp": '#include "base/Console.h"\n',
      "tables/TableWriter.cpp": '#include "options/ReplaceOption.h"\n#include "palette/Palette.h"\n',
      "pcx/PcxImage.cpp": '#include "tables/RemapTable.h"\n', "app/RemapJob.cpp": '#include "pcx/PcxImage.h"\n',
      "main.cpp": '#include "app/RemapJob.h"\n'}, True),
    ("the sanctioned exception", {"options/ColorOption.cpp": '#include "app/RemapJob.h"\n'}, True),
    ("system includes and includes without a folder",
     {"tables/TableWriter.cpp": '#include <app/RemapOutput.h>\n#include "RunStream.h"\n'}, True),
    ("tables includes the output stage", {"tables/TableWriter.cpp": '#include "app/RemapOutput.h"\n'}, False),
    ("options includes another app header", {"options/ColorOption.cpp": '#include "app/RemapOutput.h"\n'}, False),
    ("the exception is for options only", {"tables/TableWriter.cpp": '#include "app/RemapJob.h"\n'}, False),
    ("base includes a layer", {"base/Console.cpp": '#include "palette/PaletteKind.h"\n'}, False),
    ("palette includes options, with spaces", {"palette/Palette.h": '  #  include  "options/ValueSyntax.h"\n'}, False),
    ("a layer includes the checker", {"app/RemapJob.cpp": '#include "check/Checker.h"\n'}, False),
    ("a folder outside the order", {"extra/Thing.cpp": ""}, False),
    ("app through pcx's doors", {"app/RemapOutput.cpp": '#include "pcx/ImageRecolor.h"\n#include "pcx/PcxImage.h"\n'},
     True),
    ("app behind pcx's door", {"app/RemapOutput.cpp": '#include "pcx/RecolorPlan.h"\n'}, False),
    ("the doors hold app only", {"check/ImageCheck.cpp": '#include "pcx/RecolorPlan.h"\n'}, True),
]


def self_test():
    failures = 0
    for name, files, passes in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as src_dir:
            for relative, text in files.items():
                path = os.path.join(src_dir, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as out:
                    out.write(text)
            problems = check_tree(src_dir)
        if (not problems) != passes:
            failures += 1
            print(f"FAIL {name}: expected the check to {'pass' if passes else 'fail'}, got {problems}")
    print(f"{len(SELF_TEST_CASES) - failures} of {len(SELF_TEST_CASES)} cases as expected")
    return 1 if failures else 0


def main(args):
    if args == ["--self-test"]:
        return self_test()
    if len(args) != 1 or not os.path.isdir(args[0]):
        print(__doc__)
        return 2
    problems = check_tree(args[0])
    for problem in problems:
        print(problem)
    if problems:
        print("Includes must run down the layers: " + " <- ".join(LAYERS) + " (see docs/HACKING.md).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

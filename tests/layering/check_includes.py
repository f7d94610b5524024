#!/usr/bin/python3
"""Checks that the program's folders include one another only downward.

    check_includes.py SOURCE_ROOT    checks the tree, exit status 1 on a wrong include
    check_includes.py --self-test    checks the checker on small trees of its own

Every folder may include its own headers and those of the folders below it:

    app                       (overlaydesk)
    pages, update             (the two pages; neither includes the other)
    link, bootflash, font     (the module link; the loader library; font files and preview)
    diagnostics               (traffic records and the diagnostics archive, which the link and loader fill)
    common                    (shared by all of the above and by voxbox)
    voxbox                    (the feedback program, on common and on diagnostics' channel to overlaydesk)

tools/, tests/, bench/ and fuzz/ sit on top and may include anything; no program folder
includes from them. Inside the folders of NO_FILE_CIRCLES the files include one another without a
circle: a header and its source (and its form) count as one unit, and no unit reaches
itself again through the units it includes. Headers are found by name (each folder's include path is
flat), so a header's folder is the folder that holds a file of that name; the
build's generated headers (ui_*.h, *_export.h, *.moc) belong to the folder that
generates them.
"""

import os
import re
import sys
import tempfile

MAY_INCLUDE = {
    'common': set(),
    'diagnostics': {'common'},
    'link': {'diagnostics', 'common'},
    'bootflash': {'diagnostics', 'common'},
    'font': {'common'},
    'pages': {'link', 'bootflash', 'font', 'diagnostics', 'common'},
    'update': {'link', 'bootflash', 'diagnostics', 'common'},
    'app': {'pages', 'update', 'link', 'bootflash', 'font', 'diagnostics', 'common'},
    'voxbox': {'diagnostics', 'common'},
}
ON_TOP = {'tools', 'tests', 'bench', 'fuzz'}
# Program folders whose files must not include one another in a circle.
NO_FILE_CIRCLES = {'voxbox'}
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.ui')

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
UI_HEADER = re.compile(r'<header[^>]*>\s*([^<\s]+)\s*</header>')
EXPORT_HEADER = re.compile(r'generate_export_header\s*\([^)]*\bBASE_NAME\s+(\w+)', re.S)


def is_build_tree(path):
    return os.path.exists(os.path.join(path, 'CMakeCache.txt'))


def source_files(root, folder):
    top = os.path.join(root, folder)
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames[:] = sorted(d for d in dirnames if not is_build_tree(os.path.join(dirpath, d)))
        for name in sorted(filenames):
            yield os.path.join(dirpath, name)


def top_folders(root):
    return sorted(d for d in os.listdir(root)
                  if os.path.isdir(os.path.join(root, d)) and not d.startswith('.')
                  and not is_build_tree(os.path.join(root, d)))


def header_owners(root, folders):
    """Maps each header name to the set of top folders that hold or generate it."""
    owners = {}
    for folder in folders:
        for path in source_files(root, folder):
            name = os.path.basename(path)
            if name.endswith(('.h', '.hpp')):
                owners.setdefault(name, set()).add(folder)
            elif name.endswith('.ui'):
                owners.setdefault('ui_' + name[:-3] + '.h', set()).add(folder)
            elif name == 'CMakeLists.txt':
                with open(path, encoding='utf-8', errors='replace') as f:
                    for base in EXPORT_HEADER.findall(f.read()):
                        owners.setdefault(base.lower() + '_export.h', set()).add(folder)
    return owners


def includes_of(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    if path.endswith('.ui'):
        for match in UI_HEADER.finditer(text):
            yield text.count('\n', 0, match.start()) + 1, '"', match.group(1)
        return
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1), match.group(2)


def unit_of(name):
    """The unit a file belongs to: 'page' for page.h, page.cpp, page.ui and ui_page.h."""
    stem = os.path.splitext(name)[0]
    if name.startswith('ui_') and name.endswith('.h'):
        stem = stem[3:]
    return stem


def file_circles(root, folder):
    """Returns one message per circle of includes among the units of a folder."""
    files = [p for p in source_files(root, folder) if p.endswith(SOURCE_SUFFIXES)]
    own = {os.path.basename(p) for p in files}
    own |= {'ui_' + n[:-3] + '.h' for n in own if n.endswith('.ui')}
    edges = {}
    for path in files:
        unit = unit_of(os.path.basename(path))
        targets = edges.setdefault(unit, set())
        for _, _, included in includes_of(path):
            name = os.path.basename(included)
            if name in own and unit_of(name) != unit:
                targets.add(unit_of(name))

    # Tarjan's strongly connected components; each one larger than a unit is a circle.
    index, low, stack, on_stack, circles = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(edges.get(unit, ())):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == unit:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return [f'{folder}/: {", ".join(circle)} include one another in a circle; '
            f'let one of them stop knowing the others' for circle in sorted(circles)]


def check(root):
    """Returns one message per wrong include under root."""
    problems = []
    folders = top_folders(root)
    for folder in folders:
        if folder in MAY_INCLUDE or folder in ON_TOP:
            continue
        if any(p.endswith(SOURCE_SUFFIXES) for p in source_files(root, folder)):
            problems.append(f'{folder}/: holds sources but has no place in the layers '
                            f'(add it to MAY_INCLUDE in {os.path.basename(__file__)})')
    owners = header_owners(root, [f for f in folders if f in MAY_INCLUDE or f in ON_TOP])

    for folder in sorted(MAY_INCLUDE):
        if folder not in folders:
            continue
        allowed = MAY_INCLUDE[folder] | {folder}
        for path in source_files(root, folder):
            if not path.endswith(SOURCE_SUFFIXES):
                continue
            where = os.path.relpath(path, root)
            for line, quote, included in includes_of(path):
                name = os.path.basename(included)
                if name.endswith('.moc') or name.startswith('moc_'):
                    continue
                found = owners.get(name)
                if not found:
                    if quote == '"':
                        problems.append(f'{where}:{line}: includes "{included}", '
                                        'which no folder holds or generates')
                    continue
                if len(found) > 1 and folder not in found:
                    problems.append(f'{where}:{line}: includes "{included}", which '
                                    f'{", ".join(sorted(f + "/" for f in found))} all hold: rename one')
                    continue
                if folder in found:
                    continue
                owner = next(iter(found))
                if owner not in allowed:
                    direction = 'upward or sideways' if owner in MAY_INCLUDE else 'into ' + owner + '/'
                    problems.append(f'{where}:{line}: includes "{included}" from {owner}/ ({direction}); '
                                    f'{folder}/ may include only from '
                                    f'{", ".join(f + "/" for f in sorted(allowed))}')
        if folder in NO_FILE_CIRCLES:
            problems.extend(file_circles(root, folder))
    return problems


def self_test():
    """Small trees with one include each: the check must pass or name the line."""
    cases = [
        # (description, files, expected text in the one message or None for a pass)
        ('downward include passes',
         {'update/page.cpp': '#include "crc16.h"\n', 'common/crc16.h': ''}, None),
        ('upward include fails',
         {'update/page.cpp': '\n#include "startup.h"\n', 'app/startup.h': ''},
         'update/page.cpp:2: includes "startup.h" from app/'),
        ('sideways include fails',
         {'bootflash/run.cpp': '#include <frame.h>\n', 'link/frame.h': ''},
         'bootflash/run.cpp:1: includes "frame.h" from link/'),
        ('program includes a test header',
         {'link/port.cpp': '#include "simulator.h"\n', 'tools/sim/simulator.h': ''},
         'into tools/'),
        ('unknown header fails',
         {'common/crc16.cpp': '#include "crc17.h"\n'}, 'which no folder holds'),
        ('promoted widget in a form is an include',
         {'link/form.ui': '<ui>\n<header>clickedlabel.h</header>\n</ui>\n',
          'app/clickedlabel.h': ''}, 'link/form.ui:2'),
        ('generated headers belong to their folder',
         {'bootflash/CMakeLists.txt': 'generate_export_header(Bootflash BASE_NAME bootflash)\n',
          'bootflash/lib.h': '#include "bootflash_export.h"\n',
          'pages/page.ui': '', 'pages/page.cpp': '#include "ui_page.h"\n#include "page.moc"\n'}, None),
        ('font library stays below the pages',
         {'font/sheet.cpp': '#include "basicsettingpage.h"\n', 'pages/basicsettingpage.h': ''},
         'font/sheet.cpp:1: includes "basicsettingpage.h" from pages/'),
        ('diagnostics stays below the link',
         {'diagnostics/record.cpp': '#include "frame.h"\n', 'link/frame.h': ''},
         'diagnostics/record.cpp:1: includes "frame.h" from link/'),
        ('voxbox asks through the diagnostics channel, never the link',
         {'voxbox/form.cpp': '#include "diagnosticsrequest.h"\n#include "frame.h"\n',
          'diagnostics/diagnosticsrequest.h': '', 'link/frame.h': ''},
         'voxbox/form.cpp:2: includes "frame.h" from link/'),
        ('folder without a layer fails',
         {'support/rig.cpp': ''}, 'support/: holds sources'),
        ('files of one folder in a circle fail',
         {'voxbox/session.h': '', 'voxbox/session.cpp': '#include "session.h"\n#include "window.h"\n',
          'voxbox/engine.h': '#include "session.h"\n', 'voxbox/engine.cpp': '#include "engine.h"\n',
          'voxbox/window.h': '', 'voxbox/window.cpp': '#include "window.h"\n#include "engine.h"\n'},
         'voxbox/: engine, session, window include one another in a circle'),
        ('a header, its source and its form are one unit, not a circle',
         {'voxbox/form.h': '#include "engine.h"\n', 'voxbox/form.ui': '',
          'voxbox/form.cpp': '#include "form.h"\n#include "ui_form.h"\n',
          'voxbox/engine.h': '', 'voxbox/engine.cpp': '#include "engine.h"\n'}, None),
    ]
    failures = 0
    for description, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(text)
            problems = check(root)
        if expected is None:
            good = not problems
        else:
            good = len(problems) == 1 and expected in problems[0]
        if not good:
            failures += 1
            print(f'FAIL {description}: expected {expected!r}, got {problems!r}')
    print(f'{len(cases) - failures} of {len(cases)} cases pass')
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == '--self-test':
        return self_test()
    if len(argv) != 2:
        print('usage: check_includes.py SOURCE_ROOT | --self-test', file=sys.stderr)
        return 2
    problems = check(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} include(s) against the layering (the table is MAY_INCLUDE in {os.path.basename(__file__)})')
        return 1
    print('includes run downward only')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

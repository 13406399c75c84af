#!/usr/bin/python3
"""The file check must refuse a manifest that Windows would read otherwise than
ours: each case moves, changes or adds one element of the built exe's own manifest."""
import contextlib
import io
import sys

import pefile

import check_exe

V3 = 'xmlns="urn:schemas-microsoft-com:asm.v3"'
SETTINGS = '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'
LEVEL = '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'
WIN7 = '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>'
CODE_PAGE = '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">ja-JP</activeCodePage>'
# Settings that Windows reads where they stand, in windowsSettings, and that
# our program must not carry: only the forbidden-settings check refuses them.
LONG_PATHS = '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'
GDI_SCALING = '<gdiScaling xmlns="http://schemas.microsoft.com/SMI/2017/WindowsSettings">true</gdiScaling>'
PER_MONITOR = ('<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">'
               'PerMonitorV2</dpiAwareness>')

# (what, old text, new text): each change must give at least one failure.
CASES = [
    ('dpiAware under compatibility instead of windowsSettings',
     SETTINGS, ''), ('', WIN7, WIN7 + SETTINGS),
    ('windowsSettings in the asm.v1 namespace', '<application ' + V3 + '>', '<application>'),
    ('dpiAware false', '>true</dpiAware>', '>false</dpiAware>'),
    ('execution level outside trustInfo', LEVEL, ''), ('', '<dependency>', LEVEL + '<dependency>'),
    ('requireAdministrator', 'asInvoker', 'requireAdministrator'),
    ('supportedOS under the asm.v3 application', WIN7, ''), ('', '<windowsSettings>', WIN7 + '<windowsSettings>'),
    ('Common Controls 5', 'version="6.0.0.0"', 'version="5.82.0.0"'),
    ('UTF-8 as the ANSI code page', '>ja-JP<', '>UTF-8<'),
    ('the system\'s code page (Legacy)', '>ja-JP<', '>Legacy<'),
    ('no activeCodePage', CODE_PAGE, ''),
    ('activeCodePage in the 2005 namespace', '2019/WindowsSettings', '2005/WindowsSettings'),
    ('activeCodePage under compatibility instead of windowsSettings', CODE_PAGE, ''),
    ('', WIN7, WIN7 + CODE_PAGE),
    ('a second activeCodePage', CODE_PAGE, CODE_PAGE + CODE_PAGE),
    ('paths longer than MAX_PATH (longPathAware)', CODE_PAGE, CODE_PAGE + LONG_PATHS),
    ('GDI scaling (gdiScaling)', CODE_PAGE, CODE_PAGE + GDI_SCALING),
    ('per-monitor DPI (dpiAwareness), which Windows 10 reads before dpiAware', CODE_PAGE, CODE_PAGE + PER_MONITOR),
    ('identity version differs from the version block', 'name="lq_setup" version="1.0.0.6"',
     'name="lq_setup" version="1.0.0.7"'),
]


def manifest_of(path):
    pe = pefile.PE(path)
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id == check_exe.RT_MANIFEST:
            lang = kind.directory.entries[0].directory.entries[0]
            return pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size).decode()
    raise SystemExit('no manifest in %s' % path)


def failures_for(text):
    check_exe.failures.clear()
    with contextlib.redirect_stdout(io.StringIO()):
        check_exe.check_manifest(text.encode(), '1.0.0.6')
    return list(check_exe.failures)


def main():
    original = manifest_of(sys.argv[1])
    bad = 0
    if failures_for(original):
        print('FAIL: the built manifest itself is refused: %r' % check_exe.failures)
        bad += 1
    # A case with an empty name continues the one before it.
    grouped = []
    for what, old, new in CASES:
        if what:
            grouped.append((what, [(old, new)]))
        else:
            grouped[-1][1].append((old, new))
    for what, changes in grouped:
        text = original
        for old, new in changes:
            if old not in text:
                print('FAIL: %s: %r is not in the manifest' % (what, old))
                bad += 1
            text = text.replace(old, new, 1)
        found = failures_for(text)
        print('%s: %s' % ('ok' if found else 'FAIL', what) + (' -> %s' % found[0] if found else ' passed the check'))
        bad += 0 if found else 1
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())

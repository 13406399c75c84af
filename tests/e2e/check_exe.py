#!/usr/bin/python3
"""Checks the built lq_setup.exe as a file, as a security scanner reads it: at most
16 KiB, 32-bit GUI program for Windows 7 and later, exactly its seven system DLLs
(and no UTF-16 calls but the folder-name readers), its DLL search restricted
before anything else (both branches), no timestamp,
the linker's safety flags, and exactly its Japanese resources (dialog, icon,
version, application manifest, each manifest element where Windows reads it)."""
import os
import struct
import sys

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from checks import check, check_manifest, failures  # noqa: E402  (the path first)

# All KnownDLLs, so none of them is looked for in the folder the tool was
# started from; a runtime DLL (libgcc, libstdc++, libssp, winpthread) would be.
SYSTEM_DLLS = {'kernel32.dll', 'user32.dll', 'advapi32.dll', 'shell32.dll', 'shlwapi.dll',
                'ole32.dll', 'msvcrt.dll'}
JAPANESE = 0x0411
RT_ICON, RT_DIALOG, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 5, 14, 16, 24
# IMAGE_DLLCHARACTERISTICS_: ASLR, DEP, no exception handlers, terminal-server aware.
DYNAMIC_BASE, NX_COMPAT, NO_SEH, TERMINAL_SERVER_AWARE = 0x0040, 0x0100, 0x0400, 0x8000
RELOCS_STRIPPED = 0x0001  # IMAGE_FILE_: ASLR can't move a file without them
# Windows 7, the oldest system the manifest names; below 6.0 Windows takes
# the program for one made before Vista.
WINDOWS_7 = (6, 1)

BUTTON, STATIC = 0x0080, 0x0082
CHILD = 0x50000000  # WS_CHILD | WS_VISIBLE
# (class, id, text, x, y, cx, cy, style), in template order.
CONTROLS = [
    (BUTTON, 0xFFFF, '', 7, 3, 134, 57, CHILD | 0x0007),                                   # BS_GROUPBOX
    (BUTTON, 1000, 'Lorvi-Qで画像を見る', 18, 14, 79, 10, CHILD | 0x00010000 | 0x0003),      # WS_TABSTOP | BS_AUTOCHECKBOX
    (BUTTON, 1001, 'Lorvi-Qで画像一覧表示', 18, 29, 88, 10, CHILD | 0x00010000 | 0x0003),
    (BUTTON, 1002, '「送る」メニューに Lorvi-Q を追加', 18, 44, 114, 10, CHILD | 0x00010000 | 0x0003),
    (BUTTON, 1, '設定する', 146, 7, 50, 18, CHILD | 0x00030000 | 0x0001),                    # WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON
    (BUTTON, 2, 'キャンセル', 146, 27, 50, 18, CHILD | 0x00010000),                          # WS_TABSTOP
    (STATIC, 0xFFFF, None, 7, 66, 189, 8, CHILD | 0x00020000 | 0x0001),                    # WS_GROUP | SS_CENTER
]


# The only UTF-16 calls outside KERNEL32: they read the folders the tool
# takes from Windows a second time, to check that the ANSI name is exact,
# and show the refusal where the code page is not 932, which must read
# right in any code page.
FOLDER_NAME_READERS = {'RegQueryValueExW', 'SHGetSpecialFolderPathW'}
REFUSAL_SHOWERS = {'MessageBoxW'}

def read_sz_or_ord(data, pos):
    """A template field: 0 (none), 0xFFFF + ordinal, or a UTF-16 string."""
    first, = struct.unpack_from('<H', data, pos)
    if first == 0:
        return None, pos + 2
    if first == 0xFFFF:
        return struct.unpack_from('<H', data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from('<H', data, end)[0] != 0:
        end += 2
    return data[pos:end].decode('utf-16-le'), end + 2


def check_dialog(data):
    style, exstyle, count, x, y, cx, cy = struct.unpack_from('<IIHhhhh', data, 0)
    check(style == 0x00C808C0, 'dialog style 0x%08X, expected 0x00C808C0' % style)
    check(exstyle == 0, 'dialog extended style 0x%X' % exstyle)
    check((x, y, cx, cy) == (22, 17, 203, 81), 'dialog rectangle %r' % ((x, y, cx, cy),))
    check(count == len(CONTROLS), 'dialog has %d controls' % count)
    pos = 18
    menu, pos = read_sz_or_ord(data, pos)
    window_class, pos = read_sz_or_ord(data, pos)
    title, pos = read_sz_or_ord(data, pos)
    check(menu is None and window_class is None, 'dialog menu %r, class %r' % (menu, window_class))
    check(title == 'Lorvi-Q 右クリックメニューの設定', 'dialog caption %r' % title)
    points, = struct.unpack_from('<H', data, pos)
    font, pos = read_sz_or_ord(data, pos + 2)
    check((points, font) == (9, 'ＭＳ Ｐゴシック'), 'dialog font %r %r' % (points, font))
    for index, expected in enumerate(CONTROLS[:count]):
        pos = (pos + 3) & ~3  # each item starts on a DWORD
        style, exstyle, x, y, cx, cy, ident = struct.unpack_from('<IIhhhhH', data, pos)
        item_class, pos = read_sz_or_ord(data, pos + 18)
        text, pos = read_sz_or_ord(data, pos)
        extra, = struct.unpack_from('<H', data, pos)
        pos += 2 + extra
        got = (item_class, ident, text if text is not None else '', x, y, cx, cy, style)
        want = list(expected)
        if want[2] is None:  # the maker's notice: any one non-empty line
            want[2] = got[2] if got[2] and '\n' not in got[2] else '<a one-line notice>'
        check(got == tuple(want) and exstyle == 0,
              'control %d: got %r (exstyle 0x%X), expected %r' % (index, got, exstyle, tuple(want)))


def check_icon(group, images):
    reserved, kind, count = struct.unpack_from('<HHH', group, 0)
    check((reserved, kind, count) == (0, 1, 1), 'icon group header %r' % ((reserved, kind, count),))
    width, height, colours, _, planes, bits, size, ident = struct.unpack_from('<BBBBHHIH', group, 6)
    check((width, height, colours, planes, bits, ident) == (32, 32, 16, 1, 4, 1),
          'icon group entry %r' % ((width, height, colours, planes, bits, ident),))
    image = images.get(ident)
    check(image is not None, 'icon %d missing' % ident)
    if image:
        header = struct.unpack_from('<IiiHH', image, 0)
        check(header == (40, 32, 64, 1, 4), 'icon image header %r' % (header,))
        check(len(image) == size == 40 + 16 * 4 + 32 * 16 + 32 * 4, 'icon image size %d' % len(image))


def check_version(pe):
    """Returns the file version, dotted, for the manifest to agree with."""
    if not getattr(pe, 'VS_FIXEDFILEINFO', None):
        check(False, 'no version block')
        return None
    fixed = pe.VS_FIXEDFILEINFO[0]
    got = (fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS, fixed.ProductVersionLS,
           fixed.FileFlagsMask, fixed.FileFlags, fixed.FileOS, fixed.FileType)
    check(got == (0x10000, 6, 0x10000, 6, 0x3F, 0x28, 0x40004, 1), 'fixed version info %r' % (got,))
    strings, translations = {}, None
    for info in pe.FileInfo[0]:
        for table in getattr(info, 'StringTable', []):
            check(table.LangID == b'041104b0', 'string block %r' % table.LangID)
            strings = {k.decode(): v.decode() for k, v in table.entries.items()}
        for var in getattr(info, 'Var', []):
            translations = var.entry.get(b'Translation')
    check(translations == '0x0411 0x04b0', 'translation %r' % translations)
    want = {
        'Comments': 'Lorvi-Q 右クリックメニュー設定ツール', 'FileDescription': 'Lorvi-Q Setup',
        'FileVersion': '1, 0, 0, 6', 'InternalName': 'lq_setup', 'LegalTrademarks': '-',
        'OriginalFilename': 'lq_setup.exe', 'PrivateBuild': '-', 'ProductName': 'Lorvi-Q Setup',
        'ProductVersion': '1, 0, 0, 6', 'SpecialBuild': '-',
    }
    for key, value in want.items():
        check(strings.get(key) == value, 'version %s %r, expected %r' % (key, strings.get(key), value))
    for key in ('CompanyName', 'LegalCopyright'):
        check(bool(strings.get(key)), 'version %s empty' % key)
    extra = set(strings) - set(want) - {'CompanyName', 'LegalCopyright'}
    check(not extra, 'unexpected version strings %r' % sorted(extra))
    return '%d.%d.%d.%d' % (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                            fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)


def check_dll_search(pe, data):
    """The DLL search is restricted first thing: the shipped build looks
    SetDefaultDllDirectories up by name in KERNEL32 (a build that does not
    would take the Windows 7 branch everywhere), and that branch takes the
    current directory out of the search and loads DLLs from System32 by
    their full path."""
    check(b'\0SetDefaultDllDirectories\0' in data and b'\0kernel32.dll\0' in data.lower(),
          'SetDefaultDllDirectories is not looked up in kernel32.dll')
    kernel32 = {i.name.decode() for e in pe.DIRECTORY_ENTRY_IMPORT if e.dll.lower() == b'kernel32.dll'
                for i in e.imports if i.name}
    for name in ('GetModuleHandleA', 'GetProcAddress', 'SetDllDirectoryA', 'GetSystemDirectoryA',
                 'LoadLibraryExA'):
        check(name in kernel32, 'the DLL search: %s not imported' % name)




# What the program may weigh, unsigned: a dialog and a few calls.
SIZE_LIMIT = 16 * 1024


def main():
    size = os.path.getsize(sys.argv[1])
    check(size <= SIZE_LIMIT, '%d bytes, more than %d' % (size, SIZE_LIMIT))
    pe = pefile.PE(sys.argv[1])
    check(pe.FILE_HEADER.Machine == 0x14C, 'machine 0x%X, expected i386' % pe.FILE_HEADER.Machine)
    check(pe.OPTIONAL_HEADER.Subsystem == 2, 'subsystem %d, expected GUI' % pe.OPTIONAL_HEADER.Subsystem)
    check(pe.FILE_HEADER.TimeDateStamp == 0, 'link timestamp 0x%X' % pe.FILE_HEADER.TimeDateStamp)
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    for bit, name in ((DYNAMIC_BASE, 'ASLR'), (NX_COMPAT, 'DEP'), (NO_SEH, 'NO_SEH'),
                      (TERMINAL_SERVER_AWARE, 'terminal-server aware')):
        check(flags & bit, '%s flag off (DllCharacteristics 0x%04X)' % (name, flags))
    check(not pe.FILE_HEADER.Characteristics & RELOCS_STRIPPED and
          hasattr(pe, 'DIRECTORY_ENTRY_BASERELOC'), 'no relocations: ASLR cannot move the file')
    optional = pe.OPTIONAL_HEADER
    for what, got in (('subsystem', (optional.MajorSubsystemVersion, optional.MinorSubsystemVersion)),
                      ('OS', (optional.MajorOperatingSystemVersion, optional.MinorOperatingSystemVersion))):
        check(got == WINDOWS_7, '%s version %d.%d, expected %d.%d' % ((what,) + got + WINDOWS_7))

    dlls = sorted(e.dll.decode().lower() for e in pe.DIRECTORY_ENTRY_IMPORT)
    check(dlls == sorted(SYSTEM_DLLS), 'imports %r, expected exactly %r' % (dlls, sorted(SYSTEM_DLLS)))
    for entry in pe.DIRECTORY_ENTRY_IMPORT:
        dll = entry.dll.decode().lower()
        names = [i.name.decode() for i in entry.imports if i.name]
        if dll in ('user32.dll', 'advapi32.dll', 'shell32.dll', 'shlwapi.dll'):
            wide = [n for n in names if n.endswith('W') and n not in FOLDER_NAME_READERS | REFUSAL_SHOWERS]
            check(not wide, '%s: wide entry points %r in an ANSI program' % (dll, wide))
    user32 = [i.name.decode() for e in pe.DIRECTORY_ENTRY_IMPORT if e.dll.lower() == b'user32.dll'
              for i in e.imports]
    check('DialogBoxParamA' in user32, 'DialogBoxParamA not imported')
    with open(sys.argv[1], 'rb') as exe:
        check_dll_search(pe, exe.read())

    resources = {}
    table = getattr(pe, 'DIRECTORY_ENTRY_RESOURCE', None)
    check(table is not None, 'no resources')
    for kind in table.entries if table is not None else []:
        for name in kind.directory.entries:
            for lang in name.directory.entries:
                check(lang.id == JAPANESE, 'resource %r/%r language 0x%X' % (kind.id, name.id, lang.id))
                data = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
                resources[(kind.id, name.id)] = data
    check(sorted(resources) == [(RT_ICON, 1), (RT_DIALOG, 103), (RT_GROUP_ICON, 107), (RT_VERSION, 1),
                                (RT_MANIFEST, 1)],
          'resources %r' % sorted(resources))
    if (RT_DIALOG, 103) in resources:
        check_dialog(resources[(RT_DIALOG, 103)])
    if (RT_GROUP_ICON, 107) in resources:
        check_icon(resources[(RT_GROUP_ICON, 107)], {n: d for (k, n), d in resources.items() if k == RT_ICON})
    version = check_version(pe)
    if (RT_MANIFEST, 1) in resources:
        check_manifest(resources[(RT_MANIFEST, 1)], version)

    print('%s: %d failure(s)' % (sys.argv[1], len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

"""What the file checks share (tests/e2e/check_exe.py, tests/release/check_release.py):
a failure said and counted, and the application manifest as Windows reads it."""
import xml.etree.ElementTree as ET

# Every failure so far; a check exits 1 when there is one.
failures = []


def check(ok, what):
    """Counts and prints a failure unless ok."""
    if not ok:
        failures.append(what)
        print('FAIL:', what)


ASM_V1 = '{urn:schemas-microsoft-com:asm.v1}'
ASM_V3 = '{urn:schemas-microsoft-com:asm.v3}'
WINDOWS_SETTINGS_2005 = '{http://schemas.microsoft.com/SMI/2005/WindowsSettings}'
WINDOWS_SETTINGS_2019 = '{http://schemas.microsoft.com/SMI/2019/WindowsSettings}'
COMPAT = '{urn:schemas-microsoft-com:compatibility.v1}'
SUPPORTED_OS = [
    '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}',  # Windows 7
    '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}',  # Windows 8
    '{1f676c76-80e1-4239-95bb-83d0f6d0da78}',  # Windows 8.1
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}',  # Windows 10 and 11
]
# Settings a manifest may carry that our programs must not: they have MAX_PATH
# buffers; GDI scaling and per-monitor modes are not what the dialog is laid
# out for.
FORBIDDEN_SETTINGS = ['longPathAware', 'gdiScaling', 'dpiAwareness']
# The code page their texts are written in, by the locale's name: Windows 11
# gives the process code page 932 whatever the system's. UTF-8 or Legacy
# there would garble them; Windows 10 knows only UTF-8 and ignores ja-JP.
ACTIVE_CODE_PAGE = 'ja-JP'


def local(tag):
    return tag.rsplit('}', 1)[-1]


# Where Windows reads each element, below the root assembly element.
PLACES = {
    'assemblyIdentity': [ASM_V1 + 'assemblyIdentity',
                         ASM_V1 + 'dependency/' + ASM_V1 + 'dependentAssembly/' + ASM_V1 + 'assemblyIdentity'],
    'requestedExecutionLevel': ['/'.join(ASM_V3 + t for t in ('trustInfo', 'security', 'requestedPrivileges',
                                                            'requestedExecutionLevel'))],
    'supportedOS': [COMPAT + 'compatibility/' + COMPAT + 'application/' + COMPAT + 'supportedOS'],
    'dpiAware': [ASM_V3 + 'application/' + ASM_V3 + 'windowsSettings/' + WINDOWS_SETTINGS_2005 + 'dpiAware'],
    'activeCodePage': [ASM_V3 + 'application/' + ASM_V3 + 'windowsSettings/' + WINDOWS_SETTINGS_2019
                       + 'activeCodePage'],
}


def check_manifest(data, version, common_controls=True):
    """asInvoker without UI access, the supported systems, system DPI awareness, code
    page 932 by the locale's name, and Common Controls 6 if common_controls (a program
    without its own dialog, the test kit's driver, depends on nothing); nothing that
    elevates.
    version: the assembly identity's, or None for a manifest that names none."""
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        check(False, 'manifest is not XML: %s' % error)
        return
    check(root.tag == ASM_V1 + 'assembly' and root.get('manifestVersion') == '1.0',
          'manifest root %s version %r' % (root.tag, root.get('manifestVersion')))
    identity = root.find(ASM_V1 + 'assemblyIdentity')
    got = None if identity is None else (identity.get('type'), identity.get('version'),
                                         identity.get('processorArchitecture'))
    want = None if version is None else ('win32', version, 'x86')
    check(got == want, 'manifest identity %r, expected %r' % (got, want))

    levels = [(e.get('level'), e.get('uiAccess')) for e in root.iter()
              if local(e.tag) == 'requestedExecutionLevel']
    check(levels == [('asInvoker', 'false')],
          'execution levels %r (one asInvoker, uiAccess false, expected)' % levels)

    systems = [e.get('Id') for e in root.findall(COMPAT + 'compatibility/' + COMPAT + 'application/'
                                                 + COMPAT + 'supportedOS')]
    check(systems == SUPPORTED_OS, 'supportedOS %r, expected %r' % (systems, SUPPORTED_OS))

    aware = [e for e in root.iter() if local(e.tag) == 'dpiAware']
    check(len(aware) == 1 and (aware[0].text or '').strip() == 'true',
          'dpiAware %r (one, true, expected)' % [(e.tag, e.text) for e in aware])
    pages = [(e.text or '').strip() for e in root.iter() if local(e.tag) == 'activeCodePage']
    check(pages == [ACTIVE_CODE_PAGE], 'activeCodePage %r, expected one, %s' % (pages, ACTIVE_CODE_PAGE))
    # Where each element stands: one anywhere else is one Windows never reads
    # (dpiAware, for example, only in an asm.v3 application's windowsSettings).
    for name, paths in PLACES.items():
        anywhere = [e for e in root.iter() if local(e.tag) == name]
        placed = [e for path in paths for e in root.findall(path)]
        check(len(anywhere) == len(placed), '%s: %d in the manifest, %d where Windows reads it'
              % (name, len(anywhere), len(placed)))
    forbidden = sorted({local(e.tag) for e in root.iter() if local(e.tag) in FORBIDDEN_SETTINGS})
    check(not forbidden, 'manifest must not set %r' % forbidden)

    dependencies = [(e.get('type'), e.get('name'), e.get('version'), e.get('processorArchitecture'),
                     e.get('publicKeyToken'), e.get('language'))
                    for e in root.findall(ASM_V1 + 'dependency/' + ASM_V1 + 'dependentAssembly/'
                                          + ASM_V1 + 'assemblyIdentity')]
    want = [('win32', 'Microsoft.Windows.Common-Controls', '6.0.0.0', 'x86', '6595b64144ccf1df', '*')]
    if not common_controls:
        want = []
    check(dependencies == want, 'manifest dependencies %r, expected %r' % (dependencies, want))


def application_manifests(pe):
    """The application manifests (type 24, id 1) of a pefile.PE, one per language."""
    table = getattr(pe, 'DIRECTORY_ENTRY_RESOURCE', None)
    return [pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
            for kind in (table.entries if table else []) if kind.id == 24
            for name in kind.directory.entries if name.id == 1
            for lang in name.directory.entries]

#!/usr/bin/python3
"""Checks parts of a release as a user gets them; prints each failure and exits 1 on any.
  check_release.py zip ZIP EPOCH NAME...   the zip holds exactly NAME..., in that order, each a
                                           plain file dated EPOCH, with no extra fields
  check_release.py text FILE SOURCE ja|en  FILE is SOURCE (UTF-8, LF) with CR LF, in code
                                           page 932 (ja) or UTF-8 with a byte-order mark
                                           (en), and SOURCE is written in that language
  check_release.py script FILE SOURCE      FILE is SOURCE (ASCII, LF) with CR LF
  check_release.py standalone EXE          EXE is a 32-bit console program that runs on a clean
                                           Windows: only system DLLs, no time stamp, no symbols
  check_release.py wsb FILE KIT RESULTS    FILE is a Windows Sandbox configuration of Microsoft's
                                           documented elements, UTF-8, that maps the folder KIT
                                           read-only and RESULTS writable, with networking off
                                           and a logon command that runs the kit's run-kit.cmd
                                           into RESULTS; prints "folder HOST|SANDBOX" for each
                                           and "command COMMAND"
  check_release.py workflow FILE           FILE, the CI workflow, builds the release on Debian 12
                                           and runs the kit's run-kit.cmd as "runner" on hosted
                                           windows-2022 and windows-2025, keeps the result files
                                           whatever happened, and limits every job's time
  check_release.py manifest EXE            EXE's one manifest asks for asInvoker, is dpiAware and
                                           asks for code page 932 (activeCodePage ja-JP), each
                                           element where Windows reads it
  check_release.py unsigned-again FILE EXE FILE, a signed EXE with its signature taken off by
                                           osslsigncode, is EXE as osslsigncode leaves it"""
import os
import re
import struct
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from checks import application_manifests, check, check_manifest, failures  # noqa: E402  (the path first)

def check_zip(path, epoch, names):
    # DOS times are local times: the release writes them in UTC, 2 s apart.
    want_time = time.gmtime(int(epoch))[:6]
    with zipfile.ZipFile(path) as archive, open(path, 'rb') as raw:
        entries = archive.infolist()
        check([e.filename for e in entries] == names,
              '%s holds %r, expected %r' % (path, [e.filename for e in entries], names))
        check(archive.comment == b'', '%s has a comment %r' % (path, archive.comment))
        for entry in entries:
            what = '%s: %s' % (path, entry.filename)
            check(entry.date_time == want_time,
                  '%s dated %r, expected %r (SOURCE_DATE_EPOCH %s)' % (what, entry.date_time, want_time, epoch))
            mode = entry.external_attr >> 16
            check(mode == 0o100644, '%s has mode %o, expected 100644' % (what, mode))
            # Owner ids and extended times would sit in the extra fields,
            # once in the central directory and once in the local header.
            check(entry.extra == b'', '%s has central extra fields %r' % (what, entry.extra))
            raw.seek(entry.header_offset)
            header = raw.read(30)
            signature, = struct.unpack_from('<I', header, 0)
            name_length, extra_length = struct.unpack_from('<HH', header, 26)
            check(signature == 0x04034B50, '%s: no local header at %d' % (what, entry.header_offset))
            check(extra_length == 0, '%s has %d bytes of local extra fields' % (what, extra_length))


def japanese_share(text):
    """Kana among the letters: about half in a Japanese text, a few hundredths in an English
    one that quotes the Japanese screen texts."""
    kana = len(re.findall('[\u3040-\u30ff]', text))
    letters = len(re.findall('[A-Za-z\u3040-\u30ff\u4e00-\u9fff]', text))
    return kana / letters if letters else 0.0


def check_text(path, source, language):
    with open(source, encoding='utf-8', newline='') as f:
        text = f.read()
    with open(path, 'rb') as f:
        got = f.read()
    share = japanese_share(text)
    if language == 'ja':
        check(share > 0.25, '%s is not Japanese: kana are %.0f%% of its letters' % (source, share * 100))
    else:
        check(share < 0.10, '%s is not English: kana are %.0f%% of its letters' % (source, share * 100))
    encoding = 'cp932' if language == 'ja' else 'utf-8-sig'
    try:
        want = text.replace('\n', '\r\n').encode(encoding)
    except UnicodeEncodeError as error:
        check(False, '%s has a character %s cannot hold: %s' % (source, encoding, error))
        return
    if got == want:
        return
    # Say how it differs: line ends, code page, or another text.
    lf_only = len(re.findall(b'(?<!\r)\n', got))
    check(lf_only == 0, '%s: %d line(s) end in LF without CR' % (path, lf_only))
    check(language == 'ja' or got.startswith(b'\xef\xbb\xbf'), '%s has no UTF-8 byte-order mark' % path)
    try:
        shown = got.decode(encoding).replace('\r\n', '\n')
    except UnicodeDecodeError as error:
        check(False, '%s is not %s text: %s' % (path, encoding, error))
        return
    if shown != text:
        lines, source_lines = shown.split('\n'), text.split('\n')
        first = next((i for i, (a, b) in enumerate(zip(lines, source_lines)) if a != b),
                     min(len(lines), len(source_lines)))
        check(False, '%s is not %s: line %d reads %r, the source %r' % (
            path, source, first + 1, lines[first] if first < len(lines) else '(end)',
            source_lines[first] if first < len(source_lines) else '(end)'))
    else:
        check(False, '%s: %d bytes, expected %d' % (path, len(got), len(want)))


def check_script(path, source):
    """A cmd script: cmd finds its labels reliably only in CR LF files, and reads
    the bytes in the console's code page, which only ASCII survives everywhere."""
    with open(source, 'rb') as f:
        text = f.read()
    with open(path, 'rb') as f:
        got = f.read()
    stray = [i for i, byte in enumerate(text) if byte > 0x7E or (byte < 0x20 and byte != 0x0A)]
    check(not stray, '%s is not plain ASCII: byte 0x%02X at offset %s' % (
        source, text[stray[0]] if stray else 0, stray[0] if stray else None))
    check(got == text.replace(b'\n', b'\r\n'), '%s is not %s with CR LF (%d bytes, expected %d)' % (
        path, source, len(got), len(text) + text.count(b'\n')))


# What a clean Windows has (KnownDLLs and their like); MinGW's runtime DLLs
# (libgcc_s_dw2-1, libstdc++-6, libwinpthread-1) are not among them.
SYSTEM_DLLS = {'kernel32.dll', 'user32.dll', 'advapi32.dll', 'shell32.dll', 'shlwapi.dll', 'ole32.dll',
               'oleaut32.dll', 'msvcrt.dll', 'gdi32.dll', 'comctl32.dll', 'version.dll'}


def check_standalone(exe):
    import pefile
    pe = pefile.PE(exe)
    check(pe.FILE_HEADER.Machine == 0x14C, '%s: machine 0x%X, expected 0x14C (i386)' % (exe, pe.FILE_HEADER.Machine))
    check(pe.OPTIONAL_HEADER.Subsystem == 3, '%s: subsystem %d, expected 3 (console)' % (
        exe, pe.OPTIONAL_HEADER.Subsystem))
    check(pe.FILE_HEADER.TimeDateStamp == 0, '%s: time stamp 0x%X, expected 0 (a build of any day)' % (
        exe, pe.FILE_HEADER.TimeDateStamp))
    check(pe.FILE_HEADER.PointerToSymbolTable == 0 and pe.FILE_HEADER.NumberOfSymbols == 0,
          '%s keeps a symbol table (%d symbols)' % (exe, pe.FILE_HEADER.NumberOfSymbols))
    imports = sorted(entry.dll.decode('ascii').lower() for entry in getattr(pe, 'DIRECTORY_ENTRY_IMPORT', []))
    others = [name for name in imports if name not in SYSTEM_DLLS]
    check(not others, '%s needs DLLs a clean Windows lacks: %s' % (exe, ', '.join(others)))


# The elements of Microsoft's Windows Sandbox configuration page, each with
# the values it allows (None: any text).
WSB_ELEMENTS = {
    'Configuration': None, 'VGpu': ('Enable', 'Disable', 'Default'), 'Networking': ('Enable', 'Disable', 'Default'),
    'MappedFolders': None, 'MappedFolder': None, 'HostFolder': None, 'SandboxFolder': None,
    'ReadOnly': ('true', 'false'), 'LogonCommand': None, 'Command': None,
    'AudioInput': ('Enable', 'Disable', 'Default'), 'VideoInput': ('Enable', 'Disable', 'Default'),
    'ProtectedClient': ('Enable', 'Disable', 'Default'), 'PrinterRedirection': ('Enable', 'Disable', 'Default'),
    'ClipboardRedirection': ('Enable', 'Disable', 'Default'), 'MemoryInMB': None,
}


def check_wsb(path, kit, results):
    import xml.etree.ElementTree as ElementTree
    with open(path, 'rb') as f:
        raw = f.read()
    try:
        raw.decode('utf-8')
    except UnicodeDecodeError as error:
        check(False, '%s is not UTF-8, the encoding XML takes without a declaration: %s' % (path, error))
        return
    try:
        root = ElementTree.fromstring(raw)
    except ElementTree.ParseError as error:
        check(False, '%s is not well-formed XML: %s' % (path, error))
        return
    check(root.tag == 'Configuration', '%s: the root is <%s>, expected <Configuration>' % (path, root.tag))
    for element in root.iter():
        allowed = WSB_ELEMENTS.get(element.tag, ())
        check(element.tag in WSB_ELEMENTS, '%s: <%s> is not an element of Windows Sandbox' % (path, element.tag))
        check(allowed is None or (element.text or '').strip() in allowed,
              '%s: <%s>%s</%s> is not one of %s' % (path, element.tag, element.text, element.tag, allowed))
    check(root.findtext('Networking') == 'Disable', '%s: networking is not off' % path)
    want = [(kit, 'true'), (results, 'false')]
    folders = root.findall('MappedFolders/MappedFolder')
    got = [(f.findtext('HostFolder'), f.findtext('ReadOnly')) for f in folders]
    check(got == want, '%s maps %r, expected %r' % (path, got, want))
    inside = [f.findtext('SandboxFolder') or '' for f in folders]
    for host, sandbox in zip([g[0] or '' for g in got], inside):
        check(re.match(r'^[A-Za-z]:\\', host) is not None, '%s: HostFolder %r is not absolute' % (path, host))
        check(re.match(r'^[A-Za-z]:\\[^\\]+$', sandbox) is not None,
              '%s: SandboxFolder %r is not a folder at the top of a drive' % (path, sandbox))
        print('folder %s|%s' % (host, sandbox))
    command = root.findtext('LogonCommand/Command') or ''
    if len(inside) == 2:
        want_command = 'cmd.exe /c %s\\run-kit.cmd %s sandbox' % (inside[0], inside[1])
        check(command == want_command, '%s: the logon command is %r, expected %r' % (path, command, want_command))
    print('command %s' % command)


def check_workflow(path):
    import yaml
    with open(path, encoding='utf-8') as f:
        flow = yaml.safe_load(f)
    jobs = flow.get('jobs', {}) if isinstance(flow, dict) else {}
    for name, job in jobs.items():
        check(isinstance(job.get('timeout-minutes'), int) and 0 < job['timeout-minutes'] <= 60,
              '%s: job %s has no time limit of an hour or less (timeout-minutes)' % (path, name))
    builds = [name for name, job in jobs.items()
              if job.get('container') == 'debian:12' and any(
                  'scripts/release.sh' in (step.get('run') or '') for step in job.get('steps', []))]
    check(len(builds) == 1, '%s: %d jobs build the release with scripts/release.sh in debian:12' % (
        path, len(builds)))
    runs = [(name, job) for name, job in jobs.items() if any(
        re.match(r'^kit\\run-kit\.cmd "[^"]+" runner$', (step.get('run') or '').strip())
        for step in job.get('steps', []))]
    check(len(runs) == 1, '%s: %d jobs run kit\\run-kit.cmd RESULTS runner' % (path, len(runs)))
    for name, job in runs:
        check(job.get('needs') in builds or job.get('needs') == builds,
              '%s: job %s does not need the release job %s' % (path, name, builds))
        oses = job.get('strategy', {}).get('matrix', {}).get('os')
        check(job.get('runs-on') == '${{ matrix.os }}' and sorted(oses or []) == ['windows-2022', 'windows-2025'],
              '%s: job %s runs on %r %r, expected windows-2022 and windows-2025' % (
                  path, name, job.get('runs-on'), oses))
        check(job.get('strategy', {}).get('fail-fast') is False,
              '%s: job %s stops one Windows when the other fails (fail-fast)' % (path, name))
        steps = job.get('steps', [])
        at = next(i for i, step in enumerate(steps) if 'run-kit.cmd' in (step.get('run') or ''))
        check(steps[at].get('shell') == 'cmd' and not steps[at].get('continue-on-error'),
              '%s: the kit runs in %r, or its failure does not fail the job' % (path, steps[at].get('shell')))
        kept = [step for step in steps[at + 1:] if (step.get('uses') or '').startswith('actions/upload-artifact@')
                and step.get('if') == 'always()']
        check(len(kept) == 1, '%s: job %s does not keep the result files whatever happened' % (path, name))


def check_kit_manifest(exe):
    """The test kit's driver: its one manifest as the tool's, without an identity or
    Common Controls (it has no dialog of its own)."""
    import pefile
    manifests = application_manifests(pefile.PE(exe))
    check(len(manifests) == 1, '%s has %d application manifests (type 24, id 1)' % (exe, len(manifests)))
    if len(manifests) == 1:
        check_manifest(manifests[0], None, common_controls=False)


def check_unsigned_again(path, exe):
    """osslsigncode pads a file with zeros to a multiple of 8 bytes before it appends the
    signature, and leaves the padding when it takes the signature off; a padded file gets
    its PE checksum anew. Nothing else may differ."""
    import pefile
    with open(path, 'rb') as f:
        got = f.read()
    with open(exe, 'rb') as f:
        built = f.read()
    padded = (len(built) + 7) // 8 * 8
    check(len(got) == padded, '%s: %d bytes, expected %d (%s, %d bytes, padded to 8)' % (
        path, len(got), padded, exe, len(built)))
    check(got[len(built):] == bytes(len(got) - len(built)), '%s: the bytes after %s are not zeros' % (path, exe))
    field, = struct.unpack_from('<I', built, 0x3C)
    field += 4 + 20 + 64  # PE signature, file header, then CheckSum in the optional header
    differ = [i for i in range(min(len(built), len(got))) if built[i] != got[i]]
    allowed = range(field, field + 4) if padded != len(built) else range(0)
    stray = [i for i in differ if i not in allowed]
    check(not stray, '%s differs from %s at %d byte(s), the first at offset %s' % (
        path, exe, len(stray), stray[0] if stray else None))
    if differ and not stray:
        pe = pefile.PE(data=got)
        check(pe.OPTIONAL_HEADER.CheckSum == pe.generate_checksum(),
              '%s: PE checksum 0x%X, the file sums to 0x%X' % (
                  path, pe.OPTIONAL_HEADER.CheckSum, pe.generate_checksum()))


def main(argv):
    if len(argv) >= 4 and argv[1] == 'zip':
        check_zip(argv[2], argv[3], argv[4:])
    elif len(argv) == 5 and argv[1] == 'text' and argv[4] in ('ja', 'en'):
        check_text(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == 'script':
        check_script(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == 'standalone':
        check_standalone(argv[2])
    elif len(argv) == 5 and argv[1] == 'wsb':
        check_wsb(argv[2], argv[3], argv[4])
    elif len(argv) == 3 and argv[1] == 'workflow':
        check_workflow(argv[2])
    elif len(argv) == 3 and argv[1] == 'manifest':
        check_kit_manifest(argv[2])
    elif len(argv) == 4 and argv[1] == 'unsigned-again':
        check_unsigned_again(argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

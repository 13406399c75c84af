#!/usr/bin/env bash
# Benchmark, run by hand: the release lq_setup.exe against a baseline dialog
# program built the same way, both under Wine on a virtual X server in a
# fresh Japanese-locale prefix; prints medians, ratios, sizes and imports.
set -euo pipefail
usage="usage: bench/run.sh [ROUNDS]

Builds lq_setup.exe and a baseline dialog program in build/bench and measures
both under Wine, alternating, ROUNDS measured rounds per scenario (default 7,
about 2 minutes), in a fresh Wine session. The results go to stdout, what it
is doing to stderr. Not part of the test command."
lq_script=bench/run.sh
. "$(dirname "$0")/../scripts/lib.sh"
rounds=7
if [ $# -gt 0 ]; then
  case $1 in
    -h|--help) [ $# -eq 1 ] || lq_bad_usage "unexpected argument: $2"; lq_usage ;;
    *[!0-9]*|0*) lq_bad_usage "ROUNDS must be a whole number above 0, not $1" ;;
  esac
  [ $# -eq 1 ] || lq_bad_usage "unexpected argument: $2"
  rounds=$1
fi
cd "$(dirname "$0")/.."
root=$PWD
lq_need cmake i686-w64-mingw32-g++-win32 wine /usr/bin/python3

# The tool, the baseline and the driver in one build, so with the same
# toolchain, build type and flags as the release.
build=$root/build/bench
rm -rf "$build"
echo "bench: building in build/bench (about 10 s)" >&2
lq_run --out /dev/null cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF -DLQ_BENCH=ON
lq_run --out /dev/null cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)"
tool_exe=$build/ui/lq_setup.exe
base_exe=$build/bench/baseline.exe
msg_exe=$build/bench/baseline_message.exe

work=$(mktemp -d "${TMPDIR:-/tmp}/lq-bench.XXXXXX")
lq_at_exit '"$root/scripts/wine-session.sh" stop "$work/session" >&2; rm -rf "$work"'
# A fresh 32-bit prefix on a virtual X server of its own.
lq_run --to-stderr scripts/wine-session.sh start "$work/session"
. "$work/session"

# The tool's copy sits among the product's files, so every box can be
# applied; each baseline has a folder of its own.
bench_c=$WINEPREFIX/drive_c/bench
mkdir -p "$bench_c/tool" "$bench_c/base" "$bench_c/message"
cp "$tool_exe" "$bench_c/tool/lq_setup.exe"
cp "$base_exe" "$bench_c/base/baseline.exe"
cp "$msg_exe" "$bench_c/message/baseline_message.exe"
cp "$build/bench/bench_driver.exe" "$bench_c/bench_driver.exe"
for page in lorviq.htm lorviq2.htm; do
  printf '<html><body>%s</body></html>\r\n' "$page" >"$bench_c/tool/$page"
done
printf '// Lorvi-Q\r\n' >"$bench_c/tool/lorviq3.wsf"

# Two scenarios in one prefix, in this order: a first start that leaves
# every box clear (nothing is ever set up), then every box ticked at OK (from
# its second run on, the tool opens with everything set up and the load
# pass rewrites it all). Output to files: Wine's services must not hold a
# pipe of ours open.
for ticks in 000 111; do
  echo "bench: $rounds rounds with the boxes $ticks (about $((rounds * 5)) s)" >&2
  if ! lq_run --out "$work/runs-$ticks.tsv" --err "$work/driver.err" \
      wine "$bench_c/bench_driver.exe" "$rounds" "$ticks" \
      'baseline=C:\bench\base\baseline.exe' \
      'baseline_message=C:\bench\message\baseline_message.exe' \
      'lq_setup=C:\bench\tool\lq_setup.exe'; then
    cat "$work/driver.err" >&2
    echo "bench: the driver failed (boxes $ticks)" >&2
    exit 1
  fi
done

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
/usr/bin/python3 - "$work" "$tool_exe" "$base_exe" "$rounds" "$(nproc)" "$cpu" "$(wine --version)" <<'PY'
import os, statistics, sys, time
import pefile

work, tool_exe, base_exe, rounds, nproc, cpu, wine = sys.argv[1:8]
rounds = int(rounds)
START, OK, OK_RAW, BOX, PEAK, EXIT = range(6)


def load(path):
    runs = {}
    for line in open(path):
        f = line.rstrip('\n').split('\t')
        if f[0] == 'run':
            runs.setdefault(f[1], []).append([float(x) for x in f[3:9]])
    for name in ('baseline', 'baseline_message', 'lq_setup'):
        if len(runs.get(name, [])) != rounds:
            sys.exit('bench: %s: %s: %d runs, want %d' % (path, name, len(runs.get(name, [])), rounds))
        if any(r[EXIT] != 0 for r in runs[name]):
            sys.exit('bench: %s: %s exited with a code other than 0' % (path, name))
    return runs


def imports(path):
    return ', '.join(e.dll.decode() for e in pefile.PE(path).DIRECTORY_ENTRY_IMPORT)


print('lq_setup benchmark, %s' % time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime()))
print('machine: %s CPUs, %s; %s' % (nproc, cpu, wine))
print('Wine: fresh 32-bit prefix, LC_ALL=ja_JP.UTF-8, Xvfb, no window manager.')
print('%d measured rounds per scenario after one unmeasured run of each program;' % rounds)
print('the programs alternate, the order turning each round. Medians.')
over = []
scenarios = (
    ('000', 'nothing set up: every box left clear at OK (a first start)'),
    ('111', 'everything set up: all three boxes ticked at OK; each measured run opens\n'
            'with both entries and the shortcut present, which the load pass rewrites'),
)
for ticks, title in scenarios:
    runs = load(os.path.join(work, 'runs-%s.tsv' % ticks))
    med = lambda name, col: statistics.median(r[col] for r in runs[name])
    print()
    print('Scenario: %s.' % title)
    print('  %-24s %11s %11s %7s %6s' % ('', 'baseline', 'lq_setup', 'ratio', 'target'))
    for label, col, form, target in (
            ('start to dialog visible', START, lambda us: '%8.1f ms ' % (us / 1e3), 1.2),
            ('OK to exit', OK, lambda us: '%8.1f ms ' % (us / 1e3), 2.0),
            ('peak working set', PEAK, lambda kib: '%8d KiB' % kib, 1.2)):
        b, t = med('baseline', col), med('lq_setup', col)
        ratio = t / b
        verdict = 'ok' if ratio <= target else 'over'
        if verdict == 'over':
            over.append('%s (%s)' % (label, ticks))
        print('  %-24s %s %s %7.3f %5.1fx %s' % (label, form(b), form(t), ratio, target, verdict))
    m = med('baseline_message', OK)
    print('  reference: the baseline that also shows a message box on OK takes %.1f ms' % (m / 1e3))
    print('  from OK to exit; lq_setup/that = %.3f. lq_setup shows its message %.1f ms after OK.'
          % (med('lq_setup', OK) / m, med('lq_setup', BOX) / 1e3))
    print('  (OK to exit with the driver\'s wait at the message box: lq_setup %.1f ms.)'
          % (med('lq_setup', OK_RAW) / 1e3))

print()
print('OK to exit: from posting OK (WM_COMMAND IDOK) to the process handle signalled,')
print('less the time the outcome message box stood until the driver answered it; the')
print('box\'s creation and display count. Peak working set: PeakWorkingSetSize from')
print('GetProcessMemoryInfo in the driver, the largest seen while polling and at exit.')
print()
for name, path in (('baseline.exe', base_exe), ('lq_setup.exe', tool_exe)):
    print('%-13s %6d bytes, imports %s' % (name, os.path.getsize(path), imports(path)))
if over:
    print()
    print('over target: %s' % '; '.join(over))
PY

@echo off
rem Runs the whole kit on this Windows: the end-to-end scenarios (e2e_driver.exe),
rem the unit tests (lq_core_tests.exe) and the driver's readers' own test
rem (readback_test.exe), each result file into one folder, and sums them up
rem there in kit-result.txt. Exit 0 when everything passed,
rem 1 when a test failed, 2 when a run refused to start (a precondition).
rem   run-kit.cmd RESULTS [account^|sandbox^|runner]
rem account (the default): in the tester's own account, which the driver, the
rem unit tests and the readers' test leave as they found it; an elevated run
rem is refused.
rem sandbox, runner: in a Windows thrown away after the run (Windows Sandbox,
rem a hosted CI runner), whose one account is an administrator: the driver
rem is told so, and accepts the elevated token only where it can tell such a
rem Windows (see the instructions).
setlocal EnableExtensions DisableDelayedExpansion
if "%~1"=="" goto usage
if "%~1"=="/?" goto usage
set "way=%~2"
if "%way%"=="" set "way=account"
set "disposable="
if /i "%way%"=="account" (
  set "waytext=the tester's own account: the driver refuses an elevated token"
) else if /i "%way%"=="sandbox" (
  set "waytext=Windows Sandbox, thrown away when its window closes: its account WDAGUtilityAccount is an administrator, and the driver accepts the elevated token there with --disposable-windows"
  set "disposable=--disposable-windows"
) else if /i "%way%"=="runner" (
  set "waytext=a hosted CI runner, thrown away after the job: its account is an administrator with UAC off, and the driver accepts the elevated token there with --disposable-windows"
  set "disposable=--disposable-windows"
) else (
  goto usage
)
if not "%~3"=="" goto usage

set "kit=%~dp0"
set "results=%~f1"
if not exist "%results%\" mkdir "%results%"
if not exist "%results%\" (
  echo run-kit: cannot make the results folder "%results%"
  exit /b 2
)
set "summary=%results%\kit-result.txt"
for %%f in (kit-result.txt e2e-result.txt unit-tests.txt unit-tests.xml readers-result.txt) do (
  if exist "%results%\%%f" del "%results%\%%f"
)
echo run-kit: the scenarios, the unit tests and the readers' test of "%kit%", results in "%results%"

rem A Windows thrown away has an account that never opened its Send To
rem folder: asking for the folder's path has Windows name it (Shell Folders
rem SendTo), which the driver looks for. In the tester's own account that
rem is the tester's step (shell:sendto, in the instructions).
if not "%disposable%"=="" (
  reg query "HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" /v SendTo >nul 2>&1 || powershell.exe -NoProfile -NonInteractive -Command "[void][Environment]::GetFolderPath('SendTo')" >nul 2>&1
)

echo run-kit: the scenarios (e2e_driver.exe), into e2e-result.txt
"%kit%e2e_driver.exe" %disposable% "%kit%lq_setup.exe" --all >"%results%\e2e-result.txt"
set "driver=%errorlevel%"
echo run-kit: the unit tests (lq_core_tests.exe), into unit-tests.txt and unit-tests.xml
"%kit%lq_core_tests.exe" --gtest_color=no "--gtest_output=xml:%results%\unit-tests.xml" >"%results%\unit-tests.txt" 2>&1
set "unit=%errorlevel%"
echo run-kit: the driver's readers' own test (readback_test.exe), into readers-result.txt
"%kit%readback_test.exe" >"%results%\readers-result.txt" 2>&1
set "readers=%errorlevel%"

set "verdict=passed"
set "status=0"
if not "%driver%"=="0" set "verdict=FAILED" & set "status=1"
if not "%unit%"=="0" set "verdict=FAILED" & set "status=1"
if not "%readers%"=="0" set "verdict=FAILED" & set "status=1"
if "%driver%"=="2" set "status=2"
if "%unit%"=="2" set "status=2"
if "%readers%"=="2" set "status=2"
rem (Each line appended on its own: Wine's cmd does not redirect a block.)
>"%summary%" echo kit: run as %way%: %waytext%
>>"%summary%" echo kit: scenarios: e2e_driver.exe exit %driver%, its last line:
>>"%summary%" call :last_line e2e-result.txt
>>"%summary%" echo kit: unit tests: lq_core_tests.exe exit %unit%, its summary:
>>"%summary%" call :summary_lines unit-tests.txt
>>"%summary%" echo kit: readers' test: readback_test.exe exit %readers%, its last line:
>>"%summary%" call :last_line readers-result.txt
>>"%summary%" echo kit: %verdict% (scenarios exit %driver%, unit tests exit %unit%, readers' test exit %readers%: 0 passed, 1 a test failed, 2 refused to start; the files beside this one say which and why)
type "%summary%"
exit /b %status%

rem The last line of a result file, indented.
:last_line
set "line=(none)"
for /f "usebackq delims=" %%l in ("%results%\%~1") do set "line=%%l"
setlocal EnableDelayedExpansion
echo   !line!
endlocal
exit /b 0

rem GoogleTest's verdict lines of a result file ([  PASSED  ], [  FAILED  ],
rem [  SKIPPED ]), indented, or its last line when it has none (a refusal).
:summary_lines
set "found="
for /f "usebackq delims=" %%l in ("%results%\%~1") do (
  set "line=%%l"
  call :summary_line
)
if not defined found call :last_line "%~1"
exit /b 0
:summary_line
setlocal EnableDelayedExpansion
set "mark=!line:~0,12!"
set "keep="
if "!mark!"=="[  PASSED  ]" set "keep=1"
if "!mark!"=="[  FAILED  ]" set "keep=1"
if "!mark!"=="[  SKIPPED ]" set "keep=1"
if defined keep echo   !line!
endlocal & if "%keep%"=="1" set "found=1"
exit /b 0

:usage
echo usage: run-kit.cmd RESULTS [account^|sandbox^|runner]
echo   Runs the end-to-end scenarios and the unit tests of this kit, their results into the folder RESULTS.
if "%~1"=="/?" exit /b 0
exit /b 2

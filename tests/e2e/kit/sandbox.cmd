@echo off
rem The whole kit in Windows Sandbox from one double-click: writes lq-kit.wsb
rem for the folder this file is in (mapped read-only) and a results folder
rem beside it (made if missing, mapped writable), then opens it. Inside, the
rem sandbox runs run-kit.cmd at logon; closed, it is thrown away, and this
rem PC and its accounts are as they were.
rem   sandbox.cmd            write lq-kit.wsb and open it
rem   sandbox.cmd /nostart   only write it (to look at it first)
setlocal EnableExtensions DisableDelayedExpansion
set "open=1"
if /i "%~1"=="/nostart" set "open=" & shift
if not "%~1"=="" goto usage

rem Every HostFolder absolute and existing: the kit's own folder without its
rem final backslash, and a sibling of it for the results.
for %%I in ("%~dp0.") do set "kit=%%~fI"
if "%kit:~-1%"=="\" (
  echo sandbox: the kit is at the top of a drive, "%kit%": extract it into a folder of its own and run this again
  goto failed
)
set "results=%kit%-results"
if not exist "%results%\" mkdir "%results%"
if not exist "%results%\" (
  echo sandbox: cannot make the results folder "%results%"
  goto failed
)
set "wsb=%results%\lq-kit.wsb"

rem The folder names as XML text (& first, then < and >), each markup
rem character and caret escaped for cmd, which parses the text a variable
rem gives (a ! or % in a name stays: delayed expansion is off). Wine's cmd
rem does not redirect a parenthesized block: each line is appended.
set "kitxml=%kit:^=^^%"
set "kitxml=%kitxml:&=^&amp;%"
set "kitxml=%kitxml:<=^&lt;%"
set "kitxml=%kitxml:>=^&gt;%"
set "resultsxml=%results:^=^^%"
set "resultsxml=%resultsxml:&=^&amp;%"
set "resultsxml=%resultsxml:<=^&lt;%"
set "resultsxml=%resultsxml:>=^&gt;%"

rem UTF-8, XML's own default, whatever the console's code page: cmd writes
rem echo's text in the console's code page, which is put back after. (Only
rem a console has one: run from a pipe, chcp fails, and so does this.)
set "oldcp="
for /f "tokens=2 delims=:" %%c in ('chcp') do set "oldcp=%%c"
if defined oldcp set "oldcp=%oldcp: =%"
if defined oldcp set "oldcp=%oldcp:.=%"
chcp 65001 >nul 2>&1
set "nowcp="
for /f "tokens=2 delims=:" %%c in ('chcp') do set "nowcp=%%c"
if defined nowcp set "nowcp=%nowcp: =%"
if not "%nowcp%"=="65001" (
  echo sandbox: cannot switch the console to UTF-8 ^(chcp 65001^): run this from Explorer or a command prompt
  goto failed
)
>"%wsb%" echo ^<Configuration^>
>>"%wsb%" echo   ^<Networking^>Disable^</Networking^>
>>"%wsb%" echo   ^<MappedFolders^>
>>"%wsb%" echo     ^<MappedFolder^>
>>"%wsb%" echo       ^<HostFolder^>%kitxml%^</HostFolder^>
>>"%wsb%" echo       ^<SandboxFolder^>C:\lq-kit^</SandboxFolder^>
>>"%wsb%" echo       ^<ReadOnly^>true^</ReadOnly^>
>>"%wsb%" echo     ^</MappedFolder^>
>>"%wsb%" echo     ^<MappedFolder^>
>>"%wsb%" echo       ^<HostFolder^>%resultsxml%^</HostFolder^>
>>"%wsb%" echo       ^<SandboxFolder^>C:\lq-results^</SandboxFolder^>
>>"%wsb%" echo       ^<ReadOnly^>false^</ReadOnly^>
>>"%wsb%" echo     ^</MappedFolder^>
>>"%wsb%" echo   ^</MappedFolders^>
>>"%wsb%" echo   ^<LogonCommand^>
>>"%wsb%" echo     ^<Command^>cmd.exe /c C:\lq-kit\run-kit.cmd C:\lq-results sandbox^</Command^>
>>"%wsb%" echo   ^</LogonCommand^>
>>"%wsb%" echo ^</Configuration^>
if defined oldcp chcp %oldcp% >nul
if not exist "%wsb%" (
  echo sandbox: cannot write "%wsb%"
  goto failed
)
echo sandbox: wrote "%wsb%"
echo sandbox: the results go to "%results%"
if not defined open exit /b 0

rem Windows Sandbox is there when its program is, or (where it is an app
rem of its own, as on recent Windows 11) when .wsb files open with it.
set "present="
if exist "%SystemRoot%\System32\WindowsSandbox.exe" set "present=1"
assoc .wsb >nul 2>&1 && set "present=1"
if not defined present (
  echo sandbox: Windows Sandbox is not turned on here. Windows 10 and 11 Pro, Enterprise and Education have it:
  echo   Win+R "optionalfeatures", tick "Windows Sandbox", OK, and restart Windows; then run this again.
  echo   Otherwise run the kit in a new local account made for it: see instructions-en.txt.
  goto failed
)
start "" "%wsb%"
echo sandbox: Windows Sandbox is starting. Leave its window alone while the tests run (several minutes):
echo   they are done when kit-result.txt appears in "%results%". Then close the sandbox's window.
exit /b 0

:usage
echo usage: sandbox.cmd [/nostart]
echo   Writes lq-kit.wsb for this kit's folder and opens it in Windows Sandbox; /nostart only writes it.
if "%~1"=="/?" exit /b 0
exit /b 2

:failed
if defined open pause
exit /b 1

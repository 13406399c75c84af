// What the tool must write and say, as the exact code page 932 bytes: spelled
// here on their own, in hex escapes whatever charset the compiler is given, so
// that a wrong text in the program shows up. Shared by the unit tests and the
// end-to-end driver.
#ifndef LQ_TESTS_EXPECTED_TEXTS_H
#define LQ_TESTS_EXPECTED_TEXTS_H

// "Lorvi-Qで画像を見る" and "Lorvi-Qで画像一覧表示" (表 is 0x95 0x5C): the
// first two boxes, and the names of their context-menu entries.
#define EXPECTED_VIEW_IMAGE_NAME \
    "Lorvi-Q\x82\xC5\x89\xE6\x91\x9C\x82\xF0\x8C\xA9\x82\xE9"
#define EXPECTED_LIST_IMAGES_NAME \
    "Lorvi-Q\x82\xC5\x89\xE6\x91\x9C\x88\xEA\x97\x97\x95\x5C\x8E\xA6"

// HKCU keys of the two context-menu entries
static const char ExpectedViewImageKey[] =
    "Software\\Microsoft\\Internet Explorer\\MenuExt\\" EXPECTED_VIEW_IMAGE_NAME;
static const char ExpectedListImagesKey[] =
    "Software\\Microsoft\\Internet Explorer\\MenuExt\\" EXPECTED_LIST_IMAGES_NAME;

// "Lorvi-Q 右クリックメニューの設定" (the dialog and every message box)
static const char ExpectedCaption[] =
    "Lorvi-Q \x89\x45\x83\x4E\x83\x8A\x83\x62\x83\x4E\x83\x81\x83\x6A\x83\x85\x81\x5B"
    "\x82\xCC\x90\xDD\x92\xE8";

// "Lorvi-Q の設定を変更しました。変更を反映させるには、一旦、Internet Explorerのウィンドウを全て閉じてから、再起動して下さい。"
static const char ExpectedSuccessMessage[] =
    "Lorvi-Q \x82\xCC\x90\xDD\x92\xE8\x82\xF0\x95\xCF\x8D\x58\x82\xB5\x82\xDC\x82\xB5"
    "\x82\xBD\x81\x42\x95\xCF\x8D\x58\x82\xF0\x94\xBD\x89\x66\x82\xB3\x82\xB9\x82\xE9"
    "\x82\xC9\x82\xCD\x81\x41\x88\xEA\x92\x55\x81\x41Internet Explorer\x82\xCC\x83\x45"
    "\x83\x42\x83\x93\x83\x68\x83\x45\x82\xF0\x91\x53\x82\xC4\x95\xC2\x82\xB6\x82\xC4"
    "\x82\xA9\x82\xE7\x81\x41\x8D\xC4\x8B\x4E\x93\xAE\x82\xB5\x82\xC4\x89\xBA\x82\xB3"
    "\x82\xA2\x81\x42";

// "Lorvi-Q が見つかりません。必ず、Lorvi-Q のあるフォルダと同じ場所にlq_setup.exeを置いて実行して下さい。"
static const char ExpectedNotFoundMessage[] =
    "Lorvi-Q \x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42"
    "\x95\x4B\x82\xB8\x81\x41Lorvi-Q \x82\xCC\x82\xA0\x82\xE9\x83\x74\x83\x48\x83\x8B"
    "\x83\x5F\x82\xC6\x93\xAF\x82\xB6\x8F\xEA\x8F\x8A\x82\xC9lq_setup.exe\x82\xF0\x92\x75"
    "\x82\xA2\x82\xC4\x8E\xC0\x8D\x73\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81\x42";

// "Lorvi-Q の設定の一部を変更できませんでした。"
static const char ExpectedPartialFailureMessage[] =
    "Lorvi-Q \x82\xCC\x90\xDD\x92\xE8\x82\xCC\x88\xEA\x95\x94\x82\xF0\x95\xCF\x8D\x58"
    "\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";

// The refusal where the ANSI code page is not 932, shown in UTF-16 (here in
// UTF-8): "この Windows は日本語のコード ページ (932) で動いていないため、
// Lorvi-Q の設定は何も変更しませんでした。システム ロケールを日本語にして
// (…) 再起動してから、もう一度実行して下さい。", a blank line, and the same
// in English. The caption is the messages' own.
static const char ExpectedWideCaption[] =
    "Lorvi-Q \xE5\x8F\xB3\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\x83\xE3\x82\xAF\xE3\x83\xA1\xE3\x83\x8B"
    "\xE3\x83\xA5\xE3\x83\xBC\xE3\x81\xAE\xE8\xA8\xAD\xE5\xAE\x9A";
static const char ExpectedOtherCodePageMessage[] =
    "\xE3\x81\x93\xE3\x81\xAE Windows \xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
    "\xE3\x81\xAE\xE3\x82\xB3\xE3\x83\xBC\xE3\x83\x89 \xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8"
    " (932) \xE3\x81\xA7\xE5\x8B\x95\xE3\x81\x84\xE3\x81\xA6\xE3\x81\x84\xE3\x81\xAA\xE3\x81\x84"
    "\xE3\x81\x9F\xE3\x82\x81\xE3\x80\x81Lorvi-Q \xE3\x81\xAE\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x81\xAF"
    "\xE4\xBD\x95\xE3\x82\x82\xE5\xA4\x89\xE6\x9B\xB4\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x9B"
    "\xE3\x82\x93\xE3\x81\xA7\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82\xE3\x82\xB7\xE3\x82\xB9"
    "\xE3\x83\x86\xE3\x83\xA0 \xE3\x83\xAD\xE3\x82\xB1\xE3\x83\xBC\xE3\x83\xAB\xE3\x82\x92"
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAB\xE3\x81\x97\xE3\x81\xA6 (\xE3\x82\xB3"
    "\xE3\x83\xB3\xE3\x83\x88\xE3\x83\xAD\xE3\x83\xBC\xE3\x83\xAB \xE3\x83\x91\xE3\x83\x8D"
    "\xE3\x83\xAB\xE3\x81\xAE\xE3\x80\x8C\xE5\x9C\xB0\xE5\x9F\x9F\xE3\x80\x8D\xE3\x81\xAE"
    "\xE3\x80\x8C\xE7\xAE\xA1\xE7\x90\x86\xE3\x80\x8D\xE3\x82\xBF\xE3\x83\x96\xE3\x80\x81"
    "UTF-8 \xE3\x81\xAE\xE3\x83\x99\xE3\x83\xBC\xE3\x82\xBF\xE3\x81\xAF\xE3\x82\xAA\xE3\x83\x95"
    ") \xE5\x86\x8D\xE8\xB5\xB7\xE5\x8B\x95\xE3\x81\x97\xE3\x81\xA6\xE3\x81\x8B\xE3\x82\x89"
    "\xE3\x80\x81\xE3\x82\x82\xE3\x81\x86\xE4\xB8\x80\xE5\xBA\xA6\xE5\xAE\x9F\xE8\xA1\x8C"
    "\xE3\x81\x97\xE3\x81\xA6\xE4\xB8\x8B\xE3\x81\x95\xE3\x81\x84\xE3\x80\x82\n\nLorvi"
    "-Q's settings were not changed: this Windows does not run the tool in the Japanes"
    "e code page (932). Set the system locale to Japanese (Control Panel, Region, Admi"
    "nistrative; UTF-8 beta off), restart and run it again.";

// The settings dialog's window class (a dialog template's own), and the
// texts of its boxes and buttons.
static const char ExpectedDialogClass[] = "#32770";
static const char ExpectedViewImageBox[] = EXPECTED_VIEW_IMAGE_NAME;
static const char ExpectedListImagesBox[] = EXPECTED_LIST_IMAGES_NAME;
// "「送る」メニューに Lorvi-Q を追加"
static const char ExpectedSendToBox[] =
    "\x81\x75\x91\x97\x82\xE9\x81\x76\x83\x81\x83\x6A\x83\x85\x81\x5B\x82\xC9 Lorvi-Q "
    "\x82\xF0\x92\xC7\x89\xC1";
// "設定する" (OK) and "キャンセル" (Cancel)
static const char ExpectedOkButton[] = "\x90\xDD\x92\xE8\x82\xB7\x82\xE9";
static const char ExpectedCancelButton[] = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B";
// The one button of every message box (MB_OK), as Windows labels it.
static const char ExpectedMessageButton[] = "OK";

// "フォルダ内の画像一覧表示" (the Send To shortcut)
static const char ExpectedShortcutDescription[] =
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x93\xE0\x82\xCC\x89\xE6\x91\x9C\x88\xEA\x97\x97"
    "\x95\x5C\x8E\xA6";

// Under HKCU: where the tool finds the Send To folder, and where Windows
// keeps the user's folders.
static const char ExpectedShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
static const char ExpectedUserShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
static const char ExpectedShortcutName[] = "Lorvi-Q.LNK";

// The DLLs the Windows 7 branch of the tool's DLL search loads from the
// system folder by their full paths, in its order: a name dropped from the
// program's list, or not reached by its loop, is missed.
static const char *const ExpectedPreloadedDlls[] = {
    "uxtheme.dll", "dwmapi.dll", "version.dll", "propsys.dll", "cryptbase.dll",
    "userenv.dll", "profapi.dll", "apphelp.dll", "sspicli.dll", "ntmarta.dll",
    "clbcatq.dll", "oleacc.dll",
};

// An entry and a path.js as an earlier run from elsewhere left them.
static const char OldPagePath[] = "C:\\OLD\\lorviq.htm";
static const char OldScriptLine[] = "var datpath = \"old\";\r\n";

#endif

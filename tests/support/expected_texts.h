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

// An entry and a path.js as an earlier run from elsewhere left them.
static const char OldPagePath[] = "C:\\OLD\\lorviq.htm";
static const char OldScriptLine[] = "var datpath = \"old\";\r\n";

#endif

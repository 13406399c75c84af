// The fixed table of everything the tool manages; no other program source
// spells these names, but the resource script spells three again for the
// dialog: the caption and the two entry names, the first two boxes' texts.
// The source is UTF-8 and is compiled to Shift-JIS literals.
#include "core/integration_table.h"
#include "res/resource.h"

// A build without the Shift-JIS execution charset would write mojibake into
// the registry; refuse it here. 表 is the pair 0x95 0x5C in code page 932.
static_assert(sizeof("表") == 3 && "表"[0] == '\x95' && "表"[1] == '\x5c',
              "string literals must be compiled as code page 932");

#define MENU_EXT_KEY "Software\\Microsoft\\Internet Explorer\\MenuExt\\"

const MenuEntry MenuEntryTable[MENU_ENTRY_COUNT] = {
    { MENU_EXT_KEY "Lorvi-Qで画像を見る", "lorviq.htm", 0x32 },
    { MENU_EXT_KEY "Lorvi-Qで画像一覧表示", "lorviq2.htm", 0x7F },
};

int MenuEntryBoxId(int row)
{
    return IDC_VIEW_IMAGE + row;
}

const char ShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char SendToValueName[] = "SendTo";
const char ShortcutFileName[] = "Lorvi-Q.LNK";
const char ShortcutScriptName[] = "lorviq3.wsf";
const char ShortcutDescription[] = "フォルダ内の画像一覧表示";

const char DataFolderName[] = "lorviq";
const char DataFileName[] = "filter.dat";
const char ScriptFileName[] = "path.js";
const char ScriptLineFormat[] = "var datpath = \"%s\";\n";

const char MessageCaption[] = "Lorvi-Q 右クリックメニューの設定";
const char SuccessMessage[] =
    "Lorvi-Q の設定を変更しました。変更を反映させるには、一旦、"
    "Internet Explorerのウィンドウを全て閉じてから、再起動して下さい。";
const char NotFoundMessage[] =
    "Lorvi-Q が見つかりません。必ず、Lorvi-Q のあるフォルダと同じ場所に"
    "lq_setup.exeを置いて実行して下さい。";
const char PartialFailureMessage[] =
    "Lorvi-Q の設定の一部を変更できませんでした。";

// UTF-16 literals: the code page of the build does not touch them.
const WCHAR WideMessageCaption[] = WIDE_TEXT("Lorvi-Q 右クリックメニューの設定");
const WCHAR OtherCodePageMessage[] = WIDE_TEXT(
    "この Windows は日本語のコード ページ (932) で動いていないため、"
    "Lorvi-Q の設定は何も変更しませんでした。システム ロケールを日本語にして"
    " (コントロール パネルの「地域」の「管理」タブ、UTF-8 のベータはオフ) "
    "再起動してから、もう一度実行して下さい。\n\n"
    "Lorvi-Q's settings were not changed: this Windows does not run the tool in "
    "the Japanese code page (932). Set the system locale to Japanese (Control "
    "Panel, Region, Administrative; UTF-8 beta off), restart and run it again.");

// Every fixed text of the log's lines, written once in UTF-8 and converted to code page 932 once.
#pragma once

#include "support/text/fixed_text.h"

namespace sorvik {

// The marks of the log itself (ASCII); an error line is "<log file name>: <text>" + kLogErrorMark.
inline constexpr const char* kLogStartMark = "--- START ---";
inline constexpr const char* kLogVersionPrefix = "Version ";
inline constexpr const char* kLogEndMark = "--- END ---";
inline constexpr const char* kLogErrorMark = " (C.ERROR)";

// A run: its banner; a list page's address followed by one of the next two; the index page's
// skip address followed by the third; the failure line of a run that ended by an error.
inline const JText kLogRunBanner{"*** Sorvik DLL ***"};
inline const JText kLogListPageFetching{"ダウンロード"};
inline const JText kLogListPageFailed{"を失敗"};
inline const JText kLogRunSkipped{"スキップ"};
inline const JText kLogRunFailed{"図書館流通センター失敗."};
// After the index's address, before the fetch's reason.
inline const JText kLogIndexNotFetched{" を取得できません: "};
// The reason of an index fetch that Skip cut off.
inline const JText kLogIndexCutOff{"取得が中断されました"};
// After the index's address: a page without a release heading, or one whose heading names no
// issue number.
inline const JText kLogIndexNoHeading{" に発行号の見出し (「…号 …月…日発行」) がありません"};
inline const JText kLogIndexNoIssueNumber{" の見出しに号の番号がありません"};
// What a run that could not name its issue did: nothing.
inline const JText kLogNoIssueKnown{"号が分からないため、一覧を取得せず、何も追加も変更もしません"};
// After a failed list page's line and its reason: what becomes of the category.
inline const JText kLogListPageLeftDue{"次の実行で取り直します"};
// A list page that a redirect replaced with another page (%1: where it led).
inline const JText kLogListPageMoved{"別のページ %1 に転送されました"};
// The site stopped answering, before the reason of the last page.
inline const JText kLogSiteSilent{"サイトが応答しないため中断します (残りは次の実行で取得します): "};

// The run buttons.
inline const JText kLogSkipPressed{"スキップボタン押下"};
inline const JText kLogStopPressed{"停止ボタン押下"};

// Why a page that came could not be read: it is too large to be held in memory. After a list
// page's kLogListPageFailed, a detail page's kLogDetailNotRead or the index's kLogIndexNotRead.
inline const JText kLogPageOutOfMemory{"メモリが足りません"};
inline const JText kLogIndexNotRead{" を読めません: "};

// A book's detail page, after its address; the book is written from its list line.
inline const JText kLogDetailNotFetched{"の詳細ページを失敗、一覧の行から書き込みます"};
inline const JText kLogDetailNotRead{"の詳細ページを読めません、一覧の行から書き込みます"};

// The record of an issue's progress (%1, %2 filled in), also shown in the memo where they say how
// a run begins.
inline const JText kLogContinuing{"前回の続きから取得 (取得済み %1分野, 途中の分野で %2件)"};
inline const JText kLogPreviousUnfinished{"新しい号を取得 (前の号で未完了の分野 %1)"};
inline const JText kLogRecordUnreadable{
    "取得記録を読めません: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"};
inline const JText kLogRecordOfAnotherIssue{
    "取得記録は別の号のもの: 号の初めから取得し、QuirvoMas.csv にある本は追加しません"};
inline const JText kLogRecordUnwritable{"%1 に書き込めません: 次の実行がこの号の残りを確かめます"};
inline const JText kLogRecordNotKept{"%1 に書き込めません: 取得記録を残せないため何も追加しません"};

// A data folder that cannot be used; the reason follows the first.
inline const JText kLogDataFolderUnusable{"データフォルダを使えません: "};
inline const JText kLogNoDataFolder{"データフォルダが指定されていません"};

// The index page naming a day the calendar lacks, after the page's address (%m, %d filled in).
inline const JText kLogImpossibleDate{" の発行日 %m月%d日 は暦にない日付です"};

// What failed in a file operation (%s is the file's name); the system's reason follows.
inline const JText kLogCannotOpen{"%s を開けません"};
inline const JText kLogCannotCreate{"%s を作成できません"};
inline const JText kLogCannotCreateFolder{"フォルダ %s を作成できません"};
inline const JText kLogCannotRead{"%s を読み込めません"};
inline const JText kLogCannotWrite{"%s に書き込めません"};
inline const JText kLogCannotTruncate{"%s を切り詰められません"};
inline const JText kLogCannotClose{"%s を閉じられません"};
// Whether the program that holds it writes or only reads is not told by the system: "open", not
// "being written".
inline const JText kLogHeldByAnother{"%s は他のプログラムが開いています"};
inline const JText kLogNotAFile{"%s は通常のファイルではありません"};
// An ini file that could not be written, after its name.
inline const JText kLogIniNotWritten{" に書き込めません"};
// After kLogCannotRead's text: why an ini file past its bound is left unread.
inline const JText kLogIniTooLarge{"%d バイトを超えています"};
// Before the reason: a run whose settings cannot be read harvests nothing.
inline const JText kLogSettingsUnreadable{"設定を読めないため実行しません: "};

}  // namespace sorvik

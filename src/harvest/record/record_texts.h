// The fixed texts of the log lines about the record, the issue and the book master file check.
#pragma once

#include "support/text/fill_text.h"
#include "support/text/fixed_text.h"

namespace sorvik {

// The index names an issue older than one this data folder has begun: the run changes nothing.
inline const JText kLogOlderIssue{
    "%1号は取得済みまたは取得中の %2号より前の号です: 古い索引とみなし、何も取得も変更もしません"};
// Where the record and the book master file disagree about the books of the issue.
inline const JText kLogMasterWins{
    "取得記録と QuirvoMas.csv が食い違うため QuirvoMas.csv に従いました (QuirvoMas.csv にある %1件は追加せず、"
    "ない %2件は書き込みました)"};
// Without a record, the books the master file already holds.
inline const JText kLogMasterHolds{"QuirvoMas.csv にすでにあるこの号の %1件は追加しませんでした"};
// After the file and the system's reason: the master file is there but cannot be read.
inline const JText kLogMasterUnreadable{"%1: 書き込み済みの本が分からないため何も追加しません"};
// A list page the site does not have yet (404 or 410) while its issue is current.
inline const JText kLogNotPublished{"%1 はまだ公開されていません (%2): 失敗ではなく、次の実行でまた確かめます"};
inline const JText kMemoNotPublished{"%1: まだ公開されていません (次の実行でまた確かめます)"};
// A run whose only due categories were not published yet.
inline const JText kLogOnlyUnpublishedLeft{
    "この号で残っているのはまだ公開されていない分野 %1 だけです: 実行ごとに 1分野 1回ずつ確かめます"};
// No list page of the issue has been published yet: nothing could be written.
inline const JText kShownNothingPublished{
    "この号の一覧はまだ公開されていません: 何も追加していません (次の実行でまた確かめます)"};
// At a new issue, what the previous one never got.
inline const JText kLogOldCategoryNeverListed{"前の号 %1号の %2: 一覧が届かないまま次の号に移ります"};
inline const JText kLogOldBookNeverWritten{"前の号 %1号の %2: 書き込まれなかった本 %3 (%4)"};

}  // namespace sorvik

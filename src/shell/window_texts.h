// The fixed texts both platforms' windows show, in UTF-8: each window converts them once.
#pragma once

namespace sorvik {

// The main window.
inline constexpr const char* kFormCaption = "Sorvik";
inline constexpr const char* kRunPageCaption = "動作状況";
inline constexpr const char* kSettingsPageCaption = "設定";
inline constexpr const char* kPlayCaption = "再開";
inline constexpr const char* kSkipCaption = "スキップ";
inline constexpr const char* kStopCaption = "停止";
inline constexpr const char* kPauseCaption = "一時停止";
inline constexpr const char* kHomePageHint = "ホームページを開く";
// The face of the designed font, 9 points (height -12) in the Shift_JIS character set.
inline constexpr const char* kFontFace = "ＭＳ Ｐゴシック";

// The About box.
inline constexpr const char* kAboutCaption = "バージョン情報";
inline constexpr const char* kVersionPrefix = "バージョン ";
inline constexpr const char* kAuthorPrefix = "作者 ";
inline constexpr const char* kLatestVersionText = "最新バージョンはこのホームページからダウンロードできます。";
inline constexpr const char* kSupportText = "要望、感想、質問、バグなどは、こちらのBBSまでご連絡ください";
inline constexpr const char* kAboutOk = "OK";
// The author's home page (where the latest version is) and the support board.
inline constexpr const char* kAuthorHomePage = "https://www.tavrel.jp/sorvik/";
inline constexpr const char* kSupportBoard = "https://www.tavrel.jp/bbs/";

}  // namespace sorvik

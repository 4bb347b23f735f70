// The shell's own texts, UTF-8 here and converted to CP932 where they are shown.
#pragma once
#include <string>
#include <string_view>

#include "common/text.h"
#include "screens/screen_texts.h"

namespace tessel::texts {

inline constexpr std::string_view kCaption = "『Tessel』 Ver1.10";
inline constexpr std::string_view kDesktopTooSmall =
    "画面モードが800x600ドット以上でないと起動できません「画面のプロパティ」で画面モードを変更してください。";
inline constexpr std::string_view kNotInstalled =
    "『Tessel』 Ver1.10は正しくインストールされていません。\n製品ディスクからインストールしてからプレイしてください";
inline constexpr std::string_view kFilesMissing =
    "ゲームの実行に必要なファイルが不足しています。\n『Tessel』 Ver1.10のインストールをやりなおしてください。";
// Asked while the picture archive or the voice pack is found neither installed nor on a medium.
inline constexpr std::string_view kPictureDiscQuestion =
    "画像データがありません。『Tessel』 Ver1.10のDVD-ROMを挿入してください";
inline constexpr std::string_view kVoiceDiscQuestion =
    "音声データがありません。『Tessel』 Ver1.10のDVD-ROMを挿入してください";
inline constexpr std::string_view kQuitQuestion = "ゲームを終了します。";
inline constexpr std::string_view kGothicFace = "ＭＳ ゴシック";
inline constexpr std::string_view kEventWindow = "イベント";  // the dialogue window
inline constexpr std::string_view kMinchoFace = "ＭＳ 明朝";
// Shown when the single-instance lock cannot be taken (a failure of this system, not of the game).
inline constexpr std::string_view kLockFailed =
    "『Tessel』 Ver1.10を起動できません（ロックファイルを作成できません）:\n";
// The menus and dialogs of the shell, in the main archive.
inline constexpr std::string_view kSysMenuFile = "data\\SysMenu.mbf";
inline constexpr std::string_view kWinMenuFile = "data\\WinMenu.mbf";
inline constexpr std::string_view kTitleDialogFile = "タイトルダイアログ.mbf";
inline constexpr std::string_view kQuitDialogFile = "終了ダイアログ.mbf";
// The scenario's replay flag and the heroine's name variables (8-byte slots of the flags).
inline constexpr std::string_view kRecollectionFlag = "SYS.回想モード";
inline constexpr std::string_view kGivenNameVariable = "$Flg.fname00";
inline constexpr std::string_view kSurnameVariable = "$Flg.lname00";

// A text of this file (or any UTF-8 constant of the shell) as the CP932 bytes the engine keeps.
inline std::string ToCp932(std::string_view utf8) { return Utf8ToCp932(utf8).value_or(std::string(utf8)); }

}  // namespace tessel::texts

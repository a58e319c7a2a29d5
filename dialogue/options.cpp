/*
 * Answers a start with arguments by picking constant texts and writing them to standard output.
 * The help is cut into parts, so that each paragraph that differs between systems is chosen by its
 * own fact from console::help_facts(), while the language is chosen once for them all. The Chinese
 * parts are GBK constants made by gbk<>, and reach console::write_answer in that form. Answers
 * pass through one writer, which turns a failed write into status 1; refused arguments get a
 * message from messages.h and status 2. No state is kept here between calls.
 */
#include "dialogue/options.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/messages.h"
#include "encoding/gbk.h"

namespace dialogue {
namespace {

using encoding::gbk;

// The help, the same on every system but for what the system's facts choose
// (console::help_facts): the system's own way to ask for it follows the help option, the
// system's word for a folder heads the files, and the system's part comes last: the keys that
// edit a line there, the encoding, the manual.
constexpr std::string_view usage_options =
    "Usage: dinggou\n"
    "Order goods from a catalogue of ten stationery articles, in a dialogue in\n"
    "Simplified Chinese. Each order line is recorded once its address is\n"
    "confirmed; the last question, confirm the order?, records nothing more.\n"
    "It takes no arguments but these:\n"
    "  -h, --help     shows this text\n";
// The second piece of the help, apart from the first so that help() can put the /? line between -h
// and --version. Its closing blank line parts the keys from the files, whose heading follows at
// once.
constexpr std::string_view usage =
    "      --version  shows the version\n"
    "\n"
    "Keys:\n"
    "  main menu            1 browse, 2 search by name, 3 search by model, 0 leave\n"
    "  after a listing      ESC back to the menu, any other key to order\n"
    "  goods number         a number and Enter\n"
    "  quantity             a number and Enter, no more than what is left\n"
    "  address              a word (no blanks in it) and Enter, then any key to\n"
    "                       confirm, ESC to retype\n"
    "  continue ordering?   Y for another line, N for the order list\n"
    "  confirm the order?   Y confirms, N goes back, any other key closes\n"
    "  after the order      begun at browsing, the program ends; begun at a search,\n"
    "                       any key brings back the menu\n"
    "\n";

// The same for a user who reads Chinese, written for one.
constexpr std::string_view usage_options_in_chinese =
    gbk<"用法：dinggou\n"
        "dinggou 是一个订购文具的交互式程序：浏览十种文具的商品目录，按名称或型号查找，\n"
        "按编号选购，填写订购数量和邮寄地址。地址一经确认，这一条订单就记录下来；\n"
        "最后的“确认订购吗”不再记录什么。除了下面的选项，它不接受任何参数：\n"
        "  -h, --help     显示本说明\n">;
// Cut at the same place as the English, before --version: help() puts the same optional line
// between the two pieces in either language.
constexpr std::string_view usage_in_chinese =
    gbk<"      --version  显示版本号\n"
        "\n"
        "按键：\n"
        "  主菜单          1 浏览商品，2 按名称查找，3 按型号查找，0 退出\n"
        "  商品列表之后    ESC 返回主菜单，其他任意键开始订购\n"
        "  商品编号        输入数字，按回车\n"
        "  订购数量        输入数字，按回车，不能超过剩余的件数\n"
        "  邮寄地址        输入地址（中间不能有空格），按回车；然后按任意键确认，\n"
        "                  按 ESC 重新输入\n"
        "  继续订购吗？    Y 再订一种商品，N 查看已订购的商品\n"
        "  确认订购吗？    Y 确认，N 回到上一个问题，其他任意键结束\n"
        "  订购结束之后    从浏览开始的订购，结束后程序退出；\n"
        "                  从查找开始的，按任意键回到主菜单\n"
        "\n">;

// One part of the help in both languages. The views own nothing and point at constants that last
// as long as the program. The English comes first in each initialiser; as both members have one
// type, a swapped pair would compile and show the wrong language.
struct InBoth {
  std::string_view english, chinese;
  std::string_view in(bool in_chinese) const { return in_chinese ? chinese : english; }
};

// One option line with a single newline and no blank one, since the --version line comes straight
// after it.
constexpr InBoth slash_question_option = {
    "  /?             the same, as Windows programs are asked\n",
    gbk<"  /?             与 --help 相同，这是 Windows 程序的惯用写法\n">};

// The files, in the folder the program is started in: 目录 on Linux, 文件夹 on Windows.
constexpr InBoth files_in_mulu = {"Files, in the folder it is started in:\n",
                                  gbk<"文件（在启动程序时所在的目录中）：\n">};
// The English is the same in both headings, so the folder fact changes only the Chinese help.
constexpr InBoth files_in_wenjianjia = {"Files, in the folder it is started in:\n",
                                        gbk<"文件（在启动程序时所在的文件夹中）：\n">};
// Stands under whichever heading was chosen, so it names the files without saying where they are.
constexpr InBoth files = {
    "  shangpin.dat   the catalogue, written afresh at every start\n"
    "  dinggou.dat    the latest order line\n"
    "\n",
    gbk<"  shangpin.dat   商品目录，每次启动时重新写入\n"
        "  dinggou.dat    最近一次订购的订单行\n"
        "\n">};

// Nothing here is derived from the editor's key bindings: a key changed there has to be changed in
// both languages here by hand.
constexpr InBoth line_editor_keys = {
    "Typing a line on a terminal, with readline's keys (emacs mode) and ~/.inputrc:\n"
    "  Backspace, Delete     take back a character, the one at the cursor\n"
    "  Ctrl-U, Ctrl-K        take back the line before the cursor, after it\n"
    "  Ctrl-W, Alt-D         take back the words before the cursor, a word after\n"
    "  Ctrl-Y, Alt-Y         put back what was taken back, then the one before\n"
    "  Left, Right           a character back, on (Ctrl-B, Ctrl-F)\n"
    "  Home, End             to the line's start, its end (Ctrl-A, Ctrl-E)\n"
    "  Alt-B, Alt-F          a word back, a word on (Ctrl-Left, Ctrl-Right)\n"
    "  Ctrl-_, Alt-R         undo the last change, all of them\n"
    "  Up, Down              lines typed earlier at prompts of the same kind\n"
    "  Ctrl-R                search them\n"
    "  Alt-.                 the last word of the line before\n"
    "  Tab                   complete a goods name or model\n"
    "  Alt-3 and a key       that key three times\n"
    "  Ctrl-D                on an empty line, the end of input\n"
    "A paste waits in the line for Enter.\n"
    "\n",
    gbk<"在终端中输入一行时，按键与 readline 的 emacs 模式相同，也读取 ~/.inputrc：\n"
        "  退格键、Delete   删除光标前的字符、光标处的字符\n"
        "  Ctrl-U、Ctrl-K   删除光标前的部分、光标后的部分\n"
        "  Ctrl-W、Alt-D    删除光标前到空格为止的部分、光标后的一个词\n"
        "  Ctrl-Y、Alt-Y    放回最近删除的内容，再换成更早删除的\n"
        "  左右方向键       移动光标（Ctrl-B、Ctrl-F）\n"
        "  Home、End        移到行首或行尾（Ctrl-A、Ctrl-E）\n"
        "  Alt-B、Alt-F     按词移动光标（Ctrl-左右方向键）\n"
        "  Ctrl-_、Alt-R    撤销上一次改动、全部改动\n"
        "  上下方向键       调出本次运行中同类提示下输入过的内容\n"
        "  Ctrl-R           在这些内容中查找\n"
        "  Alt-.            放进上一行的最后一个词\n"
        "  Tab              补全商品名称或型号\n"
        "  Alt-3 加一个键   把那个键重复三次\n"
        "  Ctrl-D           在空行上表示输入结束\n"
        "粘贴的内容留在这一行里，按回车后才被读取。\n"
        "\n">};
// The console window's own line editing, which the program keeps.
constexpr InBoth console_window_keys = {
    "Typing a line in the console window:\n"
    "  Backspace            takes back a character\n"
    "  Left, Right          move; Home, End to the line's ends\n"
    "  Up, Down             lines typed before\n"
    "  Esc                  clears the line\n"
    "  Ctrl-Z, then Enter   on an empty line, the end of input\n"
    "\n",
    gbk<"在控制台窗口中输入一行时：\n"
        "  退格键            删除光标前的一个字符\n"
        "  左右方向键        移动光标；Home、End 移到行首或行尾\n"
        "  上下方向键        调出之前输入过的行\n"
        "  Esc               清除整行\n"
        "  Ctrl-Z 再按回车   在空行上表示输入结束\n"
        "\n">};

// This part and code_page_936 end without a blank line, so the line about the manual joins them in
// one closing paragraph.
constexpr InBoth gbk_or_locales_utf8 = {
    "Text is GBK; UTF-8 on a terminal whose locale is UTF-8.\n",
    gbk<"文字用 GBK 编码；区域设置为 UTF-8 时，终端上显示和输入的都是 UTF-8。\n">};
constexpr InBoth code_page_936 = {"While the program runs, the console uses code page 936 (GBK).\n",
                                  gbk<"程序运行时控制台使用代码页 936（GBK）。\n">};

constexpr InBoth man_page = {"The manual: man dinggou\n", gbk<"完整的说明：man dinggou\n">};
constexpr InBoth text_beside_program = {"The manual: manual.txt, beside dinggou.exe\n",
                                        gbk<"完整的说明：dinggou.exe 所在文件夹中的手册.txt\n">};

// As GNU programs give it: the name and version, then the copyright and the licence.
constexpr std::string_view version =
    "dinggou " DINGGOU_VERSION
    "\n"
    "Copyright (C) 2026 the dinggou developers\n"
    "Licence MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// DINGGOU_VERSION has to be a string literal: it is joined to its neighbours by literal
// concatenation, here before gbk<> receives the whole.
constexpr std::string_view version_in_chinese =
    gbk<"dinggou " DINGGOU_VERSION
        "\n"
        "版权所有 (C) 2026 dinggou 开发者\n"
        "许可证：MIT <https://opensource.org/license/mit>\n"
        "本软件是自由软件：您可以自由地修改和重新发布它。\n"
        "在法律允许的范围内，本软件不提供任何担保。\n">;

// The whole argument has to match, case included: "--hel" and "--HELP" are both unknown. Neither
// pointer may be null, as strcmp reads through both.
bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// The system's facts are asked only once the argument is "/?". Where slash_question is false, "/?"
// is an unknown argument like any other and ends in status 2.
bool asks_for_help(const char* argument) {
  return is(argument, "--help") || is(argument, "-h") ||
         (is(argument, "/?") && console::help_facts().slash_question);
}

// An answer on standard output, in parts: status 0, or 1 where it could not all be written (a
// full disk, a closed output), said on standard error as the dialogue's output is.
int answer(std::initializer_list<std::string_view> parts) {
  // The order of the list is the order on the output. A part left out by choice comes as an empty
  // view and goes through the same call.
  for (const std::string_view part : parts) {
    // Zero means the part was written; anything else is the error number that say_write_error
    // explains.
    if (const int error = console::write_answer(part)) {
      say_write_error(error);
      // Leaving at the first failure means one message, not one for each remaining part. If the
      // third part fails, the first two may already have been shown.
      return 1;
    }
  }
  return 0;
}

using Facts = console::HelpFacts;

// Puts the parts in their fixed order, the blank lines between paragraphs being in the texts
// themselves. Each choice tests for one enumerator and gives the other text for anything else, so
// a third value added to Folder, Editing, Encoding or Manual would silently get the second text
// until it is handled here.
int help(bool chinese, const Facts& facts) {
  return answer(
      {chinese ? usage_options_in_chinese : usage_options,
       facts.slash_question ? slash_question_option.in(chinese) : "",
       chinese ? usage_in_chinese : usage,
       (facts.folder == Facts::Folder::mulu ? files_in_mulu : files_in_wenjianjia).in(chinese),
       files.in(chinese),
       (facts.editing == Facts::Editing::line_editor ? line_editor_keys : console_window_keys)
           .in(chinese),
       (facts.encoding == Facts::Encoding::gbk_or_locales_utf8 ? gbk_or_locales_utf8
                                                               : code_page_936)
           .in(chinese),
       (facts.manual == Facts::Manual::man_page ? man_page : text_beside_program).in(chinese)});
}

}  // namespace

// Needs at least one argument, argc >= 2: argv[1] is compared without a check, and with argc 1 it
// is null.
int answer_arguments(int argc, char** argv) {
  const char* argument = argv[1];
  // Only an option standing alone is answered. "--help --version" passes both tests and is refused
  // below, with nothing on standard output.
  if (argc == 2 && asks_for_help(argument)) {
    return help(console::user_reads_chinese(), console::help_facts());
  }
  if (argc == 2 && is(argument, "--version")) {
    return answer({console::user_reads_chinese() ? version_in_chinese : version});
  }
  // One option at a time: after a known one, the next argument is one too many, whatever it is.
  const bool known = asks_for_help(argument) || is(argument, "--version");
  // A known option gets this far only when argc is above 2, because alone it was answered above;
  // so argv[2] exists. For "--help foo" the message names foo; for "foo --help" it names foo too,
  // by the other branch, as the first argument is judged first.
  if (known) {
    say_extra_argument(argv[2]);
  } else {
    say_unknown_argument(argument);
  }
  // The same status for an unknown argument and for one too many.
  return 2;
}

}  // namespace dialogue

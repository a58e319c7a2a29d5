// A run: start-up, then the loop that moves from screen to screen, then the end.

#include <cstring>
#include <string_view>

#include "dialogue/console/console.h"
#include "dialogue/messages.h"
#include "dialogue/screens.h"
#include "goods/files.h"
#include "goods/state.h"

namespace dialogue {

// After an order flow begun at browse the program ends: that is the dialogue's design, not a
// slip. After one begun at a search, a key brings back the main menu.
Screen end_of_flow(Flow& flow) {
  if (flow.origin == Origin::browse) return Screen::finished;
  return any_key(Screen::main_menu);
}

Screen end_of_input(Flow&) {
  console::print("\n");
  return Screen::finished;
}

// The start-up write's own words, each printed as a line.
constexpr CatalogueWords start_up_words = {"cannot open file", "file write error", true};

Started start_up() {
  const goods::Claimed claimed = goods::claim_folder();
  say_claim(claimed);
  const goods::Claim claim = claimed.claim;
  // In a folder that takes no file the catalogue's write fails too: it says so, the claim having
  // said why.
  const bool may_go_on = claim == goods::Claim::ours || claim == goods::Claim::none ||
                         claim == goods::Claim::unwritable;
  if (!may_go_on) return Started::no;
  goods::begin_run();
  // Every start writes the same built-in catalogue: replaced whole, without the syncs.
  const goods::CatalogueWrite written = goods::write_catalogue(goods::pro, goods::Durably::no);
  report_catalogue_write(written, start_up_words, claim == goods::Claim::unwritable);
  switch (written.written) {
    case goods::Written::whole: return Started::yes;
    case goods::Written::not_whole: return Started::without_catalogue;
    case goods::Written::not_in_place: break;
  }
  return Started::no;
}

void run() {
  Flow flow{Origin::browse, Screen::order_list};
  for (Screen screen = Screen::main_menu; screen != Screen::finished;) {
    screen = screens[static_cast<int>(screen)].show(flow);
  }
}

// What Tab completes: the goods' names at the name prompt, their models at the model prompt,
// as the catalogue stands.
bool completion(console::Kind kind, int index, std::string_view& word) {
  if (index < 0 || index >= goods::goods_count) return false;
  const goods::product& goods = goods::pro[index];
  if (kind != console::Kind::goods_name && kind != console::Kind::model) return false;
  const char* field = kind == console::Kind::goods_name ? goods.name : goods.type;
  word = std::string_view(field, strnlen(field, goods::text_size));
  return true;
}

int run_program() {
  console::when_ending(goods::release_folder_in_handler);
  console::start();
  console::complete_from(completion);
  const Started started = start_up();
  if (started != Started::no) run();
  console::finish();
  goods::release_folder();
  // Like any program whose output does not arrive, it says so and fails, once the run is over.
  if (const int error = console::output_error()) {
    say_write_error(error);
    return 1;
  }
  return started == Started::yes ? 0 : 1;
}

Screen esc_or_other(Screen on_esc, Screen on_other) {
  const int key = console::read_key();
  if (key == console::key_end_of_input) return Screen::end_of_input;
  console::print("\n");
  return key == console::key_esc ? on_esc : on_other;
}

Screen any_key(Screen next) {
  return console::read_key() == console::key_end_of_input ? Screen::end_of_input : next;
}

}  // namespace dialogue

// Two and three stations on one shared table: real velppos, each on its own pseudo-terminal and
// its own site (stat.dat, register tape, Setup.Var, spools), whose tab directory and table file
// are one shared folder, as a network drive is mounted: PROD and Tables.dat of every site are
// links to it, and it is each site's drive G, so the links lead to a directory of the site. For
// a few rounds one station holds the table's tab on its tab screen and prints,
// pays, voids a line or sorts, while another rings onto the same table and corrects its entry
// (F8, Esc, shots, modifiers) and the third keeps an entry open across the hold; each round the
// ringer tries to ring while the tab is held and waits on "Tab in use..... Please Wait" until it
// is let go. Beside these rounds, directed cases: a payment while another station is mid-entry,
// F8 and Esc after another station paid, a sort while another station rings, and a tab held
// while two others wait for it.
//
// The test keeps its own ledger of every line each station rang, cancelled and voided, and of
// where the shared tab's generation moved (a payment or a sort takes the lines an entry wrote
// from it). At the end the tab and every tape must hold every line rung exactly once, nothing
// cancelled or voided still billed, and every line as its own station left it.
#ifdef VELP_HAVE_VTERM

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/base/numtext.h"
#include "shared/records/checkline_record.h"
#include "shared/records/product_record.h"
#include "shared/records/status_record.h"
#include "tests/pos_station_session.h"
#include "tests/pos_tabs_fixture.h"
#include "tests/pos_test_site.h"
#include "tests/pty_harness.h"
#include "tests/test_util.h"

namespace velp::pos_test {
namespace {

namespace fs = std::filesystem;
using R = CheckLineRecord;

constexpr double kTaxRate = 0.06;  // the test site's Tax Rate
constexpr char kTabInUseText[] = "Tab in use..... Please Wait";
constexpr char kLinesGone[] = "Tab paid or sorted at another station - nothing changed";
constexpr char kEarlierLinesGone[] =
    "Tab paid or sorted at another station - only lines rung since voided";
constexpr char kSharedTab[] = "PROD/tab1.chk";

// A product of the home page; each station's names begin with its letter, so every line in
// the shared files says which station rang it.
struct Product {
  char key;
  const char* name;
  const char* line_class;
  double price;
  bool taxed;
  double shot = 0;  // price level 3, added by the grave accent
  bool modifiers = false;
};

const Product kHomePage[] = {
    {'a', "Pint", "b", 1.5, true},
    {'b', "Beer", "b", 3, true, 1.5},
    {'c', "Chips", "f", 2.15, true},
    {'d', "Burger", "f", 5, true, 0, true},
    {'e', "Water", "m", 1, false},
    {'f', "Cola", "m", 1.2, false},  // rung only where the sort merges it
};
// The food modifier page (category F, page 14).
const Product kCheese = {'a', "Cheese", "f", .5, true};

const Product& HomeProduct(char key) {
  for (const Product& p : kHomePage) {
    if (p.key == key) return p;
  }
  ADD_FAILURE() << "no product on key " << key;
  return kHomePage[0];
}

ProductRecord ProductOf(const std::string& name, const Product* p) {
  ProductRecord r;
  r.bytes.fill(' ');
  r.SetText(ProductRecord::kName, name);
  if (p == nullptr) return r;
  r.SetText(ProductRecord::kClass, p->line_class);
  r.SetText(ProductRecord::Price(1), NumberToText(p->price));
  if (p->shot != 0) r.SetText(ProductRecord::Price(4), NumberToText(p->shot));
  r.SetText(ProductRecord::kTaxable, p->taxed ? "Y" : "N");
  if (p->modifiers) r.SetText(ProductRecord::kModifiers, "Y");
  return r;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One line as the ledger knows it.
struct Line {
  std::string description;
  int quantity = 1;
  double price = 0;
  double tax = 0;
  bool taxed = false;
  double shot_price = 0;
  bool item = true;  // false for a modifier (condiment) line
  bool food = false;
  bool billed = true;
  bool shot = false;
  int generation = 0;  // the shared tab's generation it was written in
  std::string shown;   // what the station's line list shows for it
  int raised = -1;     // a modifier: the line it raised, and by how much
  double raised_price = 0;
  double raised_tax = 0;
  double amount() const { return price + tax; }
};

struct Station {
  Station(char l, int o, const char* pw, const std::string& shared)
      : letter(l), op(o), password(pw) {
    // The tab directory and the table file are the shared folder's.
    fs::remove_all(site.Path("PROD"));
    fs::create_directory_symlink(shared + "/PROD", site.Path("PROD"));
    fs::remove(site.Path("Tables.dat"));
    fs::create_symlink(shared + "/Tables.dat", site.Path("Tables.dat"));

    std::vector<ProductRecord> products{ProductOf("HOME PAGE", nullptr)};
    for (char key = 'a'; key <= 'z'; ++key) {
      const Product* p = nullptr;
      for (const Product& h : kHomePage) {
        if (h.key == key) p = &h;
      }
      products.push_back(ProductOf(p ? Name(p->name) : "", p));
    }
    products.push_back(ProductOf("FOOD MODS", nullptr));
    products.push_back(ProductOf(Name(kCheese.name), &kCheese));
    for (int i = 2; i <= 26; ++i) products.push_back(ProductOf("", nullptr));
    testing::WriteRecords(site.Path("ProdDB.DAT"), products);
    std::vector<int> food(15, 99);
    food[0] = 0;
    food[13] = 1;
    site.WriteIndex({{0, 99}, {99}, food, {99}, {0, 99}});

    testing::WriteFileBytes(site.Path("posbar.lib"), site.ReadFile("posbar.lib") + kTabWindows);
    SetupBlock block = site.setup();
    block.station_name = std::string("BAR") + static_cast<char>('1' + (letter - 'A'));
    site.WriteSetup(block);
  }

  std::string Name(const char* product) const { return std::string(1, letter) + " " + product; }

  char letter;
  int op;
  const char* password;
  TestSite site;
  std::unique_ptr<PtySession> s;
  std::vector<int> entry;  // the ledger's lines of the station's open entry
  int payments = 0;        // payments that put lines on its tape
};

// What a round's holder does while it has the tab on its tab screen.
enum class Hold { kPrint, kPay, kVoid, kSort };

const char* HoldName(Hold h) {
  switch (h) {
    case Hold::kPrint: return "print";
    case Hold::kPay: return "pay";
    case Hold::kVoid: return "void a line";
    case Hold::kSort: return "sort";
  }
  return "";
}

// One cycle of rounds: what the holder does, and whether station A holds (the next cycle
// gives A and B each the other's part; station C, of the lowest access level, never holds: it
// rings in every second round and keeps an entry open across the hold in the others). The void
// comes after a payment and before the sort, so the ledger knows the tab's order whenever a
// line is voided on the tab screen; a payment follows the sort, so the cycle ends with the
// tab's order known again.
struct Turn {
  Hold hold;
  bool a_holds;
};
const Turn kCycle[] = {{Hold::kPay, true},
                       {Hold::kPrint, false},
                       {Hold::kVoid, true},
                       {Hold::kSort, false},
                       {Hold::kPay, false}};

int Rounds() {
  const char* given = std::getenv("VELP_TWO_STATION_ROUNDS");
  const int n = given != nullptr ? std::atoi(given) : 0;
  return n > 0 ? n : static_cast<int>(std::size(kCycle));
}

// What the files hold of the lines of one description.
struct Held {
  int billed_quantity = 0;
  double billed_amount = 0;
  int shot_quantity = 0;  // billed lines that are shots
  int cancelled = 0;      // lines marked "Z"
  int lines = 0;
};

class TwoStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(shared_.path() + "/PROD");
    a_.site.WriteTables(
        {{5, 10, ' '}, {5, 20, ' '}, {8, 10, ' '}, {8, 20, 'X'}, {11, 10, ' '}, {11, 20, ' '}});
    Start(a_);
    Start(b_);
  }

  void Start(Station& st) {
    st.s =
        StartStation(st.site, {.env = {"VELP_DEVICE_TIMEOUT=2", "VELP_DRIVE_G=" + shared_.path()}});
    ASSERT_TRUE(st.s->WaitForRowText(25, "Please enter Operator Number")) << st.s->ScreenText();
    SignOn(*st.s, std::to_string(st.op), st.password);
    ASSERT_TRUE(st.s->WaitForText("HOME PAGE")) << st.s->ScreenText();
  }

  // --- The ringer: item entry on table 1 ---

  void ChooseTable(Station& st) {
    st.s->SendFunctionKey(10);
    ASSERT_TRUE(st.s->WaitForRowText(25, "Enter Tab Number")) << st.s->ScreenText();
    st.s->SendText("1");
    st.s->SendEnter();
    ASSERT_TRUE(st.s->WaitForText("Adding to Tab")) << st.s->ScreenText();
  }

  // The ledger's line for a product rung now.
  void Rung(Station& st, const Product& p) {
    Line line{.description = st.Name(p.name),
              .price = p.price,
              .tax = p.taxed ? p.price * kTaxRate : 0,
              .taxed = p.taxed,
              .shot_price = p.shot,
              .food = std::string(p.line_class) == "f",
              .generation = generation_,
              .shown = st.Name(p.name)};
    lines_.push_back(line);
    const int n = static_cast<int>(lines_.size()) - 1;
    st.entry.push_back(n);
    tab_.push_back(n);
  }

  void Ring(Station& st, char key) {
    const Product& p = HomeProduct(key);
    st.s->SendText(std::string(1, key));
    Rung(st, p);
    ShowsLineList(st);
    if (p.modifiers) {
      ASSERT_TRUE(ShowsAt(st, 10, 34, "FOOD MODS")) << st.s->ScreenText();
    }
  }

  // Rings while the other station holds the tab: the station says so and waits, and nothing
  // goes on the tab meanwhile.
  void RingWhileHeld(Station& st, char key) {
    const std::string before = a_.site.ReadFile(kSharedTab);
    st.s->SendText(std::string(1, key));
    const bool waited = st.s->WaitForRowText(25, kTabInUseText);
    EXPECT_TRUE(waited) << "station " << st.letter << " rang onto the held tab:\n"
                        << st.s->ScreenText();
    EXPECT_EQ(a_.site.ReadFile(kSharedTab), before) << "the held tab is left as it was";
    if (waited) ++collisions_;
  }

  // The line rung while the tab was held goes on once it is let go.
  void HeldRingWritten(Station& st, char key) {
    Rung(st, HomeProduct(key));
    ShowsLineList(st);
    ASSERT_TRUE(st.s->WaitUntil([&] {
      return st.s->Row(25).find(kTabInUseText) == std::string::npos;
    })) << st.s->ScreenText();
  }

  // A modifier from the page the burger opened, on the entry's last line that is no condiment.
  void Modifier(Station& st, const Product& m) {
    int target = -1;
    for (auto it = st.entry.rbegin(); it != st.entry.rend(); ++it) {
      if (lines_[*it].item) {
        target = *it;
        break;
      }
    }
    ASSERT_GE(target, 0);
    ASSERT_EQ(lines_[target].generation, generation_)
        << "the scenario raises only a line of its own";
    st.s->SendText(std::string(1, m.key));
    Line line{.description = st.Name(m.name),
              .item = false,
              .food = true,
              .generation = generation_,
              .shown = st.Name(m.name),
              .raised = target,
              .raised_price = m.price,
              .raised_tax = m.taxed ? m.price * kTaxRate : 0};
    lines_[target].price += line.raised_price;
    lines_[target].tax += line.raised_tax;
    lines_.push_back(line);
    const int n = static_cast<int>(lines_.size()) - 1;
    st.entry.push_back(n);
    tab_.push_back(n);
    ShowsLineList(st);
  }

  void LeaveModifiers(Station& st) {
    st.s->SendText("+");
    ASSERT_TRUE(ShowsAt(st, 10, 34, "HOME PAGE")) << st.s->ScreenText();
  }

  // The grave accent: the entry's last line becomes a shot, when it is still the entry's.
  void Shot(Station& st) {
    Line& last = lines_[st.entry.back()];
    st.s->SendText("`");
    if (last.generation != generation_ || last.shot || !last.item) return;  // nothing changes
    last.shot = true;
    last.price += last.shot_price * last.quantity;
    if (last.taxed) last.tax = last.price * kTaxRate;
    std::string padded = last.description;
    padded.resize(20, ' ');
    last.shown = padded.substr(0, 18) + " S";
    ShowsLineList(st);
  }

  // F8: the entry's last line is cancelled; when a payment or a sort took it, nothing is and
  // the entry is let go.
  void Cancel(Station& st) {
    Line& last = lines_[st.entry.back()];
    st.s->SendFunctionKey(8);
    if (last.generation != generation_) return LinesGone(st, kLinesGone);
    if (last.billed && last.raised >= 0) {
      lines_[last.raised].price -= last.raised_price;
      lines_[last.raised].tax -= last.raised_tax;
    }
    last.billed = false;
    last.shown = "CANCELLED ITEM";
    ShowsLineList(st);
  }

  // Esc: the entry's lines still where it wrote them are dropped; the end of the tab moves
  // back over them when nothing was written after them, otherwise they are voided in place.
  // When the entry's earlier lines went with a payment, row 25 says so until a key.
  void Void(Station& st) {
    std::vector<int> own;
    for (int n : st.entry) {
      if (lines_[n].generation == generation_) own.push_back(n);
    }
    st.s->SendEsc();
    if (own.empty()) return LinesGone(st, kLinesGone);
    const bool at_end =
        own.size() <= tab_.size() && std::equal(own.begin(), own.end(), tab_.end() - own.size());
    if (at_end) tab_.resize(tab_.size() - own.size());
    for (int n : own) lines_[n].billed = false;
    if (own.size() < st.entry.size()) return LinesGone(st, kEarlierLinesGone);
    LetGo(st);
  }

  void Send(Station& st) {
    st.s->SendEnter();
    LetGo(st);
  }

  void LinesGone(Station& st, const char* message) {
    ASSERT_TRUE(st.s->WaitForRowText(25, message)) << st.s->ScreenText();
    st.s->SendText("k");
    LetGo(st);
  }

  void LetGo(Station& st) {
    st.entry.clear();
    ASSERT_TRUE(st.s->WaitUntil([&] {
      return st.s->Text(2, 7, 26).find("Adding") == std::string::npos;
    })) << st.s->ScreenText();
  }

  // --- The holder: the tab screen on table 1, which keeps the tab open and locked ---

  void OpenTab(Station& st) {
    st.s->SendFunctionKey(6);
    ASSERT_TRUE(st.s->WaitForText("OPEN TAB")) << st.s->ScreenText();
    ASSERT_TRUE(ShowsAt(st, 3, 32, "   1")) << st.s->ScreenText();
    if (!sorted_) {
      ASSERT_TRUE(ShowsAt(st, 13, 58, ItemCount(ShownItems()))) << st.s->ScreenText();
    }
  }

  void LeaveTab(Station& st) {
    st.s->SendEsc();
    ASSERT_TRUE(TabScreenLeft(st)) << st.s->ScreenText();
  }

  // F8 on the tab screen voids the first line shown, under the cursor bar.
  void VoidShownLine(Station& st, const Station& ringer, const Station* bystander) {
    ASSERT_FALSE(sorted_) << "the order of a sorted tab is not the ledger's";
    int first = -1;
    for (int n : tab_) {
      if (lines_[n].billed) {
        first = n;
        break;
      }
    }
    ASSERT_GE(first, 0);
    ASSERT_TRUE(lines_[first].item) << "the scenario voids an item";
    for (int n : ringer.entry) ASSERT_NE(n, first) << "the scenario voids a line of no open entry";
    if (bystander != nullptr) {
      for (int n : bystander->entry) ASSERT_NE(n, first) << "the scenario voids no open entry";
    }
    ASSERT_EQ(st.s->Text(8, 14, 20), Row20(lines_[first].description)) << st.s->ScreenText();
    const int before = ShownItems();
    st.s->SendFunctionKey(8);
    lines_[first].billed = false;
    ASSERT_TRUE(ShowsAt(st, 13, 58, ItemCount(before - 1))) << st.s->ScreenText();
  }

  // "S" runs the tab sorter on the shown tab; lines of one description that are no food, no
  // modifier and not cancelled merge, and every entry's lines move to a new generation.
  void Sort(Station& st) {
    std::map<std::pair<std::string, bool>, int> kinds;
    for (int n : tab_) {
      const Line& l = lines_[n];
      if (l.billed && l.item && !l.food) ++kinds[{l.description, l.shot}];
    }
    int merged = 0;
    for (const auto& [kind, count] : kinds) merged += count - 1;
    // One merge moves the lines after it up by one record: the ringer's two open lines, the
    // last two records, become one line below the tab's new end and one past it.
    ASSERT_EQ(merged, 1) << "the scenario sorts a tab with one line to merge";
    ASSERT_FALSE(sorted_) << "the scenario sorts a tab whose order is the ledger's";
    const int after = ShownItems() - merged;
    st.s->SendText("S");
    ++generation_;
    sorted_ = true;
    // The tab is shown again once the sorter has ended, its merged lines counted anew.
    ASSERT_TRUE(st.s->WaitUntil([&] {
      return st.s->Text(13, 58, 3) == ItemCount(after) &&
             st.s->Text(20, 49, 7).find("SORTING") == std::string::npos;
    })) << st.s->ScreenText();
  }

  // "P" prints the guest check (one patron) and leaves the tab screen.
  void Print(Station& st) {
    const size_t printed = st.site.ReadFile("CHECK.SPL").size();
    st.s->SendText("P");
    ASSERT_TRUE(TabScreenLeft(st)) << st.s->ScreenText();
    EXPECT_GT(st.site.ReadFile("CHECK.SPL").size(), printed) << "a guest check was printed";
  }

  // Enter takes payment, Enter closes the check, Esc leaves: the tab's lines go to this
  // station's tape and the tab is emptied.
  void Pay(Station& st) {
    st.s->SendEnter();
    ASSERT_TRUE(ShowsAt(st, 12, 53, " CASH ")) << st.s->ScreenText();
    st.s->SendEnter();
    ASSERT_TRUE(st.s->WaitForText("Check closed and paid")) << st.s->ScreenText();
    st.s->SendEsc();
    ASSERT_TRUE(st.s->WaitUntil([&] {
      return st.s->ScreenText().find("Check closed and paid") == std::string::npos &&
             st.s->ScreenText().find("OPEN TAB") == std::string::npos;
    })) << st.s->ScreenText();
    if (!tab_.empty()) {
      ++st.payments;
      ++generation_;
    }
    tab_.clear();
    sorted_ = false;
  }

  // --- One round ---

  void Round(Station& holder, Station& ringer, Station* bystander, Hold hold) {
    // The ringer's first entry, sent: the table has an open tab for the holder's F6.
    ChooseTable(ringer);
    switch (hold) {
      case Hold::kPrint:
        Ring(ringer, 'a');
        Ring(ringer, 'b');
        Shot(ringer);
        break;
      case Hold::kPay:
        Ring(ringer, 'd');
        Modifier(ringer, kCheese);
        LeaveModifiers(ringer);
        Ring(ringer, 'e');
        break;
      case Hold::kVoid:
        Ring(ringer, 'd');
        Modifier(ringer, kCheese);
        LeaveModifiers(ringer);
        Cancel(ringer);  // the cheese, which gives the burger its price back
        break;
      case Hold::kSort:
        Ring(ringer, 'f');
        Ring(ringer, 'f');
        Ring(ringer, 'c');
        break;
    }
    Send(ringer);

    // The bystander's entry, a food line, stays open across the hold.
    if (bystander != nullptr) {
      ChooseTable(*bystander);
      Ring(*bystander, 'c');
    }

    // The second entry is open while the holder has the tab.
    ChooseTable(ringer);
    Ring(ringer, hold == Hold::kSort ? 'b' : 'c');
    OpenTab(holder);
    const char held = hold == Hold::kVoid ? 'b' : 'e';
    RingWhileHeld(ringer, held);
    switch (hold) {
      case Hold::kPrint:
        Print(holder);
        HeldRingWritten(ringer, held);
        Cancel(ringer);
        Void(ringer);  // both lines end the tab: its end moves back over them
        break;
      case Hold::kPay: {
        // Where the ringer's open entry stands in the tab: the holder's new lines reach it.
        const int reach = sorted_ ? 1 : RecordsBefore(ringer.entry.front());
        Pay(holder);
        HeldRingWritten(ringer, held);
        // The holder rings anew on the table it paid, onto the records the ringer's open
        // entry was written to: the ringer's corrections leave them be.
        ChooseTable(holder);
        for (int i = 0; i < std::max(1, reach); ++i) Ring(holder, 'c');
        Send(holder);
        Cancel(ringer);
        Void(ringer);  // the paid line is left to the tape, the other voided in place
        break;
      }
      case Hold::kVoid:
        VoidShownLine(holder, ringer, bystander);
        LeaveTab(holder);
        HeldRingWritten(ringer, held);
        Shot(ringer);
        Send(ringer);
        break;
      case Hold::kSort:
        LeaveTab(holder);
        HeldRingWritten(ringer, held);
        OpenTab(holder);
        Sort(holder);
        LeaveTab(holder);
        Shot(ringer);  // its line was moved: nothing changes
        Void(ringer);  // nor here: row 25 says so and the entry is let go
        break;
    }
    if (bystander == nullptr) return;
    switch (hold) {
      case Hold::kPay:
        Cancel(*bystander);  // its line was paid: row 25 says nothing changed
        break;
      case Hold::kPrint:
      case Hold::kVoid: Send(*bystander); break;
      case Hold::kSort:
        Void(*bystander);  // its line was sorted: nothing changes, and row 25 says so
        break;
    }
  }

  // --- Reading the screen ---

  bool ShowsAt(Station& st, int row, int col, const std::string& text) {
    return st.s->WaitUntil(
        [&] { return st.s->Text(row, col, static_cast<int>(text.size())) == text; });
  }

  bool TabScreenLeft(Station& st) {
    return st.s->WaitUntil(
        [&] { return st.s->ScreenText().find("OPEN TAB") == std::string::npos; });
  }

  // The entry's last five lines at rows 4-8, column 10, as the line list shows them.
  void ShowsLineList(Station& st) {
    const auto shows = [&] {
      const int m = static_cast<int>(st.entry.size());
      for (int j = 1; j <= 5; ++j) {
        const int k = m - 5 + j;
        if (k < 1) continue;
        const std::string& text = lines_[st.entry[k - 1]].shown;
        if (st.s->Text(j + 3, 10, static_cast<int>(text.size())) != text) return false;
      }
      return true;
    };
    ASSERT_TRUE(st.s->WaitUntil(shows)) << "station " << st.letter << ":\n" << st.s->ScreenText();
  }

  static std::string Row20(std::string text) {
    text.resize(20, ' ');
    return text;
  }

  static std::string ItemCount(int n) { return FormatPicture("###", static_cast<float>(n)); }

  // How many of the tab's records stand before line n.
  int RecordsBefore(int n) const {
    return static_cast<int>(std::find(tab_.begin(), tab_.end(), n) - tab_.begin());
  }

  // Lines the tab screen counts: neither voided nor modifiers.
  int ShownItems() const {
    int n = 0;
    for (int i : tab_) n += lines_[i].billed && lines_[i].item;
    return n;
  }

  // --- Reading the files ---

  static std::vector<CheckLineRecord> Records(const std::string& bytes, long from, long to) {
    std::vector<CheckLineRecord> out;
    for (long r = from; r <= to; ++r) {
      const size_t at = static_cast<size_t>(r - 1) * R::kSize;
      if (at + R::kSize > bytes.size()) break;
      CheckLineRecord rec;
      std::copy(bytes.begin() + static_cast<long>(at),
                bytes.begin() + static_cast<long>(at + R::kSize), rec.bytes.begin());
      out.push_back(rec);
    }
    return out;
  }

  // The lines a station's tape holds: records 2 to stat.dat's count.
  std::vector<CheckLineRecord> TapeLines(const Station& st) {
    const std::string tape = st.site.ReadFile(std::string("tapes/") + TestSite::kTapeName);
    EXPECT_EQ(tape.size() % R::kSize, 0u) << "station " << st.letter << "'s tape";
    StatusRecord status;
    const std::string stat = st.site.ReadFile("stat.dat");
    EXPECT_GE(stat.size(), StatusRecord::kSize);
    std::copy(stat.begin(), stat.begin() + StatusRecord::kSize, status.bytes.begin());
    const long count = status.Int(StatusRecord::kRecordCount);
    EXPECT_LE(count * R::kSize, static_cast<long>(tape.size())) << "stat.dat within the tape";
    EXPECT_EQ(status.Int(StatusRecord::kCheckNumber), 1 + st.payments)
        << "station " << st.letter << ": one check number for each payment";
    return Records(tape, 2, count);
  }

  // --- The files alone: the shared tab's lines, then each station's tape ---

  // Every line of the ledger billed exactly once in the tab or on a tape, as its own station
  // left it; nothing cancelled or voided still billed; no line nobody rang; each station's
  // check number moved on once per payment; the tab holding, in order, what was rung since the
  // last payment. Returns the lines rung.
  int ExpectFilesHoldTheLedger() {
    const std::string tab_bytes = a_.site.ReadFile(kSharedTab);
    EXPECT_EQ(tab_bytes.size() % R::kSize, 0u) << "the tab holds whole records";
    const std::vector<CheckLineRecord> header = Records(tab_bytes, 1, 1);
    if (header.size() != 1) {
      ADD_FAILURE() << "the tab has no header";
      return 0;
    }
    const long next_free = header[0].Int(R::kProductPage);
    const std::vector<CheckLineRecord> in_tab = Records(tab_bytes, 2, next_free - 1);
    EXPECT_EQ(static_cast<long>(in_tab.size()), next_free - 2)
        << "the tab holds every line it counts";

    std::map<char, int> operators;
    for (const Station* st : Started()) operators[st->letter] = st->op;
    std::map<std::string, Held> held;
    auto count = [&](const std::vector<CheckLineRecord>& records, const std::string& where) {
      for (const CheckLineRecord& r : records) {
        const std::string d = Trimmed(r.Text(R::kDescription));
        SCOPED_TRACE(where + ": " + d);
        if (d.size() <= 2 || !operators.count(d[0])) {
          ADD_FAILURE() << "a line no station rang";
          continue;
        }
        EXPECT_EQ(r.Int(R::kOperator), operators[d[0]])
            << "each line keeps the operator of the station that rang it";
        Held& h = held[d];
        ++h.lines;
        if (r.Text(R::kLineClass) == "Z") {
          ++h.cancelled;
          continue;
        }
        h.billed_quantity += r.Int(R::kQuantity);
        h.billed_amount += r.Decimal(R::kAmount);
        if (r.Text(R::kSent).substr(0, 4) == "SHOT") h.shot_quantity += r.Int(R::kQuantity);
      }
    };
    count(in_tab, "the tab");
    for (const Station* st : Started()) {
      count(TapeLines(*st), std::string("station ") + st->letter + "'s tape");
    }

    std::map<std::string, Held> expected;
    for (const Line& l : lines_) {
      Held& h = expected[l.description];
      ++h.lines;
      if (!l.billed) {
        ++h.cancelled;
        continue;
      }
      h.billed_quantity += l.quantity;
      h.billed_amount += l.amount();
      if (l.shot) h.shot_quantity += l.quantity;
    }
    int rung = 0;
    for (const auto& [description, want] : expected) {
      SCOPED_TRACE(description);
      const Held& got = held[description];
      rung += want.lines;
      EXPECT_EQ(got.billed_quantity, want.billed_quantity) << "every billed line once, none lost";
      EXPECT_NEAR(got.billed_amount, want.billed_amount, 0.005 * want.lines)
          << "each billed line at the price its own station left it";
      EXPECT_EQ(got.shot_quantity, want.shot_quantity)
          << "shots only where their station made them";
      EXPECT_LE(got.cancelled, want.cancelled)
          << "a cancelled or voided line is marked once or gone, and no other line is marked";
    }
    for (const auto& [description, got] : held) {
      EXPECT_TRUE(expected.count(description)) << description << " was never rung";
    }

    // Since the last payment the tab holds what was rung, in the order rung.
    if (!sorted_ && tab_order_known_) {
      EXPECT_EQ(in_tab.size(), tab_.size());
      for (size_t i = 0; i < std::min(tab_.size(), in_tab.size()); ++i) {
        SCOPED_TRACE(i);
        const Line& l = lines_[tab_[i]];
        EXPECT_EQ(Trimmed(in_tab[i].Text(R::kDescription)), l.description);
        EXPECT_EQ(in_tab[i].Text(R::kLineClass) == "Z", !l.billed);
      }
    }
    return rung;
  }

  void ExitAll() {
    for (Station* st : Started()) {
      st->s->SendFunctionKey(2, true);
      EXPECT_EQ(st->s->WaitExit(), 0) << "station " << st->letter;
    }
  }

  std::vector<Station*> Started() {
    std::vector<Station*> out;
    for (Station* st : {&a_, &b_, &c_}) {
      if (st->s) out.push_back(st);
    }
    return out;
  }

  testing::TempDir shared_{"velp-shared"};
  Station a_{'A', 3, "abc", shared_.path()};
  Station b_{'B', 7, "zzz", shared_.path()};
  Station c_{'C', 5, "pass5678", shared_.path()};  // BOB, of the lowest access level
  std::vector<Line> lines_;                        // every line rung, in the order written
  std::vector<int> tab_;  // the lines the shared tab holds, in record order
  int generation_ = 0;
  bool sorted_ = false;          // the tab's order is the sorter's since the last payment
  bool tab_order_known_ = true;  // false once two stations waiting wrote in an order of their own
  int collisions_ = 0;
};

// The three stations' rounds: station C joins A and B.
class ThreeStationsTest : public TwoStationsTest {
 protected:
  void SetUp() override {
    TwoStationsTest::SetUp();
    Start(c_);
  }
};

TEST_F(ThreeStationsTest, EveryLineRungIsInTheTabOrOnATapeOnceAndEachStationsLinesStayItsOwn) {
  const int rounds = Rounds();
  for (int round = 0; round < rounds; ++round) {
    const Turn turn = kCycle[round % std::size(kCycle)];
    const bool a_holds = turn.a_holds == (round / std::size(kCycle) % 2 == 0);
    Station& holder = a_holds ? a_ : b_;
    Station& other = a_holds ? b_ : a_;
    const bool c_rings = round % 2 == 1;
    Station& ringer = c_rings ? c_ : other;
    Station& bystander = c_rings ? other : c_;
    SCOPED_TRACE("round " + std::to_string(round + 1) + ": station " + holder.letter +
                 " holds to " + HoldName(turn.hold) + ", station " + ringer.letter +
                 " rings, station " + bystander.letter + " keeps an entry open");
    Round(holder, ringer, &bystander, turn.hold);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(collisions_, rounds) << "each round rang onto the held tab and waited";
  const int rung = ExpectFilesHoldTheLedger();
  std::cout << "three stations: " << rounds << " rounds, " << rung << " lines rung, " << collisions_
            << " collisions waited out\n";
  ExitAll();
}

// A pays the tab while B is in the middle of an entry on it: B's lines, sent and open, go to
// A's tape with the payment, and B's next line starts the emptied tab.
TEST_F(TwoStationsTest, APaymentWhileAnotherStationIsMidEntry) {
  ChooseTable(b_);
  Ring(b_, 'a');
  Send(b_);  // the table has an open tab for A's F6
  ChooseTable(b_);
  Ring(b_, 'b');
  OpenTab(a_);
  Pay(a_);
  Ring(b_, 'c');
  Send(b_);
  ASSERT_EQ(TapeLines(a_).size(), 2u) << "B's two lines on A's tape";
  ExpectFilesHoldTheLedger();
  ExitAll();
}

// F8 and Esc of an entry whose lines another station paid meanwhile change nothing, and row
// 25 says so; the paid lines stay on the payer's tape as they were paid.
TEST_F(TwoStationsTest, F8AndEscAfterAnotherStationPaidChangeNothing) {
  struct Row {
    const char* name;
    std::function<void()> correction;  // waits for "... nothing changed" on row 25
  } rows[] = {
      {"F8", [this] { Cancel(b_); }},
      {"Esc", [this] { Void(b_); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChooseTable(b_);
    Ring(b_, 'a');
    Send(b_);
    ChooseTable(b_);
    Ring(b_, 'e');
    OpenTab(a_);
    Pay(a_);
    row.correction();
    if (HasFatalFailure()) return;
  }
  ExpectFilesHoldTheLedger();
  ExitAll();
}

// A sorts the tab while B's line waits for it: B's line goes on after the sort, once, and the
// lines the sort merged keep their quantity.
TEST_F(TwoStationsTest, ASortWhileAnotherStationRings) {
  ChooseTable(b_);
  Ring(b_, 'f');
  Ring(b_, 'f');
  Ring(b_, 'c');
  Send(b_);
  ChooseTable(b_);
  OpenTab(a_);
  RingWhileHeld(b_, 'e');
  Sort(a_);
  LeaveTab(a_);
  HeldRingWritten(b_, 'e');
  Send(b_);
  EXPECT_EQ(collisions_, 1);
  ExpectFilesHoldTheLedger();
  ExitAll();
}

// A holds the tab on its tab screen while B and C both wait to ring onto it: both show "Tab in
// use", A can still print the guest check meanwhile, and once A lets go both lines go on, each
// once, whichever station gets there first.
TEST_F(ThreeStationsTest, ATabHeldMakesTwoStationsWaitAndBothGoOnOnceItIsFree) {
  ChooseTable(a_);
  Ring(a_, 'a');
  Send(a_);
  ChooseTable(b_);
  ChooseTable(c_);
  OpenTab(a_);
  RingWhileHeld(b_, 'b');
  RingWhileHeld(c_, 'b');
  Print(a_);
  tab_order_known_ = false;
  HeldRingWritten(b_, 'b');
  HeldRingWritten(c_, 'b');
  Send(b_);
  Send(c_);
  EXPECT_EQ(collisions_, 2);
  ExpectFilesHoldTheLedger();
  ExitAll();
}

}  // namespace
}  // namespace velp::pos_test

#endif  // VELP_HAVE_VTERM

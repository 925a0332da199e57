/*
 * Cuts the laid-out sections into screen pages and shows one at a time. RunPager builds the pages
 * once into a PagerState, draws the first and hands over to the key rules. The moving keys go
 * through GoTo, which sets the page and redraws it; Esc gives the outcome kEnd.
 */
#include "report/pager.h"

#include <algorithm>

#include "shared/screen/colors.h"
#include "shared/screen/keys.h"
#include "shared/screen/prompt_line.h"

namespace velp::report {
namespace {

using Rule = KeyRule<PagerState, PagerOutcome>;

// Page numbers past the end become the last page, so page down there just redraws it. The pages
// must not be empty, or size() - 1 would wrap round.
std::optional<PagerOutcome> GoTo(PagerState& st, size_t page) {
  st.page = std::min(page, st.pages.size() - 1);
  ShowPage(st);
  return PagerOutcome::kStay;
}

constexpr Rule kRules[] = {
    {"page down", OnExtended(scan::kPageDown),
     [](PagerState& st, const std::string&) { return GoTo(st, st.page + 1); }},
    {"page up", OnExtended(scan::kPageUp),
     [](PagerState& st, const std::string&) { return GoTo(st, st.page == 0 ? 0 : st.page - 1); }},
    {"home", OnExtended(scan::kHome),
     [](PagerState& st, const std::string&) { return GoTo(st, 0); }},
    {"end", OnExtended(scan::kEnd),
     [](PagerState& st, const std::string&) { return GoTo(st, st.pages.size() - 1); }},
    {"esc", OnChar(kEsc),
     [](PagerState&, const std::string&) -> std::optional<PagerOutcome> {
       return PagerOutcome::kEnd;
     }},
};

}  // namespace

std::vector<Page> Paginate(const std::vector<Section>& sections) {
  std::vector<Page> pages;
  for (const Section& s : sections) {
    size_t at = 0;
    // The body runs once even for a section without lines, so its title still gets a page. 40
    // lines give pages of 19, 19 and 2.
    do {
      Page page{at == 0 ? s.title : s.title + " (continued)", s.heading, {}};
      const size_t end = std::min(s.lines.size(), at + kBodyRows);
      page.lines.assign(s.lines.begin() + static_cast<long>(at),
                        s.lines.begin() + static_cast<long>(end));
      pages.push_back(std::move(page));
      at = end;
    } while (at < s.lines.size());
  }
  return pages;
}

void ShowPage(PagerState& st) {
  Console& c = st.console;
  const Page& page = st.pages[st.page];
  c.Color(color::kNormal);
  c.screen().Clear();
  c.Color(color::kBright);
  // The cut at 64 characters keeps columns 65 to 80 for the page number.
  c.WriteAt(1, 1, ("Sales report: " + st.scope).substr(0, 64));
  const std::string number =
      "Page " + std::to_string(st.page + 1) + " of " + std::to_string(st.pages.size());
  // Ends the number in column 80: "Page 2 of 12" has 12 characters and starts in column 69.
  c.WriteAt(1, 81 - static_cast<int>(number.size()), number);
  c.WriteAt(3, 1, page.title);
  c.Color(color::kNormal);
  c.WriteAt(4, 1, page.heading);
  for (size_t i = 0; i < page.lines.size(); ++i) {
    c.WriteAt(kBodyRow + static_cast<int>(i), 1, page.lines[i].substr(0, 80));
  }
  std::string keys = kKeysLine;
  keys.resize(80, ' ');
  prompt::Show(c, keys, color::kBlackOnGrey, 1);
  c.Locate(25, 1);
}

std::span<const Rule> PagerKeys() { return kRules; }

void RunPager(Console& console, const Report& report) {
  PagerState st{console, ScopeText(report), Paginate(LayOut(report, kScreenBar))};
  ShowPage(st);
  RunRules<NoConditions>(PagerKeys(), st, PagerOutcome::kStay, [&] { return console.WaitKey(); });
}

}  // namespace velp::report

/*
 * Reads HTML text into a tree and answers questions about it: elements by id or tag, visible text,
 * table rows. The nodes lie in one vector in document order and name their children by index; node
 * 0 is a root without a tag, and a text node is likewise one with an empty tag. Parse builds the
 * whole vector before any query runs. Queries return pointers into it, so the Dom must outlive
 * them.
 */
#include "tests/support/dom.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "shared/base/utf8.h"

namespace velp::testing {
namespace {

// Elements that have no end tag. Parse never leaves them open, or whatever follows a "<br>" would
// become its child.
const std::set<std::string, std::less<>> kVoid = {"area",   "base",  "br",    "col",  "embed",
                                                  "hr",     "img",   "input", "link", "meta",
                                                  "source", "track", "wbr"};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters for bytes above 127: tolower is undefined for a negative char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Text with its character references decoded: the named ones a browser writes, and numbers.
std::string Decoded(std::string_view s) {
  static const std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\u00a0"}};
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const size_t end = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
    // At most 9 characters may stand between "&" and ";", enough for "#x10FFFF". A "&" with no
    // near ";" is plain text and is copied as it is.
    if (end == std::string_view::npos || end - i > 10) {
      out += s[i];
      continue;
    }
    const std::string_view name = s.substr(i + 1, end - i - 1);
    bool done = false;
    if (name.starts_with('#')) {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const std::string digits(name.substr(hex ? 2 : 1));
      char* stop = nullptr;
      const unsigned long c = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // The whole of the digits must be a number within Unicode's range. For "&#x41;" the name is
      // "#x41", the digits "41" in base 16, and "A" is appended.
      if (!digits.empty() && *stop == '\0' && c <= 0x10FFFF) {
        AppendUtf8(out, static_cast<char32_t>(c));
        done = true;
      }
    } else {
      for (const auto& [n, text] : kNamed) {
        if (name == n) {
          out += text;
          done = true;
        }
      }
    }
    if (done) {
      // The loop's own ++i then steps past the ";". An unknown reference instead yields just its
      // "&", and the rest follows as ordinary characters.
      i = end;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string Dom::Node::Attribute(const std::string& name) const {
  const auto it = attributes.find(name);
  return it == attributes.end() ? "" : it->second;
}

// The spaces on both sides make this a whole-word match: " row wide " contains " wide " but not "
// wid ".
bool Dom::Node::HasClass(std::string_view cls) const {
  const std::string classes = " " + Attribute("class") + " ";
  return classes.find(" " + std::string(cls) + " ") != std::string::npos;
}

// On failure the result is nullopt and *why holds the reason, so why must not be null; on success
// it is left untouched.
std::optional<Dom> Dom::Parse(std::string_view html, std::string* why) {
  Dom dom;
  dom.nodes_.push_back(Node{});
  // The stack of open elements, innermost last. It holds indices because push_back may move the
  // nodes. The root at the bottom is never popped, so open.back() always exists.
  std::vector<size_t> open{0};
  auto add = [&](Node node) {
    const size_t index = dom.nodes_.size();
    dom.nodes_.push_back(std::move(node));
    dom.nodes_[open.back()].children.push_back(index);
    return index;
  };
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      const size_t end = std::min(html.find('<', i), html.size());
      add(Node{
          .tag = "", .attributes = {}, .text = Decoded(html.substr(i, end - i)), .children = {}});
      i = end;
      continue;
    }
    // Tested before the doctype's "<!", since a comment may hold ">" and ends only at "-->".
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i);
      if (end == std::string_view::npos) return *why = "a comment never closed", std::nullopt;
      i = end + 3;
      continue;
    }
    // For a start tag this only proves that some ">" follows; the attribute loop finds the real
    // end. It also makes html[i + 1] below a valid index.
    const size_t close = html.find('>', i);
    if (close == std::string_view::npos) return *why = "a tag never closed", std::nullopt;
    if (html[i + 1] == '!') {  // the doctype
      i = close + 1;
      continue;
    }
    if (html[i + 1] == '/') {
      const std::string tag = Lower(html.substr(i + 2, close - i - 2));
      // Searches from the innermost element outwards and stops short of the root.
      const auto it = std::find_if(open.rbegin(), open.rend() - 1,
                                   [&](size_t n) { return dom.nodes_[n].tag == tag; });
      if (it == open.rend() - 1) {
        return *why = "</" + tag + "> closes nothing open", std::nullopt;
      }
      // A reverse iterator's base() is one past its element, hence the - 1. Elements left open
      // inside the closed one go with it: with root, div and p open, "</div>" leaves only the
      // root.
      open.erase(it.base() - 1, open.end());
      i = close + 1;
      continue;
    }
    // A start tag: its name, then attributes, each name="value" (quotes kept in mind when
    // finding its end, since a value may hold ">").
    size_t at = i + 1;
    while (at < html.size() && !std::isspace(static_cast<unsigned char>(html[at])) &&
           html[at] != '>' && html[at] != '/') {
      ++at;
    }
    Node node{
        .tag = Lower(html.substr(i + 1, at - i - 1)), .attributes = {}, .text = "", .children = {}};
    bool self_closed = false;
    for (;;) {
      while (at < html.size() && std::isspace(static_cast<unsigned char>(html[at]))) ++at;
      if (at >= html.size()) return *why = "a tag never closed", std::nullopt;
      if (html[at] == '>') break;
      if (html[at] == '/') {
        self_closed = true;
        ++at;
        continue;
      }
      const size_t name_at = at;
      while (at < html.size() && html[at] != '=' && html[at] != '>' && html[at] != '/' &&
             !std::isspace(static_cast<unsigned char>(html[at]))) {
        ++at;
      }
      const std::string name = Lower(html.substr(name_at, at - name_at));
      std::string value;
      if (at < html.size() && html[at] == '=') {
        ++at;
        if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
          const size_t end = html.find(html[at], at + 1);
          if (end == std::string_view::npos) return *why = "a value never closed", std::nullopt;
          value = Decoded(html.substr(at + 1, end - at - 1));
          at = end + 1;
        } else {
          // An unquoted value runs to a space or ">", so a slash is part of it: href=a/b gives
          // "a/b".
          const size_t start = at;
          while (at < html.size() && html[at] != '>' &&
                 !std::isspace(static_cast<unsigned char>(html[at]))) {
            ++at;
          }
          value = Decoded(html.substr(start, at - start));
        }
      }
      // An attribute without "=" is stored with an empty value.
      node.attributes[name] = value;
    }
    i = at + 1;
    // Copied first, because add moves the node away.
    const std::string tag = node.tag;
    const size_t index = add(std::move(node));
    if (self_closed || kVoid.contains(tag)) continue;
    // Here "<" starts no tag and "&" no reference, so the text is stored undecoded.
    if (tag == "style" || tag == "script") {  // raw text up to its end tag
      const size_t end = html.find("</" + tag, i);
      if (end == std::string_view::npos) return *why = "<" + tag + "> never closed", std::nullopt;
      const size_t text = dom.nodes_.size();
      dom.nodes_.push_back(Node{.tag = "",
                                .attributes = {},
                                .text = std::string(html.substr(i, end - i)),
                                .children = {}});
      // Attached by hand, since the element was never put on the open stack that add uses.
      dom.nodes_[index].children.push_back(text);
      i = html.find('>', end) + 1;
      continue;
    }
    open.push_back(index);
  }
  // Elements still open at the end of the input are accepted.
  return dom;
}

const Dom::Node* Dom::ById(std::string_view id) const {
  for (const Node& n : nodes_) {
    if (!n.tag.empty() && n.Attribute("id") == id) return &n;
  }
  return nullptr;
}

// Gives the elements below `from`, not `from` itself, in document order: each match comes before
// those inside it. An empty tag selects every element.
std::vector<const Dom::Node*> Dom::All(const Node& from, std::string_view tag) const {
  std::vector<const Node*> found;
  for (size_t child : from.children) {
    const Node& n = nodes_[child];
    if (n.tag.empty()) continue;
    if (tag.empty() || n.tag == tag) found.push_back(&n);
    for (const Node* below : All(n, tag)) found.push_back(below);
  }
  return found;
}

void Dom::AppendText(const Node& node, std::string& out) const {
  if (node.tag.empty()) out += node.text;
  // Keeps the words around a line break apart: "a<br>b" reads "a b".
  if (node.tag == "br") out += ' ';
  for (size_t child : node.children) AppendText(nodes_[child], out);
}

std::string Dom::Text(const Node& node) const {
  std::string raw;
  AppendText(node, raw);
  std::string out;
  bool blank = false;
  for (char c : raw) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    // A run of white space is written as one space, and only once another character follows, so
    // none is left at either end: "  a \n b " becomes "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::vector<std::vector<std::string>> Dom::Rows(const Node& table, std::string_view part) const {
  std::vector<std::vector<std::string>> rows;
  for (const Node* section : All(table, part)) {
    for (const Node* tr : All(*section, "tr")) {
      std::vector<std::string> cells;
      // Only the row's own children count as cells; a table nested in a cell adds to that cell's
      // text. A row without cells still gives an empty entry.
      for (size_t child : tr->children) {
        const Node& cell = nodes_[child];
        if (cell.tag == "th" || cell.tag == "td") cells.push_back(Text(cell));
      }
      rows.push_back(std::move(cells));
    }
  }
  return rows;
}

}  // namespace velp::testing

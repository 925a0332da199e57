// A page as a browser serialises it (chromium's --dump-dom), read back into a tree of elements
// and text, enough for tests to find a figure where a person sees it: an element by its id,
// the cells of a table's rows, the text of an element with its tags left out.
//
// It reads what a browser writes, not any HTML: every element but the void ones (meta, br,
// ...) is closed, attributes are quoted, and the text of style and script is raw.
#ifndef VELP_TESTS_SUPPORT_DOM_H_
#define VELP_TESTS_SUPPORT_DOM_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velp::testing {

class Dom {
 public:
  struct Node {
    std::string tag;  // lower case; "" for a text node
    std::map<std::string, std::string> attributes;
    std::string text;  // a text node's text, entities decoded
    std::vector<size_t> children;

    // The attribute's value; "" when the element has none.
    std::string Attribute(const std::string& name) const;
    bool HasClass(std::string_view cls) const;
  };

  // nullopt, with the reason in `why`, for text this reader cannot take (a tag never closed,
  // an end tag that closes nothing open).
  static std::optional<Dom> Parse(std::string_view html, std::string* why);

  const Node& root() const { return nodes_[0]; }
  // The element with this id; nullptr when there is none.
  const Node* ById(std::string_view id) const;
  // The elements under `from` (not `from` itself) with tag `tag` ("" for every element), in the
  // order of the document.
  std::vector<const Node*> All(const Node& from, std::string_view tag = "") const;
  // The text under `node` as it reads, a line break a blank, its runs of white space made one
  // blank, trimmed.
  std::string Text(const Node& node) const;
  // The cells (th and td) of the rows of the table's part `part` (thead, tbody or tfoot), as
  // their text.
  std::vector<std::vector<std::string>> Rows(const Node& table,
                                             std::string_view part = "tbody") const;

 private:
  void AppendText(const Node& node, std::string& out) const;

  std::vector<Node> nodes_;  // nodes_[0] is the document
};

}  // namespace velp::testing

#endif  // VELP_TESTS_SUPPORT_DOM_H_

// Splitting of a command's source template into words and fields.
#include "toolkit/command_template.h"

namespace tessel::scc {

// Splits row.syntax at single spaces and skips runs of blanks. A word counts as a field only when
// it has at least one character between its braces, so "{}" stays a literal word. "{count?}" gives
// an optional field named "count". field_index is the first row field with that name, or -1 if
// none has it.
std::vector<TemplatePart> SplitTemplate(const CommandSpec& row) {
  const std::string_view syntax = row.syntax;
  std::vector<TemplatePart> parts;
  size_t i = 0;
  while (i < syntax.size()) {
    while (i < syntax.size() && syntax[i] == ' ') ++i;
    if (i >= syntax.size()) break;
    size_t j = syntax.find(' ', i);
    if (j == std::string_view::npos) j = syntax.size();
    std::string_view w = syntax.substr(i, j - i);
    TemplatePart p;
    if (w.size() > 2 && w.front() == '{' && w.back() == '}') {
      p.field = true;
      w = w.substr(1, w.size() - 2);
      if (w.back() == '?') {
        p.optional = true;
        w.remove_suffix(1);
      }
      for (size_t k = 0; k < row.fields.size() && p.field_index < 0; ++k)
        if (row.fields[k].name == w) p.field_index = static_cast<int>(k);
    }
    p.word = w;
    parts.push_back(p);
    i = j;
  }
  return parts;
}

}  // namespace tessel::scc

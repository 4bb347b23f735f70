// The source template of a command-table row ("words {field} {field?}") split into its parts, read
// the same way by the compiler (which parses a line against it) and the decompiler (which writes one).
#pragma once
#include <string_view>
#include <vector>

#include "scenario/records/command_table.h"

namespace tessel::scc {

// One blank-separated part of a template: a literal word, or a field written "{name}" or, when it may
// be left out at the end of a line, "{name?}".
struct TemplatePart {
  bool field = false;
  bool optional = false;  // "{name?}"
  std::string_view word;  // the literal word, or the field's name
  int field_index = -1;   // the named field's index in the row's fields; -1 for a word or an unknown name
};

// The parts of `row.syntax`, in order.
std::vector<TemplatePart> SplitTemplate(const CommandSpec& row);

}  // namespace tessel::scc

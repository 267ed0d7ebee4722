#include "words_list.h"

#include <stdexcept>

namespace tagprint {

// Placeholder: splits lines and '|' only.
std::vector<TagWords> ParseWordsList(std::string_view bytes) {
  std::vector<TagWords> tags;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    TagWords tag;
    std::string_view line = bytes.substr(start, end - start);
    size_t from = 0;
    while (!line.empty()) {
      const size_t bar = line.find('|', from);
      tag.lines.emplace_back(
          line.substr(from, bar == std::string_view::npos ? line.npos : bar - from));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    tags.push_back(std::move(tag));
    start = end + 1;
  }
  if (tags.empty()) throw std::runtime_error("The list has no tag.");
  return tags;
}

}  // namespace tagprint

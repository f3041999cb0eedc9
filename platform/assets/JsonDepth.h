#pragma once
// Internal: a nesting limit for data files. The parser itself keeps its own stack, but
// everything that walks a parsed tree (copies, the asset reader, the checker) recurses
// once per level, so text nested without bound would overflow the thread's stack.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Deepest nesting of arrays and objects accepted in a data file.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// True when `text` nests no deeper than `maxDepth`; otherwise false with `path` set to where the
/// limit was crossed (`objects[0].children[3]`, shortened when long). Text that does not parse
/// counts as shallow: the parser reports it.
bool JsonDepthWithin(std::string_view text, std::size_t maxDepth, std::string& path);

}  // namespace engine

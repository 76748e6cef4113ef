#pragma once
// How deeply a JSON text nests its arrays and objects, counted on the text
// itself (brackets outside strings), so a body can be refused before any
// parser or copy recurses into it.
#include <cstddef>
#include <string_view>

namespace devservice {

// The deepest nesting of arrays and objects; a scalar document is 0, "[]" is 1.
size_t JsonNestingDepth(std::string_view text);

}  // namespace devservice

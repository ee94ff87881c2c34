#pragma once
// What a property list from disk may cost before it is handed to the property-list library.
// The library's readers recurse once per nesting level and copy a binary list's shared objects
// once for every reference to them, so a small hostile file could overflow the stack or fill
// memory. `admits` walks the real structure of the bytes first, in time and memory linear in
// their size:
// - XML: comments, CDATA sections, processing instructions and the document type are skipped
//   whole, as an XML reader does, and elements must nest properly; markup that two readers
//   could split differently (a quote that hides a "?>" or a ">" from one of them, an internal
//   document-type subset) is refused rather than guessed at, and so are more than
//   maxReferences references ("&...;") in text, more than maxChildren elements in one, or an
//   indented form larger than maxExpandedSize.
// - Binary: the offset table and every reference are checked, an object that contains itself
//   is refused, every dictionary key must be text (the library stops the process at any
//   other), no container holds more than maxChildren references, and the size of the
//   tree the library would build is added up with every reference to a shared object counted
//   again.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnivox::PropertyListLimits {

// Real override files are a few kilobytes.
inline constexpr std::size_t maxBytes = std::size_t{1} << 20;
// Entries of one array or dictionary (a dictionary's keys and values each count): the reader
// grows its lists in small steps, so their cost grows with the square of their length. Real
// override files hold a few dozen.
inline constexpr std::size_t maxChildren = 8192;
// Character and entity references in XML text: the reader moves the rest of a text along for
// each one it replaces, so their cost grows with the text's length times their number.
inline constexpr std::size_t maxReferences = 4096;
// Real override files nest two or three levels.
inline constexpr std::size_t maxNesting = 64;
// The tree the library builds, as its indented XML would be at least: each element on a line
// of its own (a fixed cost plus its bytes) indented by a tab a level, with a binary list's
// shared objects counted at every use. Larger trees are slow to write out, and no override
// file comes near.
inline constexpr std::uint64_t maxExpandedSize = std::uint64_t{2} << 20;
inline constexpr std::uint64_t objectCost = 64;

// Whether the bytes may be handed to the property-list reader.
bool admits(std::span<const std::uint8_t> data);

}  // namespace tarnivox::PropertyListLimits

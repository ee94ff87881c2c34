#include "Entities/Display/PropertyListLimits.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnivox::PropertyListLimits {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// The end of a double-quoted value starting at `at` (just past its closing quote), or npos
// when it is unterminated or holds a character that could end markup for a reader that does
// not know quotes.
std::size_t quotedEnd(std::string_view text, std::size_t at) {
  const std::size_t close = text.find('"', at + 1);
  if (close == npos) return npos;
  const std::string_view inside = text.substr(at + 1, close - at - 1);
  if (inside.find_first_of("<>") != npos) return npos;
  return close + 1;
}

// The document type declaration at `at` (just past "<!DOCTYPE"): its end just past ">", or
// npos. An internal subset and single-quoted literals are refused: real property lists name
// only the public DTD.
std::size_t doctypeEnd(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == '>') return at + 1;
    if (c == '[' || c == '\'' || c == '<') return npos;
    if (c == '"') {
      at = quotedEnd(text, at);
      if (at == npos) return npos;
      continue;
    }
    ++at;
  }
  return npos;
}

// Properly nested elements, at most maxNesting deep, one root, only white space around it, and
// few references in text.
bool xmlAdmitted(std::string_view text) {
  std::vector<std::string_view> open;
  std::vector<std::size_t> children;  // of each open element
  bool rootSeen = false;
  std::size_t references = 0;
  std::uint64_t indentation = 0;  // the tabs of every element's line once written indented
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < text.size()) {
    const std::size_t lt = text.find('<', i);
    const std::string_view between = text.substr(i, (lt == npos ? text.size() : lt) - i);
    if (open.empty() && !std::all_of(between.begin(), between.end(), isSpace)) return false;
    references += static_cast<std::size_t>(std::count(between.begin(), between.end(), '&'));
    if (references > maxReferences) return false;
    if (lt == npos) break;
    const std::string_view rest = text.substr(lt);

    if (rest.starts_with("<!--")) {
      const std::size_t end = text.find("-->", lt + 4);
      if (end == npos) return false;
      i = end + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      if (open.empty()) return false;
      const std::size_t end = text.find("]]>", lt + 9);
      if (end == npos) return false;
      i = end + 3;
    } else if (rest.starts_with("<?")) {
      // The reader looks for the closing "?>" from the "?" of "<?" on, so "<?>" is a whole
      // instruction to it. Readers that skip quoted text inside an instruction end it at the
      // same "?>" only when its quotes pair up.
      const std::size_t end = text.find("?>", lt + 1);
      if (end == npos) return false;
      const std::string_view body = text.substr(lt, end - lt);
      if (std::count(body.begin(), body.end(), '"') % 2 != 0) return false;
      i = end + 2;
    } else if (rest.starts_with("<!DOCTYPE")) {
      if (rootSeen) return false;
      i = doctypeEnd(text, lt + 9);
      if (i == npos) return false;
    } else if (rest.starts_with("<!")) {
      return false;
    } else if (rest.starts_with("</")) {
      std::size_t j = lt + 2;
      while (j < text.size() && isNameChar(text[j])) ++j;
      const std::string_view name = text.substr(lt + 2, j - lt - 2);
      while (j < text.size() && isSpace(text[j])) ++j;
      if (j == text.size() || text[j] != '>' || open.empty() || open.back() != name) return false;
      open.pop_back();
      children.pop_back();
      i = j + 1;
    } else {
      std::size_t j = lt + 1;
      while (j < text.size() && isNameChar(text[j])) ++j;
      const std::string_view name = text.substr(lt + 1, j - lt - 1);
      if (name.empty() || (open.empty() && rootSeen)) return false;
      // Attributes: double-quoted values only, without a "<" or ">" inside.
      while (j < text.size() && text[j] != '>') {
        const char c = text[j];
        if (c == '"') {
          j = quotedEnd(text, j);
          if (j == npos) return false;
          continue;
        }
        if (c == '\'' || c == '<') return false;
        ++j;
      }
      if (j == text.size()) return false;
      rootSeen = true;
      if (!children.empty() && ++children.back() > maxChildren) return false;
      indentation += open.size();
      if (text.size() + indentation > maxExpandedSize) return false;
      const bool empty = text[j - 1] == '/';
      if (!empty) {
        open.push_back(name);
        children.push_back(0);
        if (open.size() > maxNesting) return false;
      }
      i = j + 1;
    }
  }
  return rootSeen && open.empty();
}

std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes) {
  std::uint64_t value = 0;
  for (const auto byte : bytes) value = value << 8 | byte;
  return value;
}

// A binary property list's objects, read through its trailer and offset table.
class BinaryList {
 public:
  struct Object {
    std::size_t refs = 0;  // where its reference list starts
    std::uint64_t refCount = 0;
    std::uint64_t ownSize = 0;  // its cost without the objects it refers to
    bool container = false;
    bool dictionary = false;
    bool text = false;
  };

  explicit BinaryList(std::span<const std::uint8_t> data) : data_(data) {}

  // False when the trailer or the offset table does not fit the bytes.
  bool readTrailer() {
    if (data_.size() < 8 + 32) return false;
    const auto trailer = data_.last(32);
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    count_ = readBigEndian(trailer.subspan(8, 8));
    top_ = readBigEndian(trailer.subspan(16, 8));
    table_ = readBigEndian(trailer.subspan(24, 8));
    const std::uint64_t end = data_.size() - 32;
    return offsetSize_ >= 1 && offsetSize_ <= 8 && refSize_ >= 1 && refSize_ <= 8 && count_ > 0 && count_ <= end &&
           top_ < count_ && table_ <= end && count_ * offsetSize_ <= end - table_;
  }

  std::uint64_t count() const { return count_; }
  std::uint64_t top() const { return top_; }

  std::uint64_t reference(const Object& object, std::uint64_t index) const {
    return readBigEndian(data_.subspan(object.refs + index * refSize_, refSize_));
  }

  // Nothing when the object's header or contents run past the objects' area.
  std::optional<Object> object(std::uint64_t index) const {
    const std::uint64_t offset = readBigEndian(data_.subspan(table_ + index * offsetSize_, offsetSize_));
    if (offset < 8 || offset >= table_) return std::nullopt;
    const std::uint8_t marker = data_[offset];
    const unsigned type = marker >> 4;
    std::uint64_t count = marker & 0x0F;
    std::uint64_t at = offset + 1;
    const bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0x7 || type >= 0xA;
    if (counted && count == 0x0F) {
      if (at >= table_ || (data_[at] >> 4) != 1 || (data_[at] & 0x0F) > 3) return std::nullopt;
      const std::uint64_t length = std::uint64_t{1} << (data_[at] & 0x0F);
      if (length > table_ - at - 1) return std::nullopt;
      count = readBigEndian(data_.subspan(at + 1, length));
      at += 1 + length;
    }
    const std::uint64_t room = table_ - at;
    Object result;
    result.dictionary = type == 0xD;
    result.text = type == 0x5 || type == 0x6;
    switch (type) {
      case 0x1:
      case 0x2: {  // integer, real: 2^n bytes
        if (count > 4 || (std::uint64_t{1} << count) > room) return std::nullopt;
        result.ownSize = objectCost + (std::uint64_t{1} << count);
        return result;
      }
      case 0x4:
      case 0x5:
      case 0x7:  // data, ASCII and UTF-8 text
        if (count > room) return std::nullopt;
        result.ownSize = objectCost + count;
        return result;
      case 0x6:  // UTF-16 text, up to three bytes a unit once converted
        if (count > room / 2) return std::nullopt;
        result.ownSize = objectCost + 3 * count;
        return result;
      case 0xA:
      case 0xB:
      case 0xC:
      case 0xD: {
        if (count > room) return std::nullopt;
        if (type == 0xD) count *= 2;  // keys, then values
        if (count > maxChildren || count > room / refSize_) return std::nullopt;
        result.refs = static_cast<std::size_t>(at);
        result.refCount = count;
        result.ownSize = objectCost + 8 * count;
        result.container = true;
        return result;
      }
      case 0x0:  // null, Booleans, fill
        result.ownSize = objectCost;
        return result;
      case 0x3:  // date
        if (room < 8) return std::nullopt;
        result.ownSize = objectCost + 8;
        return result;
      case 0x8:  // identifier of 1 to 16 bytes
        if (count + 1 > room) return std::nullopt;
        result.ownSize = objectCost + 16;
        return result;
      default:  // no object type the reader knows
        return std::nullopt;
    }
  }

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t offsetSize_ = 0;
  std::uint64_t refSize_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t top_ = 0;
  std::uint64_t table_ = 0;
};

// Depth-first over the objects reachable from the top one, each visited once: its nesting and
// its expanded size are kept and added to every container that refers to it.
bool binaryAdmitted(std::span<const std::uint8_t> data) {
  BinaryList list(data);
  if (!list.readTrailer()) return false;

  struct Frame {
    std::uint64_t index = 0;
    BinaryList::Object object;
    std::uint64_t next = 0;
    std::size_t nesting = 1;  // a container is one level even when empty
    std::uint64_t size = 0;
    std::uint64_t nodes = 1;
  };
  enum : std::uint8_t { kUnseen, kOpen, kDone };
  const auto count = static_cast<std::size_t>(list.count());
  std::vector<std::uint8_t> state(count, kUnseen);
  std::vector<std::uint32_t> nesting(count, 0);
  // The expanded size and number of elements below and including each settled object; an
  // object's size counts every element under it once more for the tab of its extra level.
  std::vector<std::uint64_t> size(count, 0);
  std::vector<std::uint64_t> nodes(count, 0);
  std::vector<Frame> stack;

  // Opens a container, or settles a scalar at once; false when the object is malformed.
  const auto enter = [&](std::uint64_t index) {
    const auto object = list.object(index);
    if (!object) return false;
    if (!object->container) {
      state[index] = kDone;
      nesting[index] = 0;
      size[index] = object->ownSize;
      nodes[index] = 1;
      return true;
    }
    if (stack.size() >= maxNesting) return false;
    state[index] = kOpen;
    stack.push_back({index, *object, 0, 1, object->ownSize, 1});
    return true;
  };

  if (!enter(list.top())) return false;
  if (stack.empty()) return size[list.top()] <= maxExpandedSize;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.object.refCount) {
      const Frame finished = frame;
      stack.pop_back();
      state[finished.index] = kDone;
      nesting[finished.index] = static_cast<std::uint32_t>(finished.nesting);
      size[finished.index] = finished.size;
      nodes[finished.index] = finished.nodes;
      if (stack.empty()) return true;
      Frame& parent = stack.back();
      parent.nesting = std::max(parent.nesting, finished.nesting + 1);
      parent.size += finished.size + finished.nodes;
      parent.nodes += finished.nodes;
      if (parent.nesting > maxNesting || parent.size > maxExpandedSize) return false;
      continue;
    }
    // A dictionary's first half of references are its keys, which must be text.
    const bool key = frame.object.dictionary && frame.next < frame.object.refCount / 2;
    const std::uint64_t child = list.reference(frame.object, frame.next++);
    if (child >= list.count() || state[child] == kOpen) return false;
    if (key) {
      const auto keyObject = list.object(child);
      if (!keyObject || !keyObject->text) return false;
    }
    if (state[child] == kUnseen) {
      if (!enter(child)) return false;
      if (state[child] == kOpen) continue;
    }
    // A settled object: its size counts again for every reference to it.
    frame.nesting = std::max<std::size_t>(frame.nesting, nesting[child] + 1);
    frame.size += size[child] + nodes[child];
    frame.nodes += nodes[child];
    if (frame.nesting > maxNesting || frame.size > maxExpandedSize) return false;
  }
  return false;
}

}  // namespace

bool admits(std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > maxBytes) return false;
  constexpr std::string_view kBinaryMagic = "bplist00";
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  return text.starts_with(kBinaryMagic) ? binaryAdmitted(data) : xmlAdmitted(text);
}

}  // namespace tarnivox::PropertyListLimits

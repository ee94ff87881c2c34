#pragma once
// The order the system uses for file names: the user's locale, case ignored except to break
// ties (upper case first), runs of digits compared by value ("app 2" before "App 10").

#include <memory>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace tarnivox {

class FileNameOrder {
 public:
  FileNameOrder();
  ~FileNameOrder();
  FileNameOrder(const FileNameOrder&) = delete;
  FileNameOrder& operator=(const FileNameOrder&) = delete;

  // Negative, zero or positive as `a` sorts before, with or after `b`.
  int compare(const std::string& a, const std::string& b) const;
  bool operator()(const std::string& a, const std::string& b) const { return compare(a, b) < 0; }

 private:
  std::unique_ptr<icu::Collator> collator_;
};

}  // namespace tarnivox

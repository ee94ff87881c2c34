#include "Platform/Display/LibraryDisplayOverrides.hpp"

#include <QFile>

#include <memory>

#include "Entities/Display/DisplayOverrideWriteError.hpp"
#include "Platform/Common/MainThreadCompletion.hpp"

namespace tarnivox {

namespace {

// A prefix followed by one or more lower-case hexadecimal digits; gives what follows them.
std::optional<std::string_view> hexComponent(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return std::nullopt;
  text.remove_prefix(prefix.size());
  std::size_t digits = 0;
  while (digits < text.size() && ((text[digits] >= '0' && text[digits] <= '9') || (text[digits] >= 'a' && text[digits] <= 'f')))
    ++digits;
  if (digits == 0) return std::nullopt;
  return text.substr(digits);
}

}  // namespace

bool LibraryDisplayOverrides::isAcceptablePath(std::string_view path) {
  const auto afterVendor = hexComponent(path, "DisplayVendorID-");
  if (!afterVendor || !afterVendor->starts_with('/')) return false;
  const auto afterProduct = hexComponent(afterVendor->substr(1), "DisplayProductID-");
  return afterProduct && afterProduct->empty();
}

std::optional<Bytes> LibraryDisplayOverrides::read(const std::string& relativePath, bool system) const {
  // The same check as for writing: a path of any other form could reach outside the folders.
  if (!isAcceptablePath(relativePath)) {
    logger_.error("Display override read refused: unexpected path {}", relativePath);
    return std::nullopt;
  }
  QFile file(QString::fromStdString((system ? folders_.systemRoot() : folders_.root()) + "/" + relativePath));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return Bytes(data.begin(), data.end());
}

QCoro::Task<void> LibraryDisplayOverrides::write(std::optional<Bytes> data, std::string relativePath) {
  if (!isAcceptablePath(relativePath)) {
    logger_.error("Display override write refused: unexpected path {}", relativePath);
    throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::fileWriteInvalidFileName);
  }
  const std::string root = folders_.root();
  const std::string fullPath = root + "/" + relativePath;
  const std::string folder = fullPath.substr(0, fullPath.rfind('/'));

  // The bytes reach the privileged step through a private file, never through its arguments.
  std::unique_ptr<QTemporaryFile> staged;
  std::vector<PrivilegedStep> steps;
  if (data) {
    staged = std::make_unique<QTemporaryFile>();
    if (!staged->open() ||
        staged->write(reinterpret_cast<const char*>(data->data()), static_cast<qint64>(data->size())) !=
            static_cast<qint64>(data->size()) ||
        !staged->flush())
      throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::launchFailed);
    const std::string source = staged->fileName().toStdString();
    steps = {{{"/bin/mkdir", "-p", "--", folder}},
             {{"/bin/cp", "--", source, fullPath}},
             {{"/bin/chown", "--", OverrideFolders::fileOwner(), fullPath}},
             {{"/bin/chmod", "--", "644", fullPath}}};
  } else {
    // The vendor folder and the overrides folder go when emptied; nothing above the root.
    steps = {{{"/bin/rm", "-f", "--", fullPath}},
             {{"/bin/rmdir", "--", folder}, true},
             {{"/bin/rmdir", "--", root}, true}};
  }

  logger_.notice("Writing display override {}, remove: {}", relativePath, !data.has_value());
  const PrivilegedOutcome outcome = co_await MainThreadCompletion<PrivilegedOutcome>([&](auto complete) {
    prompt_.run(std::string(promptText), steps, complete);
  });
  if (!outcome.launched) throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::launchFailed);
  if (outcome.exitStatus == 0) co_return;
  const std::string text = QString::fromUtf8(outcome.standardError.data(),
                                             static_cast<qsizetype>(outcome.standardError.size()))
                               .toStdString();
  logger_.error("Display override write failed: {}", text);
  if (text.find("-128") != std::string::npos) throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::cancelled);
  throw DisplayOverrideWriteError(DisplayOverrideWriteErrorCase::fileWriteNoPermission);
}

}  // namespace tarnivox

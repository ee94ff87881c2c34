// The report export: cancelled, replacing a file, failing to write; and its render.

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "Features/DisplayInfo/ExportReportButton.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/TempDir.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// The tests replace the button's two ways of asking the user, the choice of a file and the failure
// message, so that no dialog opens.
struct ReportExport : ::testing::Test {
  ReportExport() {
    repository.displayList = {Display(1, "Studio", false, std::nullopt, false, "Studio", false, false)};
    // Runs after all members are built, so the lambda may use failures although it is declared
    // below the button.
    button.showFailure = [this](const QString& reason) { failures.push_back(reason); };
  }
  // A file that cannot be opened gives an empty array, the same as an empty file.
  QByteArray contents(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  testing::FakeDisplayInfoService service;
  testing::FakeDisplayRepository repository;
  DisplayInfoModel model{service, repository, {"0.1.0", "7", "Linux", "6.1.0"}};
  ExportReportButton button{model};
  testing::TempDir folder;
  std::vector<QString> failures;
};

// An empty path means that the user cancelled. The whole folder is checked, so a file under any
// name would be noticed.
TEST_F(ReportExport, ACancelledChoiceWritesNothing) {
  int asked = 0;
  button.chooseFile = [&] {
    ++asked;
    return QString();
  };
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(QDir(folder.path("")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  EXPECT_TRUE(failures.empty());
}

TEST_F(ReportExport, TheChosenFileIsReplacedByTheWholeReport) {
  const auto path = folder.path("Tarnivox report.txt");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer report that must not survive in part\n");
  }
  button.chooseFile = [&] { return path; };
  button.exportReport();
  // Compared as a whole, so a remaining piece of the older text would fail the test.
  EXPECT_EQ(contents(path).toStdString(), model.report());
  EXPECT_TRUE(contents(path).startsWith("Tarnivox 0.1.0 build 7\nLinux 6.1.0\nDisplays: 1\n"));
  // The report is the only entry in the folder, so no temporary file is left beside it.
  EXPECT_EQ(QDir(folder.path("")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 1);
  EXPECT_TRUE(failures.empty());
}

// The parent folder does not exist, which makes the write fail. The export must report that, not
// create the folder, and leave the button enabled for another try.
TEST_F(ReportExport, AFailedWriteIsShownAndLeavesNothing) {
  button.chooseFile = [&] { return folder.path("missing/Tarnivox report.txt"); };
  button.exportReport();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_FALSE(failures[0].isEmpty());
  EXPECT_FALSE(QFile::exists(folder.path("missing")));
  EXPECT_TRUE(button.isEnabled());
}

TEST_F(ReportExport, Render) {
  EXPECT_EQ(button.text(), "Экспорт отчёта…");
  EXPECT_EQ(button.symbol(), "square.and.arrow.up");
  EXPECT_EQ(button.toolTip(), "Сохранить сведения обо всех экранах в текстовый файл — для поддержки");
  // The button is in no layout, so it needs a size before it is drawn.
  button.resize(button.sizeHint());
  testing::renderViews(button, "export-report-button");
}

}  // namespace
}  // namespace tarnivox

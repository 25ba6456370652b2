// SPDX-License-Identifier: GPL-3.0-or-later
// Where the screenshot converter is found: beside the program (a portable
// folder), in the helper folder of an installation, then on PATH; on real
// folders.
#include "ui/converter_path.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

namespace k2::ui {
namespace {

enum class Kind { Missing, Program, NotExecutable, Folder };

// One place the converter may be in: a program file, a file without the
// execute bits, a folder of that name, or nothing.
void make(const QString& dir, Kind kind) {
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath("nconvert");
  if (kind == Kind::Missing) return;
  if (kind == Kind::Folder) {
    QDir().mkpath(path);
    return;
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("#!/bin/sh\n");
  f.close();
  QFile::Permissions bits = QFile::ReadOwner | QFile::WriteOwner;
  if (kind == Kind::Program) bits |= QFile::ExeOwner;
  f.setPermissions(bits);
}

// PATH replaced for the life of the object.
class PathSetting {
 public:
  explicit PathSetting(const QString& value) : old_(qgetenv("PATH")) {
    qputenv("PATH", value.toLocal8Bit());
  }
  ~PathSetting() { qputenv("PATH", old_); }

 private:
  QByteArray old_;
};

struct Case {
  const char* name;
  Kind beside;        // in the program's folder
  Kind helper;        // in the installation's helper folder
  Kind path;          // in a folder on PATH
  const char* found;  // "beside", "helper", "path" or "" (nothing)
};

TEST(ConverterPath, FirstUsableConverterWins) {
  using enum Kind;
  // clang-format off
  const Case cases[] = {
      // name                          beside         helper         path     found
      {"portable folder",              Program,       Missing,       Missing, "beside"},
      {"installed",                    Missing,       Program,       Missing, "helper"},
      {"beside wins over the helper",  Program,       Program,       Program, "beside"},
      {"helper wins over PATH",        Missing,       Program,       Program, "helper"},
      {"only on PATH",                 Missing,       Missing,       Program, "path"},
      {"not executable is passed over", NotExecutable, Program,      Missing, "helper"},
      {"a folder is passed over",      Folder,        Folder,        Program, "path"},
      {"nowhere",                      Missing,       NotExecutable, Missing, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    QTemporaryDir root;
    const QString beside = root.filePath("usr/bin");
    const QString helper = root.filePath("usr/libexec/korvella2");
    const QString on_path = root.filePath("path");
    make(beside, c.beside);
    make(helper, c.helper);
    make(on_path, c.path);
    const PathSetting path(on_path);

    const QString found = find_converter({beside, helper});
    const std::string want = c.found;
    const QString expected = want.empty()       ? QString()
                             : want == "beside" ? QDir(beside).filePath("nconvert")
                             : want == "helper" ? QDir(helper).filePath("nconvert")
                                                : QDir(on_path).filePath("nconvert");
    EXPECT_EQ(QFileInfo(found).absoluteFilePath(),
              expected.isEmpty() ? QString() : QFileInfo(expected).absoluteFilePath())
        << c.name << ": found " << found.toStdString();
  }
}

#ifdef K2_TEST_BINDIR
// An installation under any prefix finds its own helper folder from the
// programs' folder, as the install rules lay the two out; the configured
// folder follows, and the program's own folder comes first.
TEST(ConverterPath, FoldersFollowTheInstallLayout) {
  for (const QString& prefix : {QStringLiteral("/usr"), QStringLiteral("/home/me/.local"),
                                QStringLiteral("/tmp/stage/usr")}) {
    const QString program_dir = prefix + "/" K2_TEST_BINDIR;
    const QStringList folders = converter_folders(program_dir);
    ASSERT_GE(folders.size(), 2) << prefix.toStdString();
    EXPECT_EQ(folders.at(0), program_dir);
    EXPECT_EQ(folders.at(1), prefix + "/" K2_TEST_HELPER_DIR) << prefix.toStdString();
    EXPECT_EQ(folders.last(), QStringLiteral(K2_TEST_HELPER_FULL_DIR));
    QStringList unique = folders;
    EXPECT_EQ(unique.removeDuplicates(), 0);
  }
}
#endif

}  // namespace
}  // namespace k2::ui

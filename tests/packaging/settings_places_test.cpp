// SPDX-License-Identifier: GPL-3.0-or-later
// Which conf.ini a program reads and where its screenshots go by default, on
// real folders: a portable folder build and an installed program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "apps/common/program.h"
#include "core/session.h"
#include "profiles/obc/obc_profiles.h"

namespace k2::app {
namespace {

enum class Where { Program, User, Nowhere };

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(text);
}

// The folders of one program and one user under a temporary folder.
struct Folders {
  QTemporaryDir root;
  QString program() const { return root.filePath("opt/k2/bin"); }
  QString config() const { return root.filePath("home/.config/obcb_decoder"); }
  QString pictures() const { return root.filePath("home/Pictures"); }
  Folders() { QDir().mkpath(program()); }
};

std::string native_dir(const QString& dir) {
  return QDir::toNativeSeparators(dir + "/").toStdString();
}

struct LookupCase {
  const char* name;
  bool conf_beside_program;  // the program's folder holds a conf.ini
  bool conf_in_user_folder;  // the user's configuration folder holds one
  bool program_writable;
  bool config_known;    // the platform names a configuration folder
  bool pictures_known;  // the platform names a Pictures folder
  Where file;           // whose conf.ini path is looked at
  Where read;           // whose conf.ini is read
  Where images;         // the default IMAGE_PATH: the program's folder or Pictures (User)
};

TEST(SettingsPlaces, LookupOrderAndScreenshotFolder) {
  using enum Where;
  // clang-format off
  const LookupCase cases[] = {
      // name                   beside user   writable config pictures file     read     images
      {"portable folder",        true,  false, true,  true,  true,  Program, Program, Program},
      {"portable, user has one", true,  true,  true,  true,  true,  Program, Program, Program},
      {"installed, user file",   false, true,  false, true,  true,  User,    User,    User},
      {"installed, no file",     false, false, false, true,  true,  User,    Nowhere, User},
      {"installed, both files",  true,  true,  false, true,  true,  Program, Program, User},
      {"writable, user file",    false, true,  true,  true,  true,  User,    User,    Program},
      {"no Pictures folder",     false, true,  false, true,  false, User,    User,    Program},
      {"no config folder",       false, false, false, false, true,  Program, Nowhere, User},
  };
  // clang-format on
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    // Each file names itself in TCP_HOST, so the settings show which was read.
    if (c.conf_beside_program) write(f.program() + "/conf.ini", "TCP_HOST = program\r\n");
    if (c.conf_in_user_folder) write(f.config() + "/conf.ini", "tcp_host=user\n");
    const SettingsPlaces places{f.program(), c.program_writable,
                                c.config_known ? f.config() : QString(),
                                c.pictures_known ? f.pictures() : QString()};

    const QString file = (c.file == User ? f.config() : f.program()) + "/conf.ini";
    EXPECT_EQ(settings_file(places).toStdString(), file.toStdString());
    const std::string images = native_dir(c.images == User ? f.pictures() : f.program());
    EXPECT_EQ(default_image_path(places).toStdString(), images);

    const Settings s = load_settings(places);
    EXPECT_EQ(s.tcp_host, c.read == Program ? "program" : c.read == User ? "user" : "");
    EXPECT_EQ(s.image_path, images);
    EXPECT_TRUE(s.screenshot);
  }
}

// A folder named conf.ini is no settings file: the user's file is read.
TEST(SettingsPlaces, AFolderNamedConfIniIsPassedOver) {
  Folders f;
  QDir().mkpath(f.program() + "/conf.ini");
  write(f.config() + "/conf.ini", "TCP_HOST=user\n");
  const SettingsPlaces places{f.program(), true, f.config(), f.pictures()};
  EXPECT_EQ(load_settings(places).tcp_host, "user");
}

// IMAGE_PATH in the file read wins over either default.
TEST(SettingsPlaces, ImagePathInTheFileWins) {
  for (const bool writable : {true, false}) {
    Folders f;
    write(f.config() + "/conf.ini", "IMAGE_PATH = /srv/Shots/\nSCREENSHOT = no\n");
    const SettingsPlaces places{f.program(), writable, f.config(), f.pictures()};
    const Settings s = load_settings(places);
    EXPECT_EQ(s.image_path, "/srv/Shots/") << writable;
    EXPECT_FALSE(s.screenshot) << writable;
  }
}

// A conf.ini saved with a byte-order mark keeps its first key; a key the
// program does not know is named once in the status line after start-up.
TEST(SettingsPlaces, LinesPassedOverAreNamedAfterStartUp) {
  Folders f;
  write(f.config() + "/conf.ini", "\xEF\xBB\xBFSCREENSHOT = no\r\nIMAGE_PAHT = /srv/\r\n");
  const SettingsPlaces places{f.program(), true, f.config(), f.pictures()};
  const Settings s = load_settings(places);
  EXPECT_FALSE(s.screenshot);
  Session session(obc::obcb_profile());
  report_settings_problems(session, places, s);
  EXPECT_EQ(session.status_text(),
            (f.config() + "/conf.ini: line 2: unknown key IMAGE_PAHT").toStdString());
  write(f.config() + "/conf.ini", "SCREENSHOT = no\r\n");
  Session quiet(obc::obcb_profile());
  report_settings_problems(quiet, places, load_settings(places));
  EXPECT_EQ(quiet.status_text(), "");
}

TEST(SettingsPlaces, WritableFolderIsTriedNotGuessed) {
  Folders f;
  write(f.root.filePath("plain-file"), "x");
  const struct {
    QString dir;
    bool writable;
  } cases[] = {
      {f.program(), true},
      {f.root.filePath("missing"), false},
      {f.root.filePath("plain-file"), false},
      {QString(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(can_create_files_in(c.dir), c.writable) << c.dir.toStdString();
  }
  EXPECT_EQ(QDir(f.program()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList())
      << "the probe leaves no file behind";
}

TEST(SettingsPlaces, ReadOnlyFolderIsNotWritable) {
  Folders f;
  const QString dir = f.root.filePath("read-only");
  QDir().mkpath(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
  const bool privileged = QFileInfo(dir).isWritable();  // root writes anyway
  const bool writable = can_create_files_in(dir);
  QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (privileged) GTEST_SKIP() << "permission bits do not bind this user";
  EXPECT_FALSE(writable);
}

#ifdef Q_OS_LINUX
// The running program's places follow the XDG folders of the user.
TEST(SettingsPlaces, RunningProgramUsesTheUsersFolders) {
  QTemporaryDir home;
  const QByteArray old_home = qgetenv("HOME"), old_config = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.filePath("cfg").toLocal8Bit());
  const QString old_name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("comb_decoder");

  SettingsPlaces p = settings_places();
  EXPECT_EQ(p.program_dir, QCoreApplication::applicationDirPath());
  EXPECT_EQ(p.config_dir, home.filePath("cfg/comb_decoder"));
  EXPECT_EQ(p.pictures_dir, home.filePath("Pictures"));

  // A Pictures folder renamed in the desktop's user-dirs file is followed.
  write(home.filePath("cfg/user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  p = settings_places();
  EXPECT_EQ(p.pictures_dir, home.filePath("Bilder"));

  QCoreApplication::setApplicationName(old_name);
  qputenv("HOME", old_home);
  if (old_config.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", old_config);
  }
}
#endif

}  // namespace
}  // namespace k2::app

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // for the program's folder and name
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

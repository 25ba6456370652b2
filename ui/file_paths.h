// SPDX-License-Identifier: GPL-3.0-or-later
// Paths as the file system's bytes, between Qt's texts and URLs and the
// core. A name need not be text in the locale's encoding (an old Latin-1
// "é" under UTF-8); Qt's texts would turn such a byte into another file's
// name, so the bytes travel as they are and are only made text to be shown.
#pragma once

#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

namespace k2::ui {

// The bytes of a local file's path in `url`, as the URL holds them.
std::string local_file_bytes(const QUrl& url);

// A path's bytes as text to be shown: UTF-8 as it is, any other byte as its
// Latin-1 character.
QString readable_path(std::string_view bytes);

}  // namespace k2::ui

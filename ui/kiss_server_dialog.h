// SPDX-License-Identifier: GPL-3.0-or-later
// The small dialog of "Connect to KISS Server...": host and port.
#pragma once

#include <QDialog>
#include <optional>

#include "core/kiss_server.h"

class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

namespace k2::ui {

class KissServerDialog : public QDialog {
  Q_OBJECT

 public:
  KissServerDialog(const ServerAddress& initial, QWidget* parent = nullptr);

  QLineEdit* host_field() const { return host_; }
  QSpinBox* port_field() const { return port_; }
  QDialogButtonBox* buttons() const { return buttons_; }
  // The server as entered; nothing while the host is no valid host name.
  std::optional<ServerAddress> server() const;

  // Shows the dialog modally: the server chosen, or nothing when cancelled.
  static std::optional<ServerAddress> ask(QWidget* parent, const ServerAddress& initial);

 private:
  void check();
  QLineEdit* host_;
  QSpinBox* port_;
  QDialogButtonBox* buttons_;
};

}  // namespace k2::ui

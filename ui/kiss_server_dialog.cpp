// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kiss_server_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace k2::ui {

// The host field starts with the initial host. The spin box gets its range before its value, so an
// initial port outside 1 to 65535 is clamped into that range rather than lost.
KissServerDialog::KissServerDialog(const ServerAddress& initial, QWidget* parent)
    : QDialog(parent),
      host_(new QLineEdit(QString::fromStdString(initial.host), this)),
      port_(new QSpinBox(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
  setObjectName("KissServerDialog");
  setWindowTitle("Connect to KISS Server");
  host_->setObjectName("KissHost");
  host_->setAccessibleName("Host");
  // 253 characters is the longest a DNS host name may be written, so longer input is refused as it
  // is typed.
  host_->setMaxLength(253);
  port_->setObjectName("KissPort");
  port_->setAccessibleName("Port");
  // Port 0 is left out, and the range fits std::uint16_t, so the cast in server() never truncates.
  port_->setRange(1, 65535);
  port_->setValue(initial.port);
  auto* form = new QFormLayout;
  form->addRow("&Host:", host_);
  form->addRow("&Port:", port_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only host edits are rechecked, because the spin box cannot leave its range and so never
  // decides whether OK is allowed.
  connect(host_, &QLineEdit::textChanged, this, &KissServerDialog::check);
  // textChanged does not fire for the text given in the constructor, so this first call is what
  // disables OK for an invalid initial host.
  check();
  // With the text selected, typing replaces the initial host instead of appending to it.
  host_->selectAll();
  host_->setFocus();
}

void KissServerDialog::check() {
  // OK is enabled exactly when server() has a value, so an accepted dialog always yields a server.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(server().has_value());
}

std::optional<ServerAddress> KissServerDialog::server() const {
  // Spaces around the host are trimmed first, so " example.org " is checked and returned as
  // "example.org".
  const std::string host = host_->text().trimmed().toStdString();
  if (!valid_host(host)) return std::nullopt;
  return ServerAddress{host, static_cast<std::uint16_t>(port_->value())};
}

std::optional<ServerAddress> KissServerDialog::ask(QWidget* parent, const ServerAddress& initial) {
  KissServerDialog d(initial, parent);
  // Cancel, Escape and closing the window all count as rejection and give nothing.
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.server();
}

}  // namespace k2::ui

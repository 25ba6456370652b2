// The live link's controls in the COM A window: the "TCP client" check box,
// the status lamp and the link status text, refreshed once a second.
#pragma once

#include <QObject>
#include <QString>

#include "core/settings.h"
#include "profiles/com_a/link_state.h"
#include "profiles/com_a/live_link.h"

class QCheckBox;
class QLabel;
class QTimer;

namespace k2::ui {
class MainWindow;
}

namespace k2::com_a {

// Host and port of the station's server from the settings; an invalid value
// falls back to the default and `problem` says so.
struct LinkTarget {
  QString host;
  quint16 port = kDefaultPort;
  QString problem;
};
LinkTarget link_target(const Settings& settings);

class LinkPanel : public QObject {
  Q_OBJECT

 public:
  LinkPanel(ui::MainWindow& window, const Settings& settings);

  QCheckBox* check_box() const { return check_; }
  QLabel* status_text() const { return status_; }
  QLabel* lamp() const { return lamp_; }
  LiveLink& link() { return link_; }
  QTimer* timer() const { return timer_; }

  // The text of a state number; sets the lamp's colour as a side effect.
  // Outside 0 to 9: an empty text and the lamp as it was.
  QString state_text(int state);
  // The timer's tick: the status text from the link's state.
  void refresh();

 private:
  void toggled(bool on);
  ui::MainWindow& window_;
  Settings settings_;
  LiveLink link_;
  QCheckBox* check_;
  QLabel* lamp_;
  QLabel* status_;
  QTimer* timer_;
};

}  // namespace k2::com_a

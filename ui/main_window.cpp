#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "core/fields.h"
#include "core/numtext.h"
#include "ui/about_box.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/trend_chart.h"
#include "ui/twips.h"

namespace k2::ui {

namespace {

constexpr int kColumnX[] = {120, 3600, 7080};
constexpr int kRowPitch = 240;
constexpr int kOptionW = 1935, kOptionH = 255;
constexpr int kValueDx = 2040, kValueW = 735, kValueH = 285;
constexpr int kUnitDx = 2880, kUnitW = 375, kWideUnitW = 495, kUnitH = 255;
constexpr QColor kWindowGrey(240, 240, 240);
constexpr QColor kStatusGrey(128, 128, 128);

QFont font_of(const LabelLook& look) {
  QFont f = QApplication::font();
  f.setPointSizeF(look.points);
  f.setBold(look.bold);
  return f;
}

void set_text_color(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

QLabel* make_label(QWidget* parent, const char* name, const QString& text, const QRect& r) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(r);
  return l;
}

// A borderless read-only line in grey text on the window's background.
QLineEdit* make_plain_line(QWidget* parent, const char* name, const QRect& r) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(r);
  e->setFrame(false);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, kWindowGrey);
  p.setColor(QPalette::Text, kStatusGrey);
  e->setPalette(p);
  return e;
}

QStringList filters_for(InputKind kind) {
  if (kind == InputKind::Kiss) return {"KISS Files (*.kss)", "*.kss", "All Files (*.*)", "*.*"};
  return {"Text Files (*.txt)", "*.txt", "All Files (*.*)", "*.*"};
}

const char* action_name(InputKind kind, std::size_t inputs) {
  if (kind == InputKind::Kiss) return "MnuOpenKISSFile";
  return inputs == 1 ? "MenuFileOpen" : "MnuOpenTextFile";
}

}  // namespace

MainWindow::MainWindow(Session& session, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), session_(session), dialogs_(dialogs), profile_(session.profile()) {
  setObjectName("Form1");
  setWindowTitle(latin1(profile_.window_title));
  setWindowIcon(program_icon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);

  build_menus();
  build_client();
  apply_profile();
  const QSize client_size(px(profile_.geometry.client_width), px(profile_.geometry.client_height));
  client_->setFixedSize(client_size);
  setCentralWidget(client_);
  setFixedSize(client_size.width(), client_size.height() + menuBar()->sizeHint().height());

  session_.set_sink(this);
  set_message_hook([this](std::string_view text) {
    dialogs_.message(this, latin1(kProgramTitle), latin1(text), true);
  });
  qApp->installEventFilter(this);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  set_message_hook(nullptr);
  session_.set_sink(nullptr);
}

void MainWindow::build_menus() {
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("MnuFile");
  for (const InputDef& in : profile_.inputs) {
    QAction* a = file->addAction(latin1(in.menu_caption));
    a->setObjectName(action_name(in.kind, profile_.inputs.size()));
    const InputKind kind = in.kind;
    connect(a, &QAction::triggered, this, [this, kind] { open_command(kind); });
    open_actions_.push_back(a);
  }
  QAction* exit = file->addAction("Exit");
  exit->setObjectName("MenuFileExit");
  connect(exit, &QAction::triggered, this, &MainWindow::exit_program);

  QMenu* tlm = menuBar()->addMenu("TLM File");
  tlm->setObjectName("MnuTLMFile");
  QAction* csv = tlm->addAction("Write CSV File");
  csv->setObjectName("WriteCSVFile");
  connect(csv, &QAction::triggered, this, [this] { session_.write_csv(); });
  QAction* tlm_write = tlm->addAction("Write TLM File");
  tlm_write->setObjectName("WriteTLMFile");
  connect(tlm_write, &QAction::triggered, this, [this] { session_.write_tlm(); });

  QAction* info = menuBar()->addAction("Info");
  info->setObjectName("MnuInfo");
  connect(info, &QAction::triggered, this, &MainWindow::show_about);
}

void MainWindow::build_client() {
  const WindowGeometry& g = profile_.geometry;
  client_ = new QWidget(this);
  client_->setObjectName("Client");
  client_->setAutoFillBackground(true);
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, kWindowGrey);
  client_->setPalette(pal);

  // Channel grid; channels without a cell get their controls out of sight.
  group_ = new QButtonGroup(this);
  group_->setExclusive(true);
  const ControlNames& names = profile_.control_names;
  const int n = profile_.channel_count();
  const int hidden_x = g.client_width + 1200;
  for (int i = 0; i < n; ++i) {
    const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(i)];
    int x, y;
    if (ch.cell.visible()) {
      x = kColumnX[(ch.cell.column - 1) % 3];
      y = 120 + kRowPitch * (ch.cell.row - 1);
    } else {
      x = hidden_x;
      y = 120 + kRowPitch * i;
    }
    auto* option = new QRadioButton(client_);
    option->setObjectName(latin1(names.option));
    option->setProperty("index", i);
    option->setGeometry(px_rect(x, y, kOptionW, kOptionH));
    group_->addButton(option, i);
    options_.push_back(option);

    auto* value = new QLineEdit(client_);
    value->setObjectName(latin1(names.value));
    value->setProperty("index", i);
    value->setReadOnly(true);
    value->setGeometry(px_rect(x + kValueDx, y, kValueW, kValueH));
    value->setFocusPolicy(Qt::ClickFocus);
    set_box_color(value, grey_box());
    values_.push_back(value);

    // Screen readers announce the caption; a channel without one by its number.
    const QString name = channel_name(i);
    if (ch.caption.empty()) option->setAccessibleName(name);
    value->setAccessibleName(name);
    value->setAccessibleDescription(latin1(ch.unit));

    auto* unit = new QLabel(client_);
    unit->setObjectName(latin1(names.unit));
    unit->setProperty("index", i);
    unit->setGeometry(px_rect(x + kUnitDx, y, ch.wide_unit ? kWideUnitW : kUnitW, kUnitH));
    units_.push_back(unit);
  }
  fit_grid_fonts();
  // Tab visits the channels in grid order, row by row, then the scroll bar.
  std::vector<QRadioButton*> tab_order;
  for (int i = 0; i < n; ++i) {
    if (profile_.channels[static_cast<std::size_t>(i)].cell.visible()) {
      tab_order.push_back(options_[static_cast<std::size_t>(i)]);
    }
  }
  std::sort(tab_order.begin(), tab_order.end(), [](QRadioButton* a, QRadioButton* b) {
    return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
  });
  for (int i = 0; i < n; ++i) {
    if (!profile_.channels[static_cast<std::size_t>(i)].cell.visible()) {
      options_[static_cast<std::size_t>(i)]->setFocusPolicy(Qt::NoFocus);
    }
  }
  tab_order_ = {tab_order.begin(), tab_order.end()};
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked && !updating_) session_.select_channel(id);
  });

  // The record's labels below the grid.
  kind_label_ = make_label(client_, "Label7", QString(), px_rect(g.kind_label));
  kind_label_->setFont(font_of(g.kind_look));
  set_text_color(kind_label_,
                 QColor(g.kind_look.color.r, g.kind_look.color.g, g.kind_look.color.b));
  if (profile_.shows_obc_time) {
    make_label(client_, "Label6", "OBC Time", px_rect(g.obc_caption));
    obc_field_ = make_label(client_, "Label5", QString(), px_rect(g.obc_field));
    obc_field_->setFont(font_of(g.obc_look));
    obc_field_->setAccessibleName("OBC Time");
  }
  make_label(client_, "Label4", "RX Time", px_rect(g.rx_caption));
  rx_field_ = make_label(client_, "Label3", QString(), px_rect(g.rx_field));
  rx_field_->setAccessibleName("RX Time");
  rx_field_->setFont(font_of(g.rx_look));

  // The chart frame with the chart and the bar/line box.
  frame_ = new QGroupBox(client_);
  frame_->setObjectName("Frame1");
  frame_->setGeometry(px_rect(g.chart_frame));
  chart_ = new TrendChart(frame_);  // before the frame's bold font, which it would copy
  chart_->setObjectName("Chart");
  chart_->setGeometry(px_rect(120, 240, 10095, 4335));
  chart_->setAccessibleName("Trend chart");
  bar_box_ = new QCheckBox("B", frame_);
  bar_box_->setObjectName("Check1");
  bar_box_->setGeometry(px_rect(9840, 4320, 375, 255));
  bar_box_->setStyleSheet("QCheckBox { spacing: 2px; }");
  bar_box_->setFont(QApplication::font());
  bar_box_->setAccessibleName("Bar chart");
  frame_->setFont(font_of(LabelLook{9.75, true, {}}));
  bar_box_->setChecked(true);
  connect(bar_box_, &QCheckBox::toggled, this,
          [this] { chart_changed(session_.selected_channel()); });

  // The bottom line.
  const int y = g.bottom_y;
  screenshot_ = new QPushButton("S", client_);
  screenshot_->setObjectName("Command1");
  screenshot_->setGeometry(px_rect(120, y, 495, 315));
  connect(screenshot_, &QPushButton::clicked, this, &MainWindow::take_screenshot);
  screenshot_->setAccessibleName("Save screenshot");
  status_ = make_plain_line(client_, "Text4", px_rect(720, y, 7335, 285));
  status_->setAccessibleName("Status");
  counter_ = make_plain_line(client_, "Text2", px_rect(8280, y, 735, 285));
  counter_->setAccessibleName("Record counter");
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  scroll_ = new QScrollBar(Qt::Horizontal, client_);
  scroll_->setObjectName("HScroll1");
  scroll_->setGeometry(px_rect(9120, y, 1335, 375));
  scroll_->setRange(1, 1);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(1);
  scroll_->setTracking(false);
  scroll_->setAccessibleName("Record");
  scroll_->setFocusPolicy(Qt::StrongFocus);
  tab_order_.push_back(scroll_);
  for (std::size_t i = 1; i < tab_order_.size(); ++i) {
    QWidget::setTabOrder(tab_order_[i - 1], tab_order_[i]);
  }
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!updating_) session_.scroll_to(v);
  });
}

void MainWindow::fit_grid_fonts() {
  // The grid's sizes are fixed; its captions, values and units get a font in
  // which they fit (the widest value the boxes usually show is "-125.00").
  QStringList captions, units;
  for (const ChannelDef& ch : profile_.channels) {
    captions << latin1(ch.caption);
    if (!ch.wide_unit) units << latin1(ch.unit);
  }
  const QStyle* st = style();
  const int indicator = st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                        st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 2;
  const QFont caption_font = fitting_font(captions, px(kOptionW) - indicator, 8.25);
  const QFont value_font = fitting_font({"-125.00", "00000101"}, px(kValueW) - 5, 8.25);
  const QFont unit_font = fitting_font(units, px(kUnitW), 8.25);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i]->setFont(caption_font);
    values_[i]->setFont(value_font);
    values_[i]->setTextMargins(1, 0, 1, 0);
    units_[i]->setFont(unit_font);
  }
}

void MainWindow::apply_profile() {
  const int n = profile_.channel_count();
  for (int i = 0; i < n; ++i) {
    const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(i)];
    options_[static_cast<std::size_t>(i)]->setText(latin1(ch.caption));
    units_[static_cast<std::size_t>(i)]->setText(latin1(ch.unit));
  }
}

void MainWindow::set_box_color(QLineEdit* box, const QColor& c) {
  QPalette p = box->palette();
  if (p.color(QPalette::Base) == c) return;
  p.setColor(QPalette::Base, c);
  box->setPalette(p);
}

// --- commands --------------------------------------------------------------

void MainWindow::open_command(InputKind kind) {
  if (batch_running_) return;
  emit open_started();
  apply_profile();
  session_.begin_open();
  const std::optional<QStringList> chosen = dialogs_.open_files(this, filters_for(kind));
  if (chosen) {
    if (selection_text_length(*chosen) > kSelectionTextLimit) {
      dialogs_.message(this, latin1(kProgramTitle),
                       QString::fromUtf8("Es wurden zu viele Dateien ausgew\u00e4hlt!"), false);
      return;
    }
    file_list_.clear();
    for (const QString& p : *chosen) file_list_.push_back({p.toLocal8Bit().toStdString(), kind});
  }
  // A cancelled dialog reads the last selection again, each file with the
  // reader that read it, so the view comes back as it was.
  load(file_list_);
}

void MainWindow::open_paths(const QStringList& paths) {
  if (batch_running_) return;
  std::vector<BatchEntry> entries;
  for (const QString& p : paths) {
    const std::string path = p.toLocal8Bit().toStdString();
    entries.push_back({path, input_kind_for(profile_, path)});
  }
  load_entries(entries);
}

void MainWindow::load_entries(const std::vector<BatchEntry>& entries) {
  if (batch_running_) return;
  emit open_started();
  apply_profile();
  session_.begin_open();
  file_list_ = entries;
  load(file_list_);
}

void MainWindow::load(const std::vector<BatchEntry>& entries) {
  if (batch_running_) return;
  batch_running_ = true;
  for (QAction* a : open_actions_) a->setEnabled(false);
  setAcceptDrops(false);
  const std::vector<BatchEntry> batch = entries;  // the list may be replaced meanwhile
  session_.load_batch(batch);
  for (QAction* a : open_actions_) a->setEnabled(true);
  setAcceptDrops(true);
  batch_running_ = false;
  if (exit_requested_) QCoreApplication::quit();
}

void MainWindow::show_about() {
  if (!about_) {
    AboutTexts texts{latin1(profile_.about_subtitle), latin1(profile_.version),
                     latin1(profile_.release_date)};
    about_ = new AboutBox(texts, this);
  }
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void MainWindow::apply_settings(const Settings& settings) {
  settings_ = settings;
  screenshot_->setVisible(settings_.screenshot);
}

QString MainWindow::converter_program() const {
  if (!converter_.isEmpty()) return converter_;
#ifdef Q_OS_WIN
  const QString beside = QCoreApplication::applicationDirPath() + "/nconvert.exe";
#else
  const QString beside = QCoreApplication::applicationDirPath() + "/nconvert";
#endif
  const QFileInfo info(beside);
  if (info.isFile() && info.isExecutable()) return beside;
  return QStandardPaths::findExecutable("nconvert");
}

void MainWindow::take_screenshot() {
  const std::string bitmap = screenshot_name(session_.current_path(), settings_.image_path);
  if (bitmap.empty()) {
    session_.set_status("no input file");
    return;
  }
  // The capture shows the window's content without the two controls.
  bar_box_->hide();
  screenshot_->hide();
  QCoreApplication::processEvents();
  const QImage image = client_->grab().toImage();
  const bool saved = image.save(QString::fromLocal8Bit(bitmap.c_str()), "BMP");
  bar_box_->show();
  screenshot_->setVisible(settings_.screenshot);
  if (!saved) {
    session_.set_status(bitmap + " could not be saved");
    return;
  }
  session_.set_status(bitmap + " saved");
  // An argument list, never a shell: a path with blanks stays one argument.
  const QStringList args = {"-out",
                            "png",
                            "-transpcolor",
                            "240",
                            "240",
                            "240",
                            "-colors",
                            "256",
                            "-quiet",
                            "-D",
                            QString::fromLocal8Bit(bitmap.c_str())};
  const QString program = converter_program();
  if (program.isEmpty() || !QProcess::startDetached(program, args)) {
    dialogs_.message(this, "Error", "nconvert.exe not found", true);
    return;
  }
  session_.set_status(png_name(bitmap) + " converted and saved");
}

void MainWindow::exit_program() {
  exit_requested_ = true;
  if (!batch_running_) QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  exit_requested_ = true;
  e->accept();
  if (!batch_running_) QCoreApplication::quit();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (batch_running_ || !e->mimeData()->hasUrls()) return;
  for (const QUrl& u : e->mimeData()->urls()) {
    if (!u.isLocalFile()) return;
  }
  e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  e->acceptProposedAction();
  drop_urls(e->mimeData()->urls());
}

void MainWindow::drop_urls(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& u : urls) {
    if (u.isLocalFile()) paths << u.toLocalFile();
  }
  if (!paths.isEmpty()) open_paths(paths);
}

bool MainWindow::record_key(int key, QObject* target) {
  QAbstractSlider::SliderAction action;
  switch (key) {
    case Qt::Key_Home:
      action = QAbstractSlider::SliderToMinimum;
      break;
    case Qt::Key_End:
      action = QAbstractSlider::SliderToMaximum;
      break;
    case Qt::Key_PageUp:
      action = QAbstractSlider::SliderPageStepSub;
      break;
    case Qt::Key_PageDown:
      action = QAbstractSlider::SliderPageStepAdd;
      break;
    case Qt::Key_Left:
      action = QAbstractSlider::SliderSingleStepSub;
      break;
    case Qt::Key_Right:
      action = QAbstractSlider::SliderSingleStepAdd;
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Inside the channel grid the up and down keys move the selection.
      if (qobject_cast<QRadioButton*>(target)) return false;
      action = key == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                 : QAbstractSlider::SliderSingleStepAdd;
      break;
    default:
      return false;
  }
  scroll_->triggerAction(action);
  return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // Tab visits every channel in grid order (the toolkit would leave an
    // exclusive group at once), then the scroll bar.
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      const auto at = std::find(tab_order_.begin(), tab_order_.end(), watched);
      if (at != tab_order_.end()) {
        const bool forward = key == Qt::Key_Tab;
        if (forward && at + 1 != tab_order_.end()) {
          (*(at + 1))->setFocus(Qt::TabFocusReason);
          return true;
        }
        if (!forward && at != tab_order_.begin()) {
          (*(at - 1))->setFocus(Qt::BacktabFocusReason);
          return true;
        }
      }
    }
  }
  if (e->type() == QEvent::KeyPress && watched != scroll_) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) {
      auto* ke = static_cast<QKeyEvent*>(e);
      if (ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::KeypadModifier) {
        if (record_key(ke->key(), watched)) return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// --- the window follows the session ----------------------------------------

bool MainWindow::process_events() {
  QCoreApplication::processEvents();
  return !exit_requested_;
}

// The status line shows paths, which are in the system's 8-bit encoding.
void MainWindow::status_changed() {
  status_->setText(QString::fromLocal8Bit(session_.status_text().c_str()));
}

void MainWindow::counter_changed() {
  counter_->setText(latin1(session_.counter_text()));
}

void MainWindow::scroll_range_changed() {
  updating_ = true;
  scroll_->setRange(1, session_.scroll_maximum());
  scroll_->setValue(session_.scroll_position());
  updating_ = false;
}

void MainWindow::value_texts_changed() {
  const std::vector<std::string>& texts = session_.value_texts();
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const QString t = latin1(texts[i]);
    if (values_[i]->text() != t) values_[i]->setText(t);
  }
  set_time_text(rx_field_, px_rect(profile_.geometry.rx_field),
                px_rect(profile_.geometry.rx_caption), latin1(session_.rx_time_text()));
  if (obc_field_) {
    obc_field_->setText(latin1(session_.obc_time_text()));
    obc_field_->setAccessibleDescription(obc_field_->text());
  }
  kind_label_->setText(latin1(session_.kind_label_text()));
}

// A time that is wider than its field (a KISS capture's 19-character time)
// takes the free space up to its caption, right-aligned, instead of being cut.
void MainWindow::set_time_text(QLabel* field, const QRect& box, const QRect& caption,
                               const QString& text) {
  const int needed = QFontMetrics(field->font()).horizontalAdvance(text) + 2;
  if (needed <= box.width()) {
    field->setGeometry(box);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  } else {
    const int left = std::max(caption.right() + 4, box.right() + 1 - needed);
    field->setGeometry(QRect(QPoint(left, box.top()), box.bottomRight()));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  field->setText(text);
  field->setAccessibleDescription(text);  // its name is the caption; the time is read here
}

void MainWindow::selection_changed() {
  updating_ = true;
  frame_->setTitle(latin1(session_.frame_caption()));
  const int checked = session_.checked_channel();
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const bool on = static_cast<int>(i) == checked;
    set_box_color(values_[i], !session_.selection_made() ? grey_box()
                              : on                       ? yellow_box()
                                                         : white_box());
  }
  if (checked >= 0) options_[static_cast<std::size_t>(checked)]->setChecked(true);
  updating_ = false;
}

void MainWindow::chart_changed(int channel) {
  const RecordStore& store = session_.store();
  const int n = store.count();
  std::vector<double> values;
  QStringList labels;
  values.reserve(static_cast<std::size_t>(n));
  labels.reserve(n);
  for (int r = 1; r <= n; ++r) {
    values.push_back(store.value(r, channel));
    labels.push_back(
        latin1(chart_row_label(profile_.chart_row_label, store.rx_time(r), store.obc_time(r))));
  }
  chart_->plot(values, labels, bar_box_->isChecked());
  chart_->setAccessibleDescription(chart_description(channel, values));
}

QString MainWindow::channel_name(int i) const {
  const std::string_view caption = profile_.channels[static_cast<std::size_t>(i)].caption;
  return caption.empty() ? QString("Channel %1").arg(i) : latin1(caption);
}

// What the chart shows, for those who cannot see it: "VBatt TX Voltage (V):
// 57 values from 3.71 to 4.02".
QString MainWindow::chart_description(int channel, const std::vector<double>& values) const {
  const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(channel)];
  QString text = channel_name(channel);
  if (!ch.unit.empty()) text += " (" + latin1(ch.unit) + ")";
  const Display kind = ch.display == Display::Bits ? Display::Integer : ch.display;
  auto shown = [&](double v) { return latin1(display_text(kind, v, session_.decimal())); };
  if (values.empty()) return text + ": no values";
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  if (values.size() == 1) return text + ": 1 value, " + shown(*lo);
  return text + QString(": %1 values from ").arg(values.size()) + shown(*lo) + " to " + shown(*hi);
}

}  // namespace k2::ui

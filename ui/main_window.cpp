// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "core/chart_label.h"
#include "core/numtext.h"
#include "core/record_search.h"
#include "ui/about_box.h"
#include "ui/archive_menu.h"
#include "ui/channel_grid.h"
#include "ui/dialogs.h"
#include "ui/eliding_line.h"
#include "ui/file_paths.h"
#include "ui/frame_bytes_window.h"
#include "ui/labels.h"
#include "ui/latin1.h"
#include "ui/record_keys.h"
#include "ui/screenshot.h"
#include "ui/trend_chart.h"
#include "ui/twips.h"

namespace k2::ui {

namespace {

// The client's background. Plain lines use it as their base colour so they blend into the window.
constexpr QColor kWindowGrey(240, 240, 240);
constexpr QColor kStatusGrey(128, 128, 128);

QFont font_of(const LabelLook& look) {
  // The font starts from the application font, so only size and weight differ from the default
  // family.
  QFont f = QApplication::font();
  f.setPointSizeF(look.points);
  f.setBold(look.bold);
  return f;
}

QColor colour_of(const Rgb& c) {
  return QColor(c.r, c.g, c.b);
}

// `e` as a borderless read-only line in grey text on the window's background.
QLineEdit* make_plain_line(QLineEdit* e, const char* name, const QRect& r) {
  e->setObjectName(name);
  e->setGeometry(r);
  e->setFrame(false);
  e->setReadOnly(true);
  // Without focus the status line and counter stay out of the tab chain, which runs through the
  // grid and then to the scroll bar.
  e->setFocusPolicy(Qt::NoFocus);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, kWindowGrey);
  p.setColor(QPalette::Text, kStatusGrey);
  e->setPalette(p);
  return e;
}

// The width a plain line needs for the widest "#N / count" up to `capacity`.
int counter_width(const QLineEdit* counter, int capacity) {
  const QFontMetrics metrics(counter->font());
  // Takes the digit count of the capacity; for example, 5000 gives 4.
  const int digits = static_cast<int>(QString::number(capacity).size());
  int widest = 0;
  // Each digit repeated is measured ("#0000 / 0000" up to "#9999 / 9999"), because digit widths
  // differ in proportional fonts and the widest one decides.
  for (QChar d = u'0'; d <= u'9'; d = QChar(d.unicode() + 1)) {
    const QString number(digits, d);
    widest = std::max(widest, metrics.horizontalAdvance("#" + number + " / " + number));
  }
  const QMargins m = counter->textMargins();
  return widest + m.left() + m.right() + 2 * 2 + 2;  // QLineEdit's own 2 px each side, 2 spare
}

// The keys of the menu commands, shown in the menus.
const QKeySequence kOpenTextKey(Qt::CTRL | Qt::Key_O);
const QKeySequence kOpenKissKey(Qt::CTRL | Qt::Key_K);
const QKeySequence kScreenshotKey(Qt::CTRL | Qt::Key_P);
const QKeySequence kExitKey(Qt::CTRL | Qt::Key_Q);
const QKeySequence kWriteCsvKey(Qt::CTRL | Qt::Key_S);
const QKeySequence kWriteTlmKey(Qt::CTRL | Qt::Key_T);
const QKeySequence kGoToKey(Qt::CTRL | Qt::Key_G);
const QKeySequence kFrameBytesKey(Qt::CTRL | Qt::Key_B);

// The filters come as pairs of caption and pattern. Any kind other than KISS gets the text
// filters.
QStringList filters_for(InputKind kind) {
  if (kind == InputKind::Kiss) return {"KISS Files (*.kss)", "*.kss", "All Files (*.*)", "*.*"};
  return {"Text Files (*.txt)", "*.txt", "All Files (*.*)", "*.*"};
}

const char* action_name(InputKind kind, std::size_t inputs) {
  if (kind == InputKind::Kiss) return "MnuOpenKISSFile";
  // With a single input, the text open item takes the name "MenuFileOpen". With several inputs it
  // takes "MnuOpenTextFile".
  return inputs == 1 ? "MenuFileOpen" : "MnuOpenTextFile";
}

}  // namespace

MainWindow::MainWindow(Session& session, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), session_(session), dialogs_(dialogs), profile_(session.profile()) {
  setObjectName("Form1");
  setWindowTitle(latin1(profile_.window_title));
  setWindowIcon(program_icon());
  // The window has a title bar and a close button only, with no minimise or maximise, matching its
  // fixed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);

  // Menus come first so that the menu bar's size hint, used for the fixed height below, already
  // includes them.
  build_menus();
  build_client();
  const QSize client_size(px(profile_.geometry.client_width), px(profile_.geometry.client_height));
  client_->setFixedSize(client_size);
  setCentralWidget(client_);
  // The window height is the client height plus the menu bar height; for example, 400 px of client
  // and 21 px of menu give 421.
  setFixedSize(client_size.width(), client_size.height() + menuBar()->sizeHint().height());

  // The window registers as the sink only after every control exists, because the session's
  // callbacks write straight into those controls.
  session_.set_sink(this);

  // Centring is skipped when there is no primary screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
}

MainWindow::~MainWindow() {
  // Unregistering here means the session holds no pointer to the destroyed window.
  session_.set_sink(nullptr);
}

void MainWindow::build_menus() {
  QMenu* file = menuBar()->addMenu("File");
  file->setObjectName("MnuFile");
  for (const InputDef& in : profile_.inputs) {
    QAction* a = file->addAction(latin1(in.menu_caption));
    a->setObjectName(action_name(in.kind, profile_.inputs.size()));
    a->setShortcut(in.kind == InputKind::Kiss ? kOpenKissKey : kOpenTextKey);
    // The kind is captured by value, so each action opens with its own reader after the loop has
    // moved on.
    const InputKind kind = in.kind;
    connect(a, &QAction::triggered, this, [this, kind] { open_command(kind); });
    // These actions are kept so that load() can disable them while a batch runs.
    open_actions_.push_back(a);
  }
  screenshot_action_ = file->addAction("Save Screenshot");
  screenshot_action_->setObjectName("MnuScreenshot");
  screenshot_action_->setShortcut(kScreenshotKey);
  connect(screenshot_action_, &QAction::triggered, this, &MainWindow::take_screenshot);
  QAction* exit = file->addAction("Exit");
  exit->setObjectName("MenuFileExit");
  exit->setShortcut(kExitKey);
  connect(exit, &QAction::triggered, this, &MainWindow::exit_program);

  QMenu* tlm = menuBar()->addMenu("TLM File");
  tlm->setObjectName("MnuTLMFile");
  QAction* csv = tlm->addAction("Write CSV File");
  csv->setObjectName("WriteCSVFile");
  csv->setShortcut(kWriteCsvKey);
  connect(csv, &QAction::triggered, this, [this] { session_.write_csv(); });
  QAction* tlm_write = tlm->addAction("Write TLM File");
  tlm_write->setObjectName("WriteTLMFile");
  tlm_write->setShortcut(kWriteTlmKey);
  connect(tlm_write, &QAction::triggered, this, [this] { session_.write_tlm(); });

  QMenu* view = menuBar()->addMenu("View");
  view->setObjectName("MnuView");
  QAction* go_to = view->addAction("Go to Record...");
  go_to->setObjectName("MnuGoToRecord");
  go_to->setShortcut(kGoToKey);
  connect(go_to, &QAction::triggered, this, &MainWindow::go_to_record);
  QAction* frame_bytes = view->addAction("Frame Bytes");
  frame_bytes->setObjectName("MnuFrameBytes");
  frame_bytes->setShortcut(kFrameBytesKey);
  connect(frame_bytes, &QAction::triggered, this, &MainWindow::show_frame_bytes);

  QAction* info = menuBar()->addAction("Info");
  info->setObjectName("MnuInfo");
  connect(info, &QAction::triggered, this, &MainWindow::show_about);

  // The archive: "Write Table File..." before "Exit", "History..." in the View menu.
  archive_menu_ = new ArchiveMenu(this, session_);
  archive_menu_->add_file_actions(file, exit);
  archive_menu_->add_view_actions(view);
}

void MainWindow::build_client() {
  const WindowGeometry& g = profile_.geometry;
  client_ = new QWidget(this);
  client_->setObjectName("Client");
  client_->setAutoFillBackground(true);
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, kWindowGrey);
  client_->setPalette(pal);

  grid_ = std::make_unique<ChannelGrid>(client_, profile_);
  connect(grid_->group(), &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Only user toggles reach the session. While updating_ is set by selection_changed, checks
    // made from code are ignored, so they do not loop back. The unchecking of the previous button
    // is ignored too.
    if (checked && !updating_) session_.select_channel(id);
  });

  // The record's labels below the grid.
  kind_label_ = make_label(client_, "Label7", QString(), px_rect(g.kind_label));
  kind_label_->setFont(font_of(g.kind_look));
  set_text_colour(kind_label_, colour_of(g.kind_look.colour));
  // Without OBC time, obc_field_ stays null, and value_texts_changed checks it before use.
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

  build_chart_frame();
  build_bottom_line();

  // Tab goes along the grid row by row, then to the scroll bar; the record
  // keys work wherever the focus is.
  std::vector<QWidget*> tab_order = grid_->tab_order();
  tab_order.push_back(scroll_);
  // Consecutive pairs are linked: for grid cells a, b, c and then the scroll bar, this makes a→b,
  // b→c and c→scroll.
  for (std::size_t i = 1; i < tab_order.size(); ++i) {
    QWidget::setTabOrder(tab_order[i - 1], tab_order[i]);
  }
  new RecordKeys(this, scroll_, std::move(tab_order));
}

// The chart frame with the chart and the bar/line box.
void MainWindow::build_chart_frame() {
  const WindowGeometry& g = profile_.geometry;
  frame_ = new QGroupBox(client_);
  frame_->setObjectName("Frame1");
  frame_->setGeometry(px_rect(g.chart_frame));
  chart_ = new TrendChart(frame_);  // before the frame's bold font, which it would copy
  chart_->setObjectName("Chart");
  chart_->setGeometry(px_rect(g.chart));
  chart_->setAccessibleName("Trend chart");
  bar_box_ = new QCheckBox("B", frame_);
  bar_box_->setObjectName("Check1");
  bar_box_->setGeometry(px_rect(g.bar_box));
  bar_box_->setStyleSheet("QCheckBox { spacing: 2px; }");
  // The box gets the application font outright so the frame's bold title font set below does not
  // reach it.
  bar_box_->setFont(QApplication::font());
  bar_box_->setAccessibleName("Bar chart");
  // A 9.75-point bold font is used for the frame's title; the colour is left empty.
  frame_->setFont(font_of(LabelLook{9.75, true, {}}));
  // The box is checked before the toggled connection exists, so this first check does not plot a
  // chart before any data is loaded.
  bar_box_->setChecked(true);
  connect(bar_box_, &QCheckBox::toggled, this,
          [this] { chart_changed(session_.selected_channel()); });
  // The "B" box sits in the chart's bottom right corner.
  const QRect chart_box = chart_->geometry();
  const QRect bar_box = bar_box_->geometry();
  // When the box overlaps the chart, the overlap width is kept free. For example, a chart whose
  // right edge is 300 and a box whose left edge is 280 keep 21 px free.
  if (chart_box.intersects(bar_box))
    chart_->keep_corner_free(chart_box.right() + 1 - bar_box.left());
  // A click on the chart goes to that record.
  connect(chart_, &TrendChart::row_clicked, this, [this](int row) { session_.scroll_to(row); });
}

// The "S" button, the status line, the record counter and the scroll bar.
void MainWindow::build_bottom_line() {
  const WindowGeometry& g = profile_.geometry;
  const int y = g.bottom_y;
  screenshot_button_ = new QPushButton("S", client_);
  screenshot_button_->setObjectName("Command1");
  // The bottom line's controls are placed at the common y taken from the profile.
  screenshot_button_->setGeometry(px_rect(g.screenshot_button, y));
  connect(screenshot_button_, &QPushButton::clicked, this, &MainWindow::take_screenshot);
  screenshot_button_->setAccessibleName("Save screenshot");
  screenshot_button_->setToolTip("Save Screenshot (" +
                                 kScreenshotKey.toString(QKeySequence::NativeText) + ")");
  // A long message keeps its start and the file name's end: "…" in the middle.
  status_ = make_plain_line(new ElidingLine(Qt::ElideMiddle, client_), "Text4",
                            px_rect(g.status_line, y));
  status_->setAccessibleName("Status");
  counter_ = make_plain_line(new QLineEdit(client_), "Text2", px_rect(g.counter, y));
  counter_->setAccessibleName("Record counter");
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The whole "#N / count" shows for every count the store can hold: the
  // counter takes what it needs from the status line's room on its left.
  QRect counter_box = counter_->geometry();
  // The width needed is measured for the store's capacity, not its current count, so the counter
  // never needs to grow later.
  const int needed = counter_width(counter_, session_.store().capacity());
  if (needed > counter_box.width()) {
    // For example, a counter at 400 to 459 needing 72 px, with the status line ending at 395: gap
    // 5, the counter's new left edge is 388, and the status line then ends at 383.
    const int gap = counter_box.left() - status_->geometry().right();
    counter_box.setLeft(counter_box.right() + 1 - needed);
    counter_->setGeometry(counter_box);
    QRect status_box = status_->geometry();
    // The status line shrinks by exactly what the counter gains, so the original gap between them
    // is kept.
    status_box.setRight(counter_box.left() - gap);
    status_->setGeometry(status_box);
  }
  scroll_ = new QScrollBar(Qt::Horizontal, client_);
  scroll_->setObjectName("HScroll1");
  scroll_->setGeometry(px_rect(g.scroll_bar, y));
  // The range stays 1 to 1 until show_bottom_line sets the session's range. Steps of 1 make each
  // arrow or page press move one record.
  scroll_->setRange(1, 1);
  scroll_->setSingleStep(1);
  scroll_->setPageStep(1);
  // With tracking off, valueChanged fires only when the thumb is released, so a drag does not load
  // every record in between.
  scroll_->setTracking(false);
  scroll_->setAccessibleName("Record");
  scroll_->setFocusPolicy(Qt::StrongFocus);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    // Changes made by show_bottom_line itself are not sent back to the session.
    if (!updating_) session_.scroll_to(v);
  });
  // The screenshot is built last because it needs both the bar box and the "S" button.
  screenshot_ =
      std::make_unique<Screenshot>(session_, dialogs_, client_, bar_box_, screenshot_button_);
}

// --- commands --------------------------------------------------------------

void MainWindow::open_command(InputKind kind) {
  // No new open starts while a batch runs.
  if (batch_running_) return;
  // The window stays as it is until files have been chosen: Cancel changes
  // nothing, not the records, the record on show or the selected channel.
  const std::optional<QList<QUrl>> chosen = dialogs_.open_files(this, filters_for(kind));
  if (!chosen) return;
  QStringList shown;
  for (const QUrl& u : *chosen) shown << u.toLocalFile();
  // When the chosen paths are too long as a selection text, a message is shown and nothing loads.
  // The records stay as they were.
  if (selection_text_length(shown) > kSelectionTextLimit) {
    dialogs_.message(this, latin1(kProgramTitle),
                     QString::fromUtf8("Es wurden zu viele Dateien ausgew\u00e4hlt!"), false);
    return;
  }
  std::vector<BatchEntry> entries;
  for (const QUrl& u : *chosen) entries.push_back({local_file_bytes(u), kind});
  load_entries(entries);
}

void MainWindow::open_paths(const std::vector<std::string>& paths) {
  if (batch_running_) return;
  std::vector<BatchEntry> entries;
  // Each path gets the reader that input_kind_for picks from its name.
  for (const std::string& path : paths) entries.push_back({path, input_kind_for(profile_, path)});
  load_entries(entries);
}

void MainWindow::load_entries(const std::vector<BatchEntry>& entries) {
  if (batch_running_) return;
  // open_started is emitted before begin_open, so listeners see it before the store is emptied.
  emit open_started();
  grid_->show_captions();
  session_.begin_open();
  // file_list_ keeps the selection after the batch ends, while load() works on its own copy.
  file_list_ = entries;
  load(file_list_);
}

void MainWindow::load(const std::vector<BatchEntry>& entries) {
  if (batch_running_) return;
  // The flag, the disabled open actions and the refused drops together keep a second batch from
  // starting. load_batch calls process_events, which handles user input in the middle of the
  // batch.
  batch_running_ = true;
  for (QAction* a : open_actions_) a->setEnabled(false);
  setAcceptDrops(false);
  const std::vector<BatchEntry> batch = entries;  // the list may be replaced meanwhile
  // With the clock invalid, the first process_events of the batch paints the bottom line at once.
  batch_paint_clock_.invalidate();
  session_.load_batch(batch);
  // Everything deferred during the batch is shown now.
  show_bottom_line();
  for (QAction* a : open_actions_) a->setEnabled(true);
  setAcceptDrops(true);
  batch_running_ = false;
  // An exit asked for during the batch is carried out only now that the batch has returned.
  if (exit_requested_) QCoreApplication::quit();
}

void MainWindow::show_about() {
  // The about box is built once and reused, and each call brings it to the front.
  if (!about_) {
    AboutTexts texts{latin1(profile_.about_subtitle), latin1(profile_.version),
                     latin1(profile_.release_date)};
    about_ = new AboutBox(texts, this);
  }
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void MainWindow::go_to_record() {
  // With an empty store there is nothing to ask for, so the command only sets the status.
  if (session_.store().count() == 0) {
    session_.set_status("no record to go to");
    return;
  }
  const std::optional<QString> answer = dialogs_.ask_text(
      this, "Go to Record",
      QString("Record number (1 to %1) or time (HH:MM:SS):").arg(session_.store().count()),
      QString::number(session_.scroll_position()));
  if (!answer) return;
  const int n = find_record(profile_, session_.store(), answer->toStdString());
  // Here find_record returns 0 when the answer names no record.
  if (n == 0) {
    session_.set_status("no record at \"" + answer->trimmed().toStdString() + "\"");
    return;
  }
  session_.scroll_to(n);
}

void MainWindow::show_frame_bytes() {
  // The window is created on first use and reused afterwards. value_texts_changed refreshes it
  // only while it is visible.
  if (!frame_bytes_) frame_bytes_ = new FrameBytesWindow(this);
  frame_bytes_->show_record(session_.store(), record_on_show());
  frame_bytes_->show();
  frame_bytes_->raise();
  frame_bytes_->activateWindow();
}

void MainWindow::apply_settings(const Settings& settings) {
  settings_ = settings;
  screenshot_button_->setVisible(settings_.screenshot);
  // The setting hides the button and the menu item together, which also removes the shortcut.
  screenshot_action_->setVisible(settings_.screenshot);
  archive_menu_->apply_settings(settings_);
}

void MainWindow::take_screenshot() {
  screenshot_->take(settings_);
}

void MainWindow::exit_program() {
  exit_requested_ = true;
  // During a batch only the flag is set. From then on process_events returns false, and load()
  // quits once the batch returns.
  if (!batch_running_) QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  exit_requested_ = true;
  // The close is accepted even mid-batch, but quitting waits for the batch just as exit_program
  // does.
  e->accept();
  if (!batch_running_) QCoreApplication::quit();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  // One non-local URL rejects the whole drag. Nothing is accepted while a batch runs.
  if (batch_running_ || !e->mimeData()->hasUrls()) return;
  for (const QUrl& u : e->mimeData()->urls()) {
    if (!u.isLocalFile()) return;
  }
  e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  e->acceptProposedAction();
  // drop_urls filters for local files again, so it can also be called directly with mixed URLs.
  drop_urls(e->mimeData()->urls());
}

void MainWindow::drop_urls(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  for (const QUrl& u : urls) {
    if (u.isLocalFile()) paths.push_back(local_file_bytes(u));
  }
  if (!paths.empty()) open_paths(paths);
}

// --- the window follows the session ----------------------------------------

// Between two files of a batch: the status line, the counter and the scroll
// bar catch up with the session if they have not for a while, then the
// window repaints and handles the input that waits. Painting them after each
// of a thousand small files would take far longer than reading the files.
bool MainWindow::process_events() {
  // After the first paint, the bottom line is painted at most every kBatchPaintMs. Events are
  // still processed on every call, so input stays responsive.
  if (!batch_paint_clock_.isValid() || batch_paint_clock_.elapsed() >= kBatchPaintMs) {
    show_bottom_line();
    batch_paint_clock_.start();
  }
  QCoreApplication::processEvents();
  // Returns false once an exit has been asked for.
  return !exit_requested_;
}

void MainWindow::status_changed() {
  // The pending bits accumulate, and during a batch the painting waits for process_events or the
  // end of load().
  pending_ |= kStatusPending;
  if (!batch_running_) show_bottom_line();
}

void MainWindow::counter_changed() {
  pending_ |= kCounterPending;
  if (!batch_running_) show_bottom_line();
}

void MainWindow::scroll_range_changed() {
  pending_ |= kScrollPending;
  if (!batch_running_) show_bottom_line();
}

void MainWindow::show_bottom_line() {
  // The status line shows paths: bytes, made readable.
  if (pending_ & kStatusPending) status_->setText(readable_path(session_.status_text()));
  if (pending_ & kCounterPending) counter_->setText(latin1(session_.counter_text()));
  if (pending_ & kScrollPending) {
    // updating_ keeps setValue's valueChanged from calling scroll_to back on the session.
    updating_ = true;
    // The range is set before the value, so the new position is not clamped to the old range.
    scroll_->setRange(1, session_.scroll_maximum());
    scroll_->setValue(session_.scroll_position());
    updating_ = false;
  }
  pending_ = 0;
}

void MainWindow::value_texts_changed() {
  // Every record field is refreshed from the session's texts for the record on show.
  grid_->show_values(session_.value_texts());
  set_time_text(rx_field_, px_rect(profile_.geometry.rx_field),
                px_rect(profile_.geometry.rx_caption), latin1(session_.rx_time_text()));
  if (obc_field_) {
    obc_field_->setText(latin1(session_.obc_time_text()));
    obc_field_->setAccessibleDescription(obc_field_->text());
  }
  kind_label_->setText(latin1(session_.kind_label_text()));
  // The marker follows the record on show and is 0 when the store is empty.
  chart_->set_marker(record_on_show());
  if (frame_bytes_ && frame_bytes_->isVisible()) {
    frame_bytes_->show_record(session_.store(), record_on_show());
  }
}

int MainWindow::record_on_show() const {
  // Records are numbered from 1, so 0 means there is none.
  return session_.store().count() > 0 ? session_.scroll_position() : 0;
}

// A time that is wider than its field (a KISS capture's 19-character time)
// takes the free space up to its caption, right-aligned, instead of being cut.
void MainWindow::set_time_text(QLabel* field, const QRect& box, const QRect& caption,
                               const QString& text) {
  // A field is wider than its box when its text needs more than the box width; the +2 is spare
  // room.
  const int needed = QFontMetrics(field->font()).horizontalAdvance(text) + 2;
  if (needed <= box.width()) {
    field->setGeometry(box);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  } else {
    // For example, a box from 100 to 179, a caption ending at 60 and 130 px needed: left = max(64,
    // 50) = 64. Text that is still too wide is cut on the left of its right-aligned end.
    const int left = std::max(caption.right() + 4, box.right() + 1 - needed);
    field->setGeometry(QRect(QPoint(left, box.top()), box.bottomRight()));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  field->setText(text);
  field->setAccessibleDescription(text);  // its name is the caption; the time is read here
}

void MainWindow::selection_changed() {
  // The grid's toggles caused here are ignored by the idToggled handler, so they do not select a
  // channel back on the session.
  updating_ = true;
  frame_->setTitle(latin1(session_.frame_caption()));
  grid_->show_selection(session_.checked_channel(), session_.selection_made());
  updating_ = false;
}

void MainWindow::chart_changed(int channel) {
  const RecordStore& store = session_.store();
  const int n = store.count();
  std::vector<double> values;
  QStringList labels;
  values.reserve(static_cast<std::size_t>(n));
  labels.reserve(n);
  // Records run from 1 to n, so values[r - 1] and labels[r - 1] belong to record r.
  for (int r = 1; r <= n; ++r) {
    values.push_back(store.value(r, channel));
    labels.push_back(
        latin1(chart_row_label(profile_.chart_row_label, store.rx_time(r), store.obc_time(r))));
  }
  // The tool tip writes a value as the record view does, with the unit.
  const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(channel)];
  const char decimal = session_.decimal();
  // Kind, unit and decimal character are captured by value, so the chart can keep using the
  // formatter after this call returns.
  chart_->set_value_text([kind = ch.display, unit = latin1(ch.unit), decimal](double v) {
    const QString text = latin1(display_text(kind, v, decimal));
    return unit.isEmpty() ? text : text + ' ' + unit;
  });
  // The bar or line mode follows the "B" box, which is checked at start-up.
  chart_->plot(values, labels, bar_box_->isChecked());
  chart_->set_marker(record_on_show());
  chart_->setAccessibleDescription(chart_description(channel, values));
}

// What the chart shows, for those who cannot see it: "VBatt TX Voltage (V):
// 57 values from 3.71 to 4.02".
QString MainWindow::chart_description(int channel, const std::vector<double>& values) const {
  const ChannelDef& ch = profile_.channels[static_cast<std::size_t>(channel)];
  QString text = channel_name(profile_, channel);
  if (!ch.unit.empty()) text += " (" + latin1(ch.unit) + ")";
  // Bit-pattern channels are described by their lowest and highest value as whole numbers.
  const Display kind = ch.display == Display::Bits ? Display::Integer : ch.display;
  auto shown = [&](double v) { return latin1(display_text(kind, v, session_.decimal())); };
  if (values.empty()) return text + ": no values";
  // For one value, lo and hi are the same element, so a single value is reported once.
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  if (values.size() == 1) return text + ": 1 value, " + shown(*lo);
  return text + QString(": %1 values from ").arg(values.size()) + shown(*lo) + " to " + shown(*hi);
}

}  // namespace k2::ui

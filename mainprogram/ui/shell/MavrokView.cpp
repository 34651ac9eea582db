/*
 * Builds and runs the form that shows one configuration of the multiplexer: its stream rows, its
 * FIG file lines, the free capacities and the buttons that suit the view mode. OnInitialUpdate has
 * to come first, since it creates the controls, lays the two headers over the lists, makes the
 * first Refresh and starts the timers. From then on Refresh pulls the shown configuration out of
 * the document under its lock and rewrites the controls, while the selection handlers adjust
 * buttons in between. What the operator does leaves as command ids, through SendCommand or the
 * post callbacks of the context. The rows carry only a stream type or a list index, so they hold
 * no pointers into the document.
 */
#include "mainprogram/ui/shell/MavrokView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QValidator>

#include <algorithm>

#include "common/Format.h"
#include "common/QtText.h"
#include "common/StringUtil.h"
#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/ui/MavrokStrings.h"
#include "mainprogram/ui/controls/DialogCharSize.h"
#include "mainprogram/ui/controls/EditEx.h"
#include "mainprogram/ui/controls/GroupCheckBox.h"
#include "mainprogram/ui/dialogs/ProgramPictures.h"
#include "mainprogram/ui/shell/CommandLine.h"
#include "mainprogram/ui/shell/UiDocument.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {

// Indexed directly by a stream's coding mode. FormatStreamRow tests for mode <= 16 before it
// indexes, so this size and that bound must change together. Mode 0 has an empty name and can show
// at most the LSF suffix.
const std::array<const char*, 17> kCodingModeNames = {
    "",        "not selected", "mono (L+R)/2", "stereo",       "dual channel", "joint stereo",
    "mono L",  "mono R",       "mono (L+R)/2", "mono L",       "mono R",       "mono + SBR ",
    "mono L + SBR", "mono R + SBR", "stereo", "stereo + SBR", "par. stereo + SBR"};

namespace {


constexpr int kRateNotSelectedId = 32783;

// The FIG file lines: tab-separated fields drawn at the list's tab stops (dialog units).
class TabStopDelegate final : public QStyledItemDelegate {
 public:
  // Stops and base width come as functions because the delegate is made in CreateControls, before
  // OnInitialUpdate has worked out the tab stops. Each paint asks for the values of that moment.
  TabStopDelegate(QObject* parent, std::function<std::vector<int>()> stops, std::function<int()> baseX)
      : QStyledItemDelegate(parent), stops_(std::move(stops)), baseX_(std::move(baseX)) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text taken out, the style paints only the background, selection and focus; the
    // fields are then drawn on top one by one.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    // Empty fields are kept by the split, so two tabs in a row still move the next field on by one
    // column.
    const QStringList fields = text.split('\t');
    const std::vector<int> stops = stops_();
    // The painter is shared with the other items, so the pen set here has to be undone at the end.
    p->save();
    p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    for (int i = 0; i < fields.size(); ++i) {
      int x = opt.rect.left() + 2;
      if (i > 0) {
        // Field i stands at stop i - 1, and fields past the last stop go on in steps of 32 units.
        // With stops 96, 172 and 222, field 1 stands at 96 and field 4 at 222 + 32 * (4 - 3) =
        // 254. Without stops, field 2 stands at 64.
        const int stop = i - 1 < static_cast<int>(stops.size()) ? stops[i - 1] : stops.empty() ? 32 * i : stops.back() + 32 * (i - static_cast<int>(stops.size()));
        // A horizontal dialog unit is a quarter of the base width: stop 96 with a base width of 6
        // gives 96 * 6 / 4 = 144 pixels. Multiplying first keeps the fraction until the end.
        x = opt.rect.left() + 2 + stop * baseX_() / 4;
      }
      p->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                  fields[i]);
    }
    p->restore();
  }

 private:
  std::function<std::vector<int>()> stops_;
  std::function<int()> baseX_;
};

// A limit on what the operator types (EM_LIMITTEXT): the program's own texts may be
// longer.
class TypingLimit final : public QValidator {
 public:
  TypingLimit(int count, QObject* parent) : QValidator(parent), count_(count) {}
  // Invalid makes the line edit refuse the keystroke at once, where Intermediate would let it in.
  // A text of exactly count_ characters still passes.
  State validate(QString& input, int&) const override { return input.size() <= count_ ? Acceptable : Invalid; }

 private:
  int count_;
};

// The display line of a FIG file with its state word in place of the line's "%s" field.
std::string FigLine(const CFIGFileData& file, const std::string& name, const std::string& state) {
  // The name is changed on a copy, so the document's record keeps its own.
  CFIGFileData shown = file;
  shown.SetName(name);
  std::string line = shown.Format(9);
  // The search includes both tabs, so at + 1 is the percent sign and just the two characters of
  // the field are replaced: "A\t%s\tB" with "running" becomes "A\trunning\tB". A line without that
  // field is returned as it is.
  const size_t at = line.find("\t%s\t");
  if (at != std::string::npos) line.replace(at + 1, 2, state);
  return line;
}

}  // namespace

// The stream type picks the label and decides whether rate and coding mode apply at all.
// countsRate tells Refresh to add the stream's rate to the used capacity, so text and sum follow
// the same rule.
StreamRowText FormatStreamRow(const CStreamData& stream, const CCodecTable& codecs) {
  StreamRowText row;
  row.name = stream.GetName();
  const int codec = stream.FindCodecIndex(codecs);
  // Stays null when the stream's codec is not in the table, so each use below tests the pointer
  // first.
  const CCodecData* entry = codec >= 0 ? &codecs[static_cast<size_t>(codec)] : nullptr;
  const unsigned type = stream.GetType();
  switch (type) {
    case 0: row.type = entry && entry->IsDabPlusEncoder() ? "DAB+ Audio" : "DAB Audio"; break;
    case 1: row.type = "MSC Data"; break;
    case 2: row.type = "Packet data"; break;
    case 3: row.type = "Packet contrib."; break;
    case 4:
      switch (stream.GetTypeExtension()) {
        case 0: row.type = "FIG/System Info"; break;
        case 1: row.type = "FIG/FIDC"; break;
        case 2: row.type = "FIG/CA"; break;
        default: row.type = "Unknown"; break;
      }
      break;
    case 5: row.type = "FIB"; break;
    case 6: row.type = "rfu"; break;
    case 7: row.type = "In-house data"; break;
    default: row.type = "Unknown"; break;
  }
  // Virtual wins: a stream that is both virtual and external gets only "/Virt.".
  if (stream.IsVirtual())
    row.type += "/Virt.";
  else if (stream.IsExternal())
    row.type += "/Ext.";
  // FIG streams (type 4) and types above 7 keep an empty rate and do not count towards the used
  // rate.
  if (type <= 7 && type != 4) {
    row.countsRate = true;
    // A rate of 0 or 1 shows as not selected but still counts; it adds nothing, as Refresh divides
    // by 3. Otherwise a rate of 576 shows as 576 * 8 / 24 = 192 kBit/s.
    if (stream.GetRate() < 2)
      row.rate = LoadMavrokString(kRateNotSelectedId).value_or("not selected");
    else
      row.rate = vyd::Format("%d kBit/s", static_cast<int>(stream.GetRate() * 8 / 24));
  }
  const uint32_t mode = stream.GetCodingMode();
  if (mode <= 16 && type <= 7)
    row.codingMode = vyd::Format("%s%s", kCodingModeNames[mode], stream.IsLowSamplingRate() ? " / LSF" : "");
  // The coding mode is filled in for types up to 7 first and then taken back where it has no
  // place: here for data and FIG streams, below for audio that is external or comes through an ADR
  // converter.
  if (type == 1 || type == 2 || type == 4) row.codingMode.clear();
  if (type == 0 && ((entry && entry->IsAdrConverter()) || stream.IsExternal())) row.codingMode.clear();
  return row;
}

// Takes fixed and per-row overheads and the used rate from 64 per slot. With 31 slots, cfLength
// 24, rate 1000 and 5 rows, about 8 + 1000 + 6.67 + 9.33 = 1024 are used, and 1984 - 1024 gives "
// 960"; a FIG stream lowers that to "  956". An overbooked multiplex gives a negative number, as
// nothing clamps it.
std::string FormatFreeTransmitCapacity(bool uni, int oUsedSlots, int cfLength, int usedRate, int rows,
                                       bool hasFigStream) {
  if (uni) return "???";
  float used = static_cast<float>(cfLength) * 0.33334f + static_cast<float>(usedRate) +
               static_cast<float>(rows) * 1.33334f + 9.33334f;
  if (hasFigStream) used += 3.53333f;
  const float free = static_cast<float>(oUsedSlots) * 64.0f - used;
  return vyd::Format("%5.0f", static_cast<double>(free));
}

// Sizes the form and registers the handlers only; the controls do not exist until OnInitialUpdate.
// The size is mapped with the same font the widget gets, because dialog units depend on the font.
CMavrokView::CMavrokView(Context context, QWidget* parent)
    : QWidget(parent), DialogHost({IDD_MAVROK_FORM, "", 430, 242}), m_ctx(std::move(context)), m_timers(MakeTimerHost()) {
  const QFont font = platform::TemplateFont(Template());
  setFont(font);
  setFixedSize(platform::DialogUnits(font).Map(Template().cx, Template().cy));
  MapNotify(IDC_CONFIG_TABS, TCN_SELCHANGE, [this] { OnTabChanged(); });
  MapViewCommands();
}

CMavrokView::~CMavrokView() {
  // An empty handle replaces the link's message target before the controls go, so that the link
  // does not go on addressing a view that is being destroyed.
  if (m_ctx.deviceLink) m_ctx.deviceLink->SetMessageTarget(platform::WindowHandle());
  DestroyControls();
}

void CMavrokView::CreateControls(platform::DialogBuilder& b) {
  m_tabs = b.Control(new CDisabledTabCtrl, IDC_CONFIG_TABS, 4, 4, 422, 16);
  b.Text("Profile Name :", 12, 26, 52, 8);
  m_profile = b.Control(new CEditEx, IDC_PROFILE_NAME, 66, 24, 112, 12);
  m_profile->setReadOnly(true);
  b.Text("Configuration Name :", 186, 26, 72, 8);
  m_name = b.Edit(IDC_CONFIG_NAME, 260, 24, 100, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  b.PushButton(IDC_RENAME, "Rename", 366, 23, 50, 14);

  // the hidden column buttons: their places lay out the headers
  struct Column {
    int id;
    const char* text;
    int x, cx;
  } columns[] = {{IDC_COL_NAME, "Stream Name", 12, 96},
                 {IDC_COL_TYPE, "Type", 108, 76},
                 {IDC_COL_RATE, "Stream Rate", 184, 50},
                 {IDC_COL_CODING, "Coding Mode", 234, 78}};
  // The columns meet edge to edge, 12 + 96 = 108, 108 + 76 = 184, 184 + 50 = 234, and end at 312,
  // the right edge of the stream list. OnInitialUpdate reads these places back for headers, column
  // widths and tab stops, so moving a button moves its column.
  for (const Column& c : columns) b.PushButton(c.id, c.text, c.x, 42, c.cx, 10)->hide();
  m_streams = b.Control(new QTreeWidget, IDC_STREAM_LIST, 12, 42, 300, 92);
  // The tree's own header stays hidden because OnInitialUpdate puts a separate header control
  // above it.
  m_streams->setHeaderHidden(true);
  m_streams->setRootIsDecorated(false);
  m_streams->setSelectionMode(QAbstractItemView::SingleSelection);
  m_streams->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_streams->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_streams->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_streams->setIconSize(QSize(13, 13));
  QObject::connect(m_streams, &QTreeWidget::itemSelectionChanged, m_streams, [this] { EnableStreamButtons(true); });
  QObject::connect(m_streams, &QTreeWidget::itemDoubleClicked, m_streams, [this](QTreeWidgetItem*, int column) {
    // Stored before the command goes out, so that its handler can tell which column was hit.
    m_nClickColumn = column;
    SendCommand(IDC_STREAM_LIST, kNotifyDoubleClick);
  });

  b.GroupBox("Free transmit capacity", 318, 40, 102, 28);
  m_freeTransmit = b.Edit(IDC_FREE_TRANSMIT, 326, 51, 44, 12, platform::ES_READONLY | platform::SS_RIGHT);
  m_freeTransmit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  b.Text("kBit/s", 374, 53, 30, 8);
  b.GroupBox("Free FIC Capacity", 318, 72, 102, 26);
  m_freeFic = b.Text("", 324, 84, 92, 8, platform::SS_LEFT, IDC_FREE_FIC);
  b.Control(new QLabel, platform::IDC_STATIC, 346, 102, 64, 24)->setPixmap(LoadProgramBitmap(IDB_MAIN_PICTURE));
  // the countdown's three lines below Cancel, in the room of the FIG file buttons that
  // NEXT mode hides
  QLabel* countdown = b.Text("", 318, 146, 108, 30, platform::SS_LEFT, IDC_COUNTDOWN);
  countdown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  countdown->hide();
  b.PushButton(IDC_CANCEL_NEXT, "Cancel", 370, 128, 50, 14)->hide();

  m_figs = b.Control(new QListWidget, IDC_FIG_LIST, 12, 140, 300, 72);
  // The list sorts by text, so a line's row says nothing about its place in the configuration.
  // That is why Refresh stores the record's index in each item.
  m_figs->setSortingEnabled(true);
  m_figs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_figs->setItemDelegate(new TabStopDelegate(
      m_figs, [this] { return m_tabStops; }, [this] { return platform::DialogUnits(font()).BaseX(); }));
  QObject::connect(m_figs, &QListWidget::itemSelectionChanged, m_figs, [this] { EnableFigFileButtons(); });
  QObject::connect(m_figs, &QListWidget::itemDoubleClicked, m_figs, [this] { SendCommand(IDC_NELO); });
  b.PushButton(IDC_ACTIVATE_FF, "Activate FF", 318, 150, 50, 14, false, platform::WS_DISABLED);
  b.PushButton(IDC_DEACTIVATE_FF, "Deactivate FF", 370, 150, 50, 14, false, platform::WS_DISABLED);
  b.PushButton(IDC_RENAME_FF, "Rename FF", 318, 168, 50, 14);
  b.PushButton(IDC_DELETE_FF, "Delete FF", 370, 168, 50, 14);

  // the hidden buttons: their ids are the toolbar's and the menu's commands
  struct Hidden {
    int id;
    const char* text;
  } hidden[] = {{IDC_ADD_STREAM, "Add stream"}, {IDC_DELETE_STREAM, "Delete stream"}, {IDC_MCI_CONFIG, "MCI Config"},
                {IDC_NELO, "Nelo"}, {IDC_UNDO, "Undo"}, {IDC_RECONFIG, "Reconfig"}, {IDC_SAVE_AS, "Save As"},
                {IDC_VIEW_OK, "OK"}, {IDC_CONDITION_1, "Condition 1"}, {IDC_CONDITION_2, "Condition 2"},
                {IDC_CONDITION_3, "Condition 3"}, {IDC_SAVE, "Save"}, {IDC_MCI_INFO, "MCI Info"},
                {IDC_FIG_INFO, "FIG Info"}, {IDC_END_OF_BROADCAST, "End Of Broadcast"}};
  int x = 12;
  // Though never shown here, these buttons are enabled, disabled and relabelled by id in Refresh,
  // SetModified and EnableStreamButtons, so they must exist before any of those run.
  for (const Hidden& h : hidden) {
    b.PushButton(h.id, h.text, x, 224, 26, 12)->hide();
    x += 27;
  }
}

void CMavrokView::DoDataExchange(platform::DataExchange& dx) {
  // Without a document the exchange behaves as in WORK mode.
  const int mode = m_ctx.document ? m_ctx.document->GetViewMode() : kViewWork;
  // In CURRENT and NEXT mode the field may show "End Of Broadcast" in place of the stored name, so
  // it is kept out of the exchange with m_strConfigName.
  if (mode != kViewCurrent && mode != kViewNext) {
    platform::DDX_Text(dx, IDC_CONFIG_NAME, m_strConfigName);
    // This bound is wider than the validator's 12 characters, which restrain typing alone.
    platform::DDV_MaxChars(dx, m_strConfigName, 16);
  }
}

bool CMavrokView::OnInitDialog() { return true; }

// Mapped handlers get the command first. A button click that none of them takes is noted in
// m_unhandled and still reported as not handled.
bool CMavrokView::OnCommand(int id, int code) {
  if (platform::DialogHost::OnCommand(id, code)) return true;
  if (code == platform::BN_CLICKED) m_unhandled.push_back(id);
  return false;
}

// The order of the steps matters: the controls come before everything that looks them up, and
// images, column widths and tab stops must be ready before the first refresh draws with them.
void CMavrokView::OnInitialUpdate() {
  // 1. the form
  CreateDialogControls();
  const platform::DialogUnits units(font());
  // 2. the image lists
  m_streamImages = LoadProgramImageList(IDB_STREAM_STATES, 13, 13, Qt::white, palette().color(QPalette::Base));
  m_tabImages = LoadProgramImageList(IDB_CONFIG_TABS, 16, 15, QColor(0xC0, 0xC0, 0xC0), palette().color(QPalette::Button));
  // 3. the tabs, stretched to 5 pixels below the FIG file list
  m_tabs->SetMinTabWidth(130);
  const char* tabs[] = {"CURRENT Config", "NEXT Config", "WORK Config"};
  for (int i = 0; i < 3; ++i) {
    m_tabs->addTab(tabs[i]);
    // A tab whose picture is missing from the image list simply goes without one.
    if (static_cast<size_t>(i) < m_tabImages.size()) m_tabs->SetImage(i, m_tabImages[i]);
  }
  QRect tabRect = m_tabs->geometry();
  tabRect.setBottom(m_figs->geometry().bottom() + 5);
  m_tabs->setGeometry(tabRect);
  // Stretched this far, the tab control covers the area of the other controls, so it goes to the
  // bottom of the stacking order to keep them visible and clickable.
  m_tabs->lower();
  // 4. the buttons
  SetModified(false);
  EnableStreamButtons(false);
  // 5. the initial configuration start, or the encoder status
  const bool ic = m_ctx.initialConfigSwitch ? m_ctx.initialConfigSwitch() : Switches().ic.load();
  // An initial configuration start enables the main window and posts it the start command.
  // Otherwise the device is asked for its encoder status, if there is a link.
  if (ic) {
    if (m_ctx.enableMainWindow) m_ctx.enableMainWindow(true);
    if (m_ctx.postToMainWindow) m_ctx.postToMainWindow(33183);
  } else if (m_ctx.deviceLink) {
    m_ctx.deviceLink->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
  }
  // 6. header 999 over the stream list, from the hidden column buttons
  const QRect list = m_streams->geometry();
  m_streamHeader = new CListHeaderCtrl(IDC_STREAM_HEADER, this);
  platform::SetControlId(m_streamHeader, IDC_STREAM_HEADER);
  // This header is made outside the dialog builder, so its id and the builder's control mark are
  // set by hand.
  m_streamHeader->setProperty(platform::DialogBuilder::kControlProperty, true);
  // The header takes its height from the top of the list, which shrinks by the same amount, so
  // both together fill the old rectangle. The FIG file list uses the same height.
  const int headerHeight = std::max(m_streamHeader->sizeHint().height(), units.Y(10));
  m_streamHeader->setGeometry(list.left(), list.top(), list.width(), headerHeight);
  m_streams->setGeometry(list.left(), list.top() + headerHeight, list.width(), list.height() - headerHeight);
  const int columnIds[4] = {IDC_COL_NAME, IDC_COL_TYPE, IDC_COL_RATE, IDC_COL_CODING};
  int widths[4];
  for (int i = 0; i < 4; ++i) {
    QWidget* button = GetDlgItem(columnIds[i]);
    widths[i] = button->width();
    // The last column runs to the list's edge instead of the button's. The 1 is needed because
    // QRect::right() is the last pixel inside: a list from 20 with width 450 has right 469, and a
    // button at 353 gives 469 - 353 + 1 = 117.
    if (i == 3) widths[i] = list.right() - button->geometry().left() + 1;
    m_streamHeader->InsertItem(i, platform::GetWindowText(button), widths[i], Qt::AlignCenter);
  }
  m_streams->setColumnCount(4);
  // Kept as a member because Refresh sets the column widths anew each time it rebuilds the list.
  m_columnWidths = {widths[0] - 7, widths[1] + 10, widths[2], widths[3]};
  for (int i = 0; i < 4; ++i) m_streams->setColumnWidth(i, m_columnWidths[i]);
  int charHeight = 0, charWidth = 1;
  GetDialogCharSize(this, charHeight, charWidth);
  m_tabStops.clear();
  for (int i = 1; i < 4; ++i) {
    const int left = GetDlgItem(columnIds[i])->geometry().left() - list.left();
    // Turns pixels back into the units TabStopDelegate expects; the added 1 makes up for the
    // fraction lost in the division. With a width of 6 in both places, 147 pixels give 588 / 6 + 1
    // = 99, drawn at 99 * 6 / 4 = 148. The lower bound of 1 prevents a division by zero.
    m_tabStops.push_back(left * 4 / std::max(1, charWidth) + 1);
  }
  m_streamHeader->show();
  // 7. header 998 over the FIG file list
  const QRect figs = m_figs->geometry();
  m_figHeader = new CListHeaderCtrl(IDC_FIG_HEADER, this);
  platform::SetControlId(m_figHeader, IDC_FIG_HEADER);
  m_figHeader->setProperty(platform::DialogBuilder::kControlProperty, true);
  m_figHeader->setGeometry(figs.left(), figs.top(), figs.width(), headerHeight);
  m_figs->setGeometry(figs.left(), figs.top() + headerHeight, figs.width(), figs.height() - headerHeight);
  const char* figColumns[4] = {"Fig File Name", "Type", "State", "FIC Rate"};
  const int figWidthIds[4] = {IDC_COL_NAME, IDC_COL_TYPE, IDC_COL_CODING, IDC_COL_RATE};
  for (int i = 0; i < 4; ++i)
    m_figHeader->InsertItem(i, figColumns[i], GetDlgItem(figWidthIds[i])->width(), Qt::AlignCenter);
  m_figHeader->show();
  // 8. the refresh with the buttons
  OnUpdate(nullptr, kRefreshButtonsHint, nullptr);
  // 9. the frame fits itself to the view
  if (m_ctx.postToMainWindow) m_ctx.postToMainWindow(32820);
  // 10. the name's typing limit, the profile's bold font
  m_name->setValidator(new TypingLimit(12, m_name));
  m_profile->SetFont(-8, 700, 0, "MS Sans Serif");
  // 11. the view timers
  auto start = [this](platform::UINT_PTR id, uint32_t ms) {
    // The view handles each tick itself before the context's hook hears of it, so the hook finds
    // the view's work done.
    m_timers->SetTimer(id, ms, [this, id] {
      OnViewTimer(id);
      if (m_ctx.onTimer) m_ctx.onTimer(id);
    });
  };
  // Periods are in milliseconds: 15 seconds, 5 minutes, 5 seconds and half a second.
  start(kTimerLinkState, 15000);
  start(kTimerCounter, 300000);
  start(kTimerReconfig, 5000);
  start(kTimerCountdown, 500);
  // 12. the System Status panel
  if (m_ctx.document) m_ctx.document->UpdateStatusPanel();
}

void CMavrokView::OnUpdate(const void*, int hint, const void*) { Refresh(hint); }

// Rebuilds both lists from nothing, so selections are lost and the stored indexes hold only until
// the next call. The command buttons change only with kRefreshButtonsHint; the other hints leave
// them as they are.
void CMavrokView::Refresh(int hint) {
  if (!m_ctx.document || !IsWindowCreated()) return;
  // A call that arrives during a refresh is counted and dropped, not queued, since it would clear
  // the lists the outer call is still filling.
  if (m_bUpdateRunning) {
    ++m_droppedRefreshes;
    return;
  }
  // Clears the flag on each way out, the exception path included; a flag left set would drop all
  // later refreshes.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(m_bUpdateRunning);
  IUiDocument& doc = *m_ctx.document;
  // The lock ends with this block, before EnableFigFileButtons and UpdateConfigTabs below, which
  // take it themselves.
  try {
    // the lock is given back on every path out of this block
    DocumentLock lock(doc);
    const int mode = doc.GetViewMode();
    CConfiguration& shown = doc.GetShownConfig();
    const CCodecTable& codecs = doc.GetCodecTable();
    // 2. the streams
    m_streams->clear();
    m_streams->setColumnCount(4);
    m_streams->setHeaderLabels({"Name", "Type", "Rate", "Coding Mode"});
    for (int i = 0; i < 4; ++i) m_streams->setColumnWidth(i, m_columnWidths[i]);
    int usedRate = 0;
    bool figStream = false;
    m_nRows = 0;
    for (const CStreamData& stream : shown.GetStreamList()) {
      const StreamRowText row = FormatStreamRow(stream, codecs);
      auto* item = new QTreeWidgetItem(
          QStringList{ToQString(row.name), ToQString(row.type), ToQString(row.rate), ToQString(row.codingMode)});
      // Only the CURRENT view shows a stream's error state; the other views use the fixed image 5.
      // An index outside the image list leaves the row without an icon.
      const int image = mode == kViewCurrent ? stream.GetErrorState() : 5;
      if (image >= 0 && static_cast<size_t>(image) < m_streamImages.size()) item->setIcon(0, QIcon(m_streamImages[image]));
      // EnableStreamButtons reads this type back to recognise a FIG row.
      item->setData(0, Qt::UserRole, static_cast<int>(stream.GetType()));
      m_streams->addTopLevelItem(item);
      // The same value as the row's text, in kBit/s: 576 / 3 = 192. Fractions are dropped for each
      // stream, not on the sum.
      if (row.countsRate) usedRate += static_cast<int>(stream.GetRate() / 3);
      if (stream.GetType() == kStreamFig) figStream = true;
      ++m_nRows;
    }
    // 3. the FIG files
    m_figs->clear();
    int usedFic = 0;
    int index = 0;
    for (const CFIGFileData& file : shown.GetFigFileList()) {
      const std::string deviceName = doc.GetFigFileDeviceName(shown, file);
      const std::string kept = doc.IsFigFileStored(deviceName) ? "stored" : "defined";
      std::string state;
      // The order of the tests sets the precedence: in CURRENT, running hides an error; in NEXT,
      // scheduled hides it. The stored or defined word is used when neither applies, and the
      // remaining modes know only error and defined.
      switch (mode) {
        case kViewCurrent:
          // a conditional FIG file of the broadcast is "running" or "off" by its condition
          if (file.GetType() == kFigFileConditional)
            state = file.BelongsToBroadcast() ? (file.RunsNow() ? "running" : "off") : kept;
          else
            state = file.RunsNow() ? "running" : file.HasError() ? "error" : kept;
          break;
        case kViewNext:
          state = file.BelongsToBroadcast() ? "scheduled" : file.HasError() ? "error" : kept;
          break;
        default:
          state = file.HasError() ? "error" : "defined";
          break;
      }
      // Only files that run now use up FIC capacity, whatever the view mode.
      if (file.RunsNow()) usedFic += file.GetFigBps();
      auto* item = new QListWidgetItem(ToQString(FigLine(file, deviceName, state)));
      item->setData(Qt::UserRole, index++);  // the record: its place in the shown list
      m_figs->addItem(item);
    }
    // 4. the free FIC capacity
    platform::SetWindowText(m_freeFic, vyd::Format("%d from %ld Bytes/s", shown.GetFicCapacity() - usedFic,
                                                   static_cast<long>(shown.GetFicCapacity())));
    // 5. the name and the buttons by the view mode
    auto show = [this](int id, bool visible) {
      if (QWidget* w = GetDlgItem(id)) w->setVisible(visible);
    };
    auto enable = [this](int id, bool on) {
      if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
    };
    // The reserved end of broadcast name is turned into readable words for CURRENT and NEXT; the
    // WORK view shows its name unchanged.
    auto nameOf = [](const CConfiguration& c) {
      return c.GetName() == kEndOfBroadcastName ? std::string("End Of Broadcast") : c.GetName();
    };
    // Each known mode sets the visibility of all the buttons it shares with the others, since they
    // keep what the previous mode left. An unknown mode changes only the name field.
    switch (mode) {
      case kViewCurrent:
        platform::SetWindowText(m_name, nameOf(doc.GetCurrentConfig()));
        show(IDC_ACTIVATE_FF, true);
        show(IDC_DEACTIVATE_FF, true);
        show(IDC_RENAME_FF, false);
        show(IDC_DELETE_FF, false);
        show(IDC_CANCEL_NEXT, false);
        show(IDC_COUNTDOWN, false);
        enable(IDC_RENAME, false);
        break;
      case kViewNext:
        platform::SetWindowText(m_name, nameOf(doc.GetNextConfig()));
        for (int id : {IDC_ACTIVATE_FF, IDC_DEACTIVATE_FF, IDC_RENAME_FF, IDC_DELETE_FF}) show(id, false);
        show(IDC_CANCEL_NEXT, true);
        show(IDC_COUNTDOWN, true);
        enable(IDC_RENAME, false);
        break;
      case kViewNew:
      case kViewWork:
        platform::SetWindowText(m_name, mode == kViewNew ? std::string("NewConfig") : shown.GetName());
        show(IDC_ACTIVATE_FF, false);
        show(IDC_DEACTIVATE_FF, false);
        show(IDC_CANCEL_NEXT, false);
        show(IDC_COUNTDOWN, false);
        show(IDC_RENAME_FF, true);
        show(IDC_DELETE_FF, true);
        enable(IDC_RENAME, true);
        break;
      default:
        platform::SetWindowText(m_name, "Fehler!!!");
        break;
    }
    m_name->setReadOnly(true);
    // 6. the profile, white on red for another profile than CURRENT's
    platform::SetWindowText(m_profile, shown.GetProfileName());
    // The comparison ignores case. Both branches set both colours because the control keeps them
    // between refreshes.
    if (!EqualsNoCase(shown.GetProfileName(), doc.GetCurrentConfig().GetProfileName())) {
      m_profile->SetTextColor(QColor(255, 255, 255));
      m_profile->SetBkColor(QColor(255, 0, 0));
    } else {
      m_profile->SetTextColor(palette().color(QPalette::ButtonText));
      m_profile->SetBkColor(palette().color(QPalette::Button));
    }
    // 7. the document's title
    doc.SetTitle(doc.GetWorkConfig().GetName());
    // 8. the free transmit capacity
    platform::SetWindowText(m_freeTransmit, FormatFreeTransmitCapacity(doc.IsUni(), doc.GetOUsedSlots(), doc.GetCfLength(),
                                                                       usedRate, m_nRows, figStream));
    // 9. the command buttons
    if (hint == kRefreshButtonsHint) {
      if (mode == kViewNew || mode == kViewWork) {
        enable(IDC_SAVE, doc.IsModified());
        enable(IDC_RECONFIG, true);
        platform::SetWindowText(GetDlgItem(IDC_MCI_CONFIG), "MCI Config");
      } else {
        enable(IDC_SAVE, false);
        enable(IDC_RECONFIG, false);
        platform::SetWindowText(GetDlgItem(IDC_MCI_CONFIG), "MCI View");
        m_bModified = false;
      }
      std::string modeName;
      switch (mode) {
        case kViewCurrent: modeName = doc.GetCurrentConfig().GetName(); break;
        case kViewNext: modeName = doc.GetNextConfig().GetName(); break;
        case kViewWork: modeName = doc.GetWorkConfig().GetName(); break;
        default: modeName = shown.GetName(); break;
      }
      // The MCI button needs a configuration with a name; the name was taken from the one that
      // belongs to the view mode.
      enable(IDC_MCI_CONFIG, !modeName.empty());
      EnableStreamButtons(false);
    }
  } catch (...) {
    // an exception ends the refresh; the lock has been given back
    return;
  }
  // 10. the tabs
  EnableFigFileButtons();
  UpdateConfigTabs();
}

// Brings the tabs in line with the document; does nothing until all three have been added.
void CMavrokView::UpdateConfigTabs() {
  if (!m_ctx.document || !m_tabs || m_tabs->count() < 3) return;
  IUiDocument& doc = *m_ctx.document;
  // Copied under the lock and used after its release, so the tab is selected without holding the
  // document.
  int mode;
  {
    DocumentLock lock(doc);
    // CURRENT is closed while the running configuration is unknown and NEXT while it has no name;
    // WORK can be chosen at all times.
    m_tabs->EnableTab(0, !doc.IsCurrentConfigUnknown());
    m_tabs->EnableTab(1, !doc.GetNextConfig().GetName().empty());
    m_tabs->EnableTab(2, true);
    mode = doc.GetViewMode();
  }
  if (mode == kViewCurrent) m_tabs->SetCurSel(0);
  else if (mode == kViewNext) m_tabs->SetCurSel(1);
  else if (mode == kViewWork) m_tabs->SetCurSel(2);
  // Repaints the top 25 pixels across the whole width, where the tab labels stand.
  update(0, 0, width(), 25);
}

// Selecting a tab does not change the view mode here; it posts the command for it. The tab shown
// is set from the document's mode again by UpdateConfigTabs.
void CMavrokView::OnTabChanged() {
  const int tab = m_tabs->GetCurSel();
  // a disabled tab snaps back: it selects no configuration
  if (tab < 0 || !m_tabs->IsTabEnabled(tab)) return;
  // In tab order: CURRENT, NEXT, WORK.
  const int commands[3] = {32771, 32772, 32773};
  if (tab < 3 && m_ctx.postToView) m_ctx.postToView(commands[tab]);
}

// OK and Undo follow the flag both ways. The document's own modified flag and the Save button are
// only ever set here, and only in WORK mode; passing false leaves them alone.
void CMavrokView::SetModified(bool modified) {
  m_bModified = modified;
  if (QWidget* w = GetDlgItem(IDC_VIEW_OK)) w->setEnabled(modified);
  if (QWidget* w = GetDlgItem(IDC_UNDO)) w->setEnabled(modified);
  if (modified && m_ctx.document && m_ctx.document->GetViewMode() == kViewWork) {
    m_ctx.document->SetModifiedFlag(true);
    if (QWidget* w = GetDlgItem(IDC_SAVE)) w->setEnabled(true);
  }
}

// Delete follows the argument alone. Nelo needs a selected FIG row, and FIG Info needs in addition
// the permission and the CURRENT view.
void CMavrokView::EnableStreamButtons(bool allowed) {
  if (QWidget* w = GetDlgItem(IDC_DELETE_STREAM)) w->setEnabled(allowed);
  m_bStreamDeleteAllowed = allowed;
  QTreeWidgetItem* selected = m_streams ? m_streams->currentItem() : nullptr;
  // An item can stay current after its selection is gone, so both are tested.
  const bool figRow = selected && selected->isSelected() && selected->data(0, Qt::UserRole).toInt() == kStreamFig;
  QWidget* nelo = GetDlgItem(IDC_NELO);
  QWidget* figInfo = GetDlgItem(IDC_FIG_INFO);
  if (figRow) {
    if (nelo) nelo->setEnabled(true);
    const bool current = m_ctx.document && m_ctx.document->GetViewMode() == kViewCurrent;
    if (figInfo) figInfo->setEnabled(allowed && current);
    // Records only that a FIG row is selected; the button's own state is stricter.
    m_bFigInfoAllowed = true;
  } else {
    if (nelo) nelo->setEnabled(false);
    if (figInfo) figInfo->setEnabled(false);
    m_bFigInfoAllowed = false;
  }
}

// Works out the buttons from the selected record and then lets the state of the view and the
// device link overrule the result.
void CMavrokView::EnableFigFileButtons() {
  if (!m_figs || !m_ctx.document) return;
  IUiDocument& doc = *m_ctx.document;
  bool activate = false, deactivate = false;
  QListWidgetItem* item = m_figs->currentItem();
  const bool selected = item && item->isSelected();
  const int mode = doc.GetViewMode();
  if (selected) {
    DocumentLock lock(doc);
    const CFIGFileList& files = doc.GetShownConfig().GetFigFileList();
    // The index stored by Refresh may be older than the list, so it is checked against the present
    // size before use.
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && static_cast<size_t>(index) < files.size()) {
      const CFIGFileData& file = files[static_cast<size_t>(index)];
      // A conditional file gets neither button, because its condition decides whether it runs. A
      // file with an error can only be stopped, and any other file gets the one button that
      // changes its state.
      if (file.GetType() == kFigFileConditional) {
      } else if (file.HasError()) {
        deactivate = file.RunsNow();
      } else {
        activate = !file.RunsNow();
        deactivate = file.RunsNow();
      }
    }
  }
  // Files can be switched only in the CURRENT view, with the command handler connected and no
  // answer outstanding.
  if (mode != kViewCurrent || !doc.IsCommandHandlerConnected() || doc.IsWaitingForAnswer()) activate = deactivate = false;
  if (QWidget* w = GetDlgItem(IDC_ACTIVATE_FF)) w->setEnabled(activate);
  if (QWidget* w = GetDlgItem(IDC_DEACTIVATE_FF)) w->setEnabled(deactivate);
  if (QWidget* w = GetDlgItem(IDC_RENAME_FF)) w->setEnabled(selected && mode == kViewWork);
}

}  // namespace vyd::mainprogram
